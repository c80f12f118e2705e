// Line reading: read_line, the end-of-file test and plain lines taken
// straight from the buffer.
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textrec/input_buffer.h"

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
    if (c == 0) continue;
    if (c == '\r' && !after_lf) {
      end_line_after_cr(f);
      break;
    }
    add_to_text(f, line, c);
    after_lf = c == '\n';
  }
}

namespace {

// Whether bytes [0, size) hold a line feed, a NUL or a 1Ah: bytes that a
// line's rules treat apart.  The usual line holds no control byte at all,
// which sixteen bytes at a time tell; a tab or another control byte is
// looked at one by one.
bool holds_rule_byte(const char* p, size_t size) {
  const auto rule_byte = [](char c) { return c == '\n' || c == 0 || c == kEofByte; };
#if defined(__SSE2__)
  if (size >= 16) {
    const __m128i highest = _mm_set1_epi8(kEofByte);
    const auto controls = [&](size_t at) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, highest), v));
    };
    int found = 0;
    for (size_t at = 0; at + 16 <= size; at += 16) found |= controls(at);
    found |= controls(size - 16);
    if (found == 0) return false;
  }
#endif
  for (size_t i = 0; i < size; ++i)
    if (rule_byte(p[i])) return true;
  return false;
}

}  // namespace

bool read_plain_line(int number, uint64_t stop_lengths, std::string_view& line) {
  FileEntry& f = input_entry(number);
  if (f.pos >= f.len) return false;  // read_line fills the buffer
  const char* start = f.buffer.get() + f.pos;
  const size_t rest = f.len - f.pos;
  const size_t most = static_cast<size_t>(kMaxTextLength) + 1;
  const char* cr = static_cast<const char*>(std::memchr(start, '\r', rest < most ? rest : most));
  if (cr == nullptr) return false;
  const size_t size = static_cast<size_t>(cr - start);
  if (size > static_cast<size_t>(kMaxTextLength) || (size < 64 && (stop_lengths >> size & 1) != 0)) return false;
  if (holds_rule_byte(start, size)) return false;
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
