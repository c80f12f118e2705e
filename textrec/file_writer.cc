/*
 * Gathers output for numbered files in their buffers and writes a buffer out once more bytes
 * arrive than fit. What remains at the end needs a further flush_buffer call.
 */
#include "textrec/file_writer.h"

#include <cerrno>
#include <cstring>

#include "textrec/platform.h"

namespace textrec {

namespace {

#ifndef EDQUOT
#define EDQUOT ENOSPC
#endif

FileEntry& output_entry(int number) {
  FileEntry& f = file_entry(number);
  if (f.mode == FileMode::input) fail(54, f);
  return f;
}

void append_bytes(FileEntry& f, const char* data, size_t size) {
  if (size <= kBufferSize - f.pos) {  // the usual case: it fits
    std::memcpy(f.buffer.get() + f.pos, data, size);
    f.pos += size;
    return;
  }
  // A full buffer goes out only when another byte needs room: with 10 bytes free, 25 bytes go in
  // as 10, a flush, then 15.
  while (size > 0) {
    if (f.pos == kBufferSize) flush_buffer(f);
    const size_t n = size < kBufferSize - f.pos ? size : kBufferSize - f.pos;
    std::memcpy(f.buffer.get() + f.pos, data, n);
    f.pos += n;
    data += n;
    size -= n;
  }
}

}  // namespace

int write_error_number(int err) { return (err == ENOSPC || err == EDQUOT || err == EFBIG) ? 61 : 57; }

void flush_buffer(FileEntry& f) {
  size_t done = 0;
  while (done < f.pos) {
    const int64_t n = platform::write_some(f.fd, f.buffer.get() + done, f.pos - done);
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so it counts as a full disk.
      const int err = n < 0 ? errno : ENOSPC;
      // The unwritten tail moves to the front, so a later flush neither repeats nor skips bytes.
      std::memmove(f.buffer.get(), f.buffer.get() + done, f.pos - done);
      f.pos -= done;
      fail(write_error_number(err), f);
    }
    done += static_cast<size_t>(n);
  }
  f.pos = 0;
}

void write_file_bytes(int number, const char* data, size_t size) { append_bytes(output_entry(number), data, size); }

void write_long_file_line(FileEntry& f, const char* data, size_t size) {
  append_bytes(f, data, size);
  // The caller resets the column.
  append_bytes(f, "\r\n", 2);
}

uint8_t& file_output_column(int number) { return output_entry(number).column; }

}  // namespace textrec
