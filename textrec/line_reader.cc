// Line reading: read_line, the end-of-file test and plain lines taken
// straight from the buffer.
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textrec/fast_paths.h"
#include "textrec/input_buffer.h"
#include "textrec/input_checks.h"

namespace textrec {

bool at_end_of_file(int number) {
  FileEntry& f = file_entry(number);
  if (f.mode != FileMode::input) fail(54, f);
  return peek_byte(f) == kEnd;
}

Text read_line(int number) {
  Text line;
  read_line(number, line);
  return line;
}

void read_line(int number, Text& line) {
  FileEntry& f = input_entry(number);
  if (peek_byte(f) == kEnd) fail(62, f);
  line.clear();
  bool after_lf = false;  // the last byte kept is a line feed
  bool kept_lf = false;   // the line holds one
  for (;;) {
    if (!fill(f)) break;
    const char* buf = f.buffer.get();
    const size_t j = plain_run_end(f);
    if (j > f.pos) {
      if (line.size() + (j - f.pos) > static_cast<size_t>(kMaxTextLength)) fail(14, f);
      if (f.line_pending) { ++f.line_no; f.line_pending = false; }
      line.append(buf + f.pos, j - f.pos);
      f.pos = j;
      after_lf = false;
    }
    if (j == f.len) continue;
    const char c = buf[j];
    if (c == kEofByte) {
      peek_byte(f);  // sets the end
      break;
    }
    take_byte(f);
    if (c == 0) {
      skip_nul_bytes(f);
      continue;
    }
    if (c == '\r' && !after_lf) {
      end_line_after_cr(f);
      break;
    }
    add_to_text(f, line, c);
    after_lf = c == '\n';
    if (after_lf) {
      look_at_kept_line_feed(f);
      kept_lf = true;
    }
  }
  if (kept_lf) look_at_line_with_line_feeds(f, line);
}

namespace {

// The end of the plain line that starts at p, within `rest` bytes of the
// buffer: the position of its carriage return, or -1 when the line holds a
// line feed, NUL or 1Ah before it, or has none in those bytes.  The usual
// line holds no other control byte, which thirty-two bytes at a time
// tell; a tab or another control byte is stepped over one by one.  (The
// buffer may be read up to thirty-two bytes past `rest`.)
long plain_line_end_by_bytes(const char* p, size_t rest) {
  for (size_t at = 0; at < rest; ++at) {
    const char c = p[at];
    if (c == '\r') return static_cast<long>(at);
    if (c == '\n' || c == 0 || c == kEofByte) return -1;
  }
  return -1;
}

long plain_line_end(const char* p, size_t rest) {
  size_t at = 0;
#if defined(__SSE2__)
  if (!fast_path(kByteBlocks)) return plain_line_end_by_bytes(p, rest);
  const __m128i highest = _mm_set1_epi8(kEofByte);
  const auto control_marks = [&](size_t from) __attribute__((always_inline)) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, highest), v)));
  };
  while (at < rest) {
    unsigned controls = control_marks(at) | control_marks(at + 16) << 16;
    for (; controls != 0; controls &= controls - 1) {
      const size_t i = at + static_cast<size_t>(std::countr_zero(controls));
      if (i >= rest) return -1;
      const char c = p[i];
      if (c == '\r') return static_cast<long>(i);
      if (c == '\n' || c == 0 || c == kEofByte) return -1;
    }
    at += 32;
  }
  return -1;
#else
  (void)at;
  return plain_line_end_by_bytes(p, rest);
#endif
}

}  // namespace

bool read_plain_line(int number, uint64_t stop_lengths, std::string_view& line) {
  FileEntry& f = input_entry(number);
  if (f.pos >= f.len || !fast_path(kLineView)) return false;  // read_line fills the buffer
  const char* start = f.buffer.get() + f.pos;
  const size_t rest = f.len - f.pos;
  const size_t most = static_cast<size_t>(kMaxTextLength) + 1;
  const long end = plain_line_end(start, rest < most ? rest : most);
  if (end < 0) return false;
  const size_t size = static_cast<size_t>(end);
  if (size > static_cast<size_t>(kMaxTextLength) || (size < 64 && (stop_lengths >> size & 1) != 0)) return false;
  size_t next = size + 1;
  if (next == rest) {
    if (!f.at_end) return false;  // whether a line feed follows is in the next buffer
  } else if (start[next] == '\n') {
    ++next;
  }
  line = std::string_view(start, size);
  f.pos += next;
  if (f.line_pending) ++f.line_no;
  f.line_pending = true;
  return true;
}

}  // namespace textrec
