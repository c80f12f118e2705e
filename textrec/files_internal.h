// The file table as the output side sees it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace textrec {

// Appends bytes to the write-behind buffer of an output or append file.
// Error 52 when the number is not open, 54 when it is open for input.
void write_file_bytes(int number, const char* data, size_t size);
// The same for a record: the bytes, then CR LF, and the column back to 0
// (one look-up of the file for the three steps).
void write_file_line(int number, const char* data, size_t size);
// The 8-bit output column of an open output or append file.
uint8_t& file_output_column(int number);

}  // namespace textrec
