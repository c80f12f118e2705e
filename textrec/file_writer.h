// The output side of the file table: bytes and records into the
// write-behind buffer of a file open for output or append.  Internal to
// the toolkit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textrec/file_table.h"
#include "textrec/short_copy.h"

namespace textrec {

// Appends bytes to the buffer of an output or append file.  Error 52 when
// the number is not open, 54 when it is open for input.
void write_file_bytes(int number, const char* data, size_t size);
// The same for a record: the bytes, then CR LF, and the column back to 0.
void write_file_line(int number, const char* data, size_t size);
// The usual case of write_file_line, inline since every record written
// comes here: a record of at most kShortRecord bytes for a file open for
// output whose buffer has room for it.  Returns false, having done
// nothing, in every other case.
inline bool write_file_line_in_buffer(int number, const char* data, size_t size);
// The 8-bit output column of an open output or append file.
uint8_t& file_output_column(int number);
// Writes out the buffer; keeps what could not be written and raises
// error 61 (disk full) or 57.
void flush_buffer(FileEntry& f);
// The error number of a failed write or close (61 for a full disk, else 57).
int write_error_number(int err);

// The longest record write_file_line_in_buffer takes.
constexpr size_t kShortRecord = 128;

inline bool write_file_line_in_buffer(int number, const char* data, size_t size) {
  if (static_cast<unsigned>(number) - 1u > 254u || size > kShortRecord) return false;
  FileEntry& f = g_file_table[static_cast<size_t>(number)];
  // One test for an entry not open for output or append and for a record
  // that does not fit in the room left (pos is at most record_limit there).
  if (f.pos + size + 2 > f.record_limit) return false;
  char* to = f.buffer.get() + f.pos;
  copy_short(to, data, size);
  to[size] = '\r';
  to[size + 1] = '\n';
  f.pos += size + 2;
  f.column = 0;
  return true;
}

}  // namespace textrec
