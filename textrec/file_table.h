// The file table: one entry per file number, shared by the toolkit's
// opening, reading and writing.  Internal to the toolkit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "textrec/text_input.h"

namespace textrec {

constexpr size_t kBufferSize = 256 * 1024;
constexpr char kEofByte = 0x1A;  // ends an input file

// File buffers start on a page boundary: the system copies into and out of
// them several times faster than into memory that is off by a few bytes.
constexpr std::align_val_t kPageAlignment{4096};
struct PageDelete {
  void operator()(char* p) const { ::operator delete[](p, kPageAlignment); }
};
using FileBuffer = std::unique_ptr<char[], PageDelete>;
FileBuffer new_file_buffer();

struct FileEntry {
  bool open = false;
  FileMode mode = FileMode::input;
  Text name;
  int fd = -1;
  FileBuffer buffer;
  size_t pos = 0;   // input: next byte; output: bytes held
  size_t len = 0;   // input: bytes in the buffer
  bool at_end = false;
  int64_t line_no = 0;        // line of the last byte read
  bool line_pending = true;   // the next byte read starts a new line
  uint8_t column = 0;         // output column of the current line
  // Input: every CR, LF, NUL and 1Ah of the buffer in order (entries of
  // special_index.h), ended by the buffer's length; the entry at
  // special_at is the first that may lie at or after pos.
  std::vector<uint32_t> specials;
  size_t special_at = 0;
  // Input: where the buffer starts in the file, and whether a carriage
  // return has been met so far (for the warnings of input_checks.h).
  int64_t buffer_offset = 0;
  bool cr_seen = false;
  bool lf_line_ends_noted = false;
};

// The entry of an open file; error 52 when the number is not open.
FileEntry& file_entry(int number);
// The entry of a number whether open or not; error 52 outside 1 to 255.
FileEntry& file_slot(int number);
// Every entry, for closing them all.
FileEntry* file_entries_begin();
FileEntry* file_entries_end();

// Raises the fault for the file, with its name and current line.
[[noreturn]] void fail(int error_number, const FileEntry& f);

// Tells interrupts which outputs are open now (interrupts.cc).
void refresh_stop_text();

}  // namespace textrec
