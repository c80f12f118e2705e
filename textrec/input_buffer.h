// Byte-level reading of an input file through its buffer: the end signal,
// the end-of-file byte, line counting and the run of plain bytes up to the
// next byte that a rule looks at.  Internal to the toolkit.
#pragma once

#include <cstddef>

#include "textrec/file_table.h"

namespace textrec {

constexpr int kEnd = -1;  // the end signal of a byte read

// The entry of a file open for input; error 62 when it is open the other way.
inline FileEntry& input_entry(int number) {
  FileEntry& f = file_entry(number);
  if (f.mode != FileMode::input) fail(62, f);
  return f;
}

// Makes at least one byte available unless the file has ended; indexes
// each buffer read.  Error 57 (75 for a directory) when the read fails.
bool fill(FileEntry& f);

// The next byte, or kEnd at the end of the file or at a 1Ah (which ends it).
int peek_byte(FileEntry& f);

// Consumes the byte peek_byte gave, counting the line it starts.
inline void take_byte(FileEntry& f) {
  if (f.line_pending) {
    ++f.line_no;
    f.line_pending = false;
  }
  ++f.pos;
}

// Consumes the NUL bytes from pos on within the buffer, eight at a time:
// the rules that drop NUL bytes drop a run of them in one step, so that a
// file of them is read about as fast as one of usual lines.
void skip_nul_bytes(FileEntry& f);

// Adds one byte to a text; error 14 at the text limit.
void add_to_text(FileEntry& f, Text& text, char c);

// After a line-ending carriage return: consumes a line feed that follows.
void end_line_after_cr(FileEntry& f);

// The first CR, LF, NUL or 1Ah at or after pos, or len.
size_t plain_run_end(FileEntry& f);

}  // namespace textrec
