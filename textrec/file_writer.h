// The output side of the file table: bytes and records into the
// write-behind buffer of a file open for output or append.  Internal to
// the toolkit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textrec/file_table.h"

namespace textrec {

// Appends bytes to the buffer of an output or append file.  Error 52 when
// the number is not open, 54 when it is open for input.
void write_file_bytes(int number, const char* data, size_t size);
// The same for a record: the bytes, then CR LF, and the column back to 0.
// (Inline: every record of both programs is written here.)
inline void write_file_line(int number, const char* data, size_t size);
// write_file_line of a record that does not fit in the room left.
void write_long_file_line(FileEntry& f, const char* data, size_t size);
// The 8-bit output column of an open output or append file.
uint8_t& file_output_column(int number);
// Writes out the buffer; keeps what could not be written and raises
// error 61 (disk full) or 57.
void flush_buffer(FileEntry& f);
// The error number of a failed write or close (61 for a full disk, else 57).
int write_error_number(int err);

inline void write_file_line(int number, const char* data, size_t size) {
  FileEntry& f = file_entry(number);
  if (f.mode == FileMode::input) fail(54, f);
  if (size + 2 > kBufferSize - f.pos) {
    write_long_file_line(f, data, size);
    f.column = 0;
    return;
  }
  f.column = 0;
  // The line end and the new position first, the copy last: the copy is
  // then the call's last step, and nothing has to be kept across it.
  char* to = f.buffer.get() + f.pos;
  f.pos += size + 2;
  to[size] = '\r';
  to[size + 1] = '\n';
  std::memcpy(to, data, size);
}

}  // namespace textrec
