#include "textrec/input_buffer.h"

#include <algorithm>
#include <cerrno>

#include "textrec/input_checks.h"
#include "textrec/platform.h"
#include "textrec/special_index.h"

namespace textrec {

static_assert(kBufferSize < kCrLf);

FileEntry& input_entry(int number) {
  FileEntry& f = file_entry(number);
  if (f.mode != FileMode::input) fail(62, f);
  return f;
}

bool fill(FileEntry& f) {
  if (f.pos < f.len) return true;
  if (f.at_end) return false;
  const int64_t n = platform::read_some(f.fd, f.buffer.get(), kBufferSize);
  if (n < 0) fail(errno == EISDIR ? 75 : 57, f);
  f.buffer_offset += static_cast<int64_t>(f.len);
  f.pos = 0;
  f.len = static_cast<size_t>(n);
  f.special_at = 0;
  if (n == 0) {
    f.at_end = true;
    return false;
  }
  index_specials(f.buffer.get(), f.len, f.specials);
  look_at_buffer(f);
  return true;
}

int peek_byte(FileEntry& f) {
  if (!fill(f)) return kEnd;
  const char c = f.buffer[f.pos];
  if (c == kEofByte) {
    look_at_end_of_file_byte(f);
    f.at_end = true;
    f.len = f.pos;
    return kEnd;
  }
  return static_cast<unsigned char>(c);
}

void add_to_text(FileEntry& f, Text& text, char c) {
  if (text.size() >= static_cast<size_t>(kMaxTextLength)) fail(14, f);
  text += c;
}

void end_line_after_cr(FileEntry& f) {
  if (peek_byte(f) == '\n') take_byte(f);
  f.line_pending = true;
}

size_t plain_run_end(FileEntry& f) {
  // The index ends with the buffer's length, never below pos.
  while ((f.specials[f.special_at] & kSpecialPosition) < f.pos) ++f.special_at;
  return std::min<size_t>(f.specials[f.special_at] & kSpecialPosition, f.len);
}

}  // namespace textrec
