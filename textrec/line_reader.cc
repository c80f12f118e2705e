// Line reading: read_line, the end-of-file test and lines taken in bulk.
#include "textrec/input_buffer.h"
#include "textrec/input_checks.h"
#include "textrec/special_index.h"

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
    if (after_lf) look_at_kept_line_feed(f);
  }
}

bool read_plain_line(int number, uint64_t stop_lengths, std::string_view& line) {
  FileEntry& f = input_entry(number);
  if (f.pos >= f.len) return false;  // read_line fills the buffer
  const uint32_t* special = f.specials.data() + f.special_at;
  while ((*special & kSpecialPosition) < f.pos) ++special;  // the index ends with len, not below pos
  f.special_at = static_cast<size_t>(special - f.specials.data());
  const uint32_t entry = *special;
  const size_t cr = entry & kSpecialPosition;
  if (cr >= f.len) return false;
  const size_t size = cr - f.pos;
  if (size > static_cast<size_t>(kMaxTextLength) || (size < 64 && (stop_lengths >> size & 1) != 0)) return false;
  const char* buf = f.buffer.get();
  size_t next = cr + 1;
  if ((entry & kCrLf) != 0) {
    ++next;  // its line feed, left out of the index
  } else {
    if (buf[cr] != '\r') return false;
    if (next == f.len) {
      if (!f.at_end) return false;  // whether a line feed follows is in the next buffer
    } else if (buf[next] == '\n') {
      ++next;
    }
  }
  line = std::string_view(buf + f.pos, size);
  f.pos = next;
  if (f.line_pending) ++f.line_no;
  f.line_pending = true;
  return true;
}

namespace {

// The lines a stretch takes from pos on, as read_plain_stretch describes
// them: returns where they end and counts them in `taken`.  A line costs a
// step or two through the buffer's index of special bytes.
size_t end_of_plain_lines(FileEntry& f, uint64_t stop_lengths, size_t most_bytes, int64_t& taken) {
  const char* buf = f.buffer.get();
  const size_t from = f.pos, len = f.len;
  size_t pos = from;
  int64_t count = 0;
  const uint32_t* special = f.specials.data() + f.special_at;
  while ((*special & kSpecialPosition) < pos) ++special;  // the index ends with len, not below pos
  while (pos < len && pos - from < most_bytes) {
    const uint32_t entry = *special;
    const size_t cr = entry & kSpecialPosition;
    if (cr >= len) break;
    const size_t size = cr - pos;
    if (size > static_cast<size_t>(kMaxTextLength) || (size < 64 && (stop_lengths >> size & 1) != 0)) break;
    if ((entry & kCrLf) != 0) {
      // A CR LF, as the index tells; its LF is not in the index, so the
      // next entry lies beyond the line's end.
      pos = cr + 2;
      ++special;
      ++count;
      continue;
    }
    if (buf[cr] != '\r') break;
    size_t next = cr + 1;
    if (next == len) {
      if (!f.at_end) break;  // whether a line feed follows is in the next buffer
    } else if (buf[next] == '\n') {
      ++next;
    }
    pos = next;
    ++count;
    while ((*special & kSpecialPosition) < pos) ++special;
  }
  f.special_at = static_cast<size_t>(special - f.specials.data());
  taken = count;
  return pos;
}

}  // namespace

void read_plain_stretch(int number, uint64_t stop_lengths, size_t most_bytes, LineStretch& stretch) {
  FileEntry& f = input_entry(number);
  fill(f);
  const size_t from = f.pos;
  stretch.first_number = f.line_no + (f.line_pending ? 1 : 0);
  int64_t taken = 0;
  if (f.pos < f.len) f.pos = end_of_plain_lines(f, stop_lengths, most_bytes, taken);
  if (taken > 0) {
    f.line_no = stretch.first_number + taken - 1;
    f.line_pending = true;
  }
  stretch.bytes = f.pos > from ? std::string_view(f.buffer.get() + from, f.pos - from) : std::string_view();
  stretch.count = taken;
}

}  // namespace textrec
