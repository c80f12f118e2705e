// The file table: one entry per file number, shared by the toolkit's
// opening, reading and writing.  Internal to the toolkit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "textrec/text_input.h"

namespace textrec {

constexpr size_t kBufferSize = 256 * 1024;
// Bytes past a buffer's end that may be read (never used), so that a scan
// sixteen bytes at a time may look past the last byte read.
constexpr size_t kBufferSlack = 64;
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
  // Input: where the next CR, LF, NUL and 1Ah stand in the buffer (len when
  // there is none), as far as known; an entry below pos is out of date.
  std::array<size_t, 4> next_special{};
  bool specials_known = false;
  // Input: where the buffer starts in the file, and whether a carriage
  // return has been met so far (for the warnings of input_checks.h).
  int64_t buffer_offset = 0;
  bool cr_seen = false;
  bool lf_line_ends_noted = false;
};

// The outputs created or opened for appending in this run, by the name
// they were opened under (for the error report's words about outputs the
// run did not reach).
void note_output_reached(const Text& name);
bool output_reached(const Text& name);

// The table itself: entries 1 to 255 are the file numbers.
extern std::array<FileEntry, 256> g_file_table;

// The entry of a number whether open or not; error 52 outside 1 to 255.
// (Inline: every line read or written looks its file up.)
inline FileEntry& file_slot(int number) {
  if (number < 1 || number > 255) raise_fault(52);
  return g_file_table[static_cast<size_t>(number)];
}
// The entry of an open file; error 52 when the number is not open.
inline FileEntry& file_entry(int number) {
  FileEntry& f = file_slot(number);
  if (!f.open) raise_fault(52);
  return f;
}
// Every entry, for closing them all.
FileEntry* file_entries_begin();
FileEntry* file_entries_end();

// Closes the open output or append files of this name as
// close_all_files_quietly closes them: writing out what can be written,
// never raising.
void close_output_quietly(const Text& name);

// Raises the fault for the file, with its name and current line.
[[noreturn]] void fail(int error_number, const FileEntry& f);

// Tells interrupts which outputs are open now (interrupts.cc), and which
// one is being opened when `opening` is not null.
void refresh_stop_text(const Text* opening = nullptr);

}  // namespace textrec
