#include "textrec/input_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "textrec/fast_paths.h"
#include "textrec/input_checks.h"
#include "textrec/platform.h"

namespace textrec {

bool fill(FileEntry& f) {
  if (f.pos < f.len) return true;
  if (f.at_end) return false;
  const int64_t n = platform::read_some(f.fd, f.buffer.get(), kBufferSize);
  if (n < 0) fail(errno == EISDIR ? 75 : 57, f);
  f.buffer_offset += static_cast<int64_t>(f.len);
  f.pos = 0;
  f.len = static_cast<size_t>(n);
  f.specials_known = false;
  if (n == 0) {
    f.at_end = true;
    return false;
  }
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

void skip_nul_bytes(FileEntry& f) {
  const char* buf = f.buffer.get();
  size_t at = f.pos;
  for (uint64_t word; fast_path(kWordBlocks) && at + sizeof word <= f.len; at += sizeof word) {
    std::memcpy(&word, buf + at, sizeof word);
    if (word != 0) break;
  }
  while (at < f.len && buf[at] == 0) ++at;
  if (at == f.pos) return;
  if (f.line_pending) {
    ++f.line_no;
    f.line_pending = false;
  }
  f.pos = at;
}

void add_to_text(FileEntry& f, Text& text, char c) {
  if (text.size() >= static_cast<size_t>(kMaxTextLength)) fail(14, f);
  text += c;
}

void end_line_after_cr(FileEntry& f) {
  if (peek_byte(f) == '\n') take_byte(f);
  f.line_pending = true;
}

// Each kind is searched again only once the read has passed where it was
// last found, so a buffer is scanned at most once per kind, however densely
// the kinds alternate (a tail of NUL bytes, lines of line feeds).  CR and
// LF are searched first; NUL and 1Ah, which a text file seldom holds, only
// up to the nearer of them: the entry then stands at that CR or LF, where
// none of its kind comes before, and the end found is the same.
size_t plain_run_end(FileEntry& f) {
  static constexpr char kSpecials[] = {'\r', '\n', '\0', kEofByte};
  const char* buf = f.buffer.get();
  size_t end = f.len;
  for (size_t k = 0; k < 4; ++k) {
    size_t& at = f.next_special[k];
    if (!f.specials_known || at < f.pos) {
      const size_t limit = k < 2 ? f.len : end;
      const void* hit = std::memchr(buf + f.pos, kSpecials[k], limit - f.pos);
      at = hit ? static_cast<size_t>(static_cast<const char*>(hit) - buf) : limit;
    }
    if (at < end) end = at;
  }
  f.specials_known = true;
  return end;
}

}  // namespace textrec
