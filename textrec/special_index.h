// The index of the bytes that the line and item rules look at in an input
// buffer: carriage returns, line feeds, NUL and 1Ah.  Internal to the
// toolkit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace textrec {

// An entry is a position in its low bits; kCrLf marks a carriage return
// whose line feed follows it and was left out of the index (the reader
// takes that line feed with its carriage return), so that a reader of
// plain lines finds both line-end bytes without touching the buffer.
constexpr uint32_t kSpecialPosition = (uint32_t{1} << 30) - 1;
constexpr uint32_t kCrLf = uint32_t{1} << 30;

// Sets out to the positions of every CR, LF, NUL and 1Ah of buf[0, len),
// in order, less each line feed that directly follows a carriage return
// ending a line, then one last entry len.  len must be below kCrLf.
void index_specials(const char* buf, size_t len, std::vector<uint32_t>& out);

}  // namespace textrec
