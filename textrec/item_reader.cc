// Item reading: read_items' text and numeric items, which run on from
// where the last read stopped and may cross line ends.
#include "textrec/input_buffer.h"
#include "textrec/numbers_internal.h"

namespace textrec {

namespace {

// Takes the bytes from pos on that need no rule of their own (up to the
// first for which `stops` holds, a 1Ah or the end of the buffer) at once,
// appending them to text, as taking them one by one would; leaves them to
// the byte-by-byte loop when they would make the text too long, so that
// it fails at the same byte.  Returns how many it took.
template <class Stops>
size_t take_plain_bytes(FileEntry& f, Text& text, Stops stops) {
  const char* buf = f.buffer.get();
  size_t end = f.pos;
  while (end < f.len && buf[end] != kEofByte && !stops(buf[end])) ++end;
  const size_t n = end - f.pos;
  if (n == 0 || text.size() + n > static_cast<size_t>(kMaxTextLength)) return 0;
  if (f.line_pending) {
    ++f.line_no;
    f.line_pending = false;
  }
  text.append(buf + f.pos, n);
  f.pos = end;
  return n;
}

// After an item: skip blanks, then take a comma or a line end.
void finish_item(FileEntry& f) {
  int c = peek_byte(f);
  while (c == ' ') { take_byte(f); c = peek_byte(f); }
  if (c == ',') {
    take_byte(f);
  } else if (c == '\r') {
    take_byte(f);
    end_line_after_cr(f);
  }
}

// Skips blanks before an item; error 62 when the file ends first.
int start_item(FileEntry& f) {
  int c = peek_byte(f);
  while (c == ' ') { take_byte(f); c = peek_byte(f); }
  if (c == kEnd) fail(62, f);
  return c;
}

Text read_quoted(FileEntry& f) {
  take_byte(f);  // the opening quote
  Text value;
  for (;;) {
    take_plain_bytes(f, value, [](char b) { return b == '"' || b == 0; });
    const int c = peek_byte(f);
    if (c == kEnd) break;
    take_byte(f);
    if (c == '"') break;
    if (c != 0) add_to_text(f, value, static_cast<char>(c));
  }
  finish_item(f);
  return value;
}

Text read_unquoted(FileEntry& f) {
  Text value;
  bool after_lf = false;
  int c;
  for (;;) {
    if (take_plain_bytes(f, value, [](char b) { return b == ',' || b == '\r' || b == '\n'; }) > 0) after_lf = false;
    c = peek_byte(f);
    if (c == kEnd || c == ',') break;
    if (c == '\r' && !after_lf) break;
    take_byte(f);
    after_lf = c == '\n';
    if (c == '\n' || c == '\r') continue;
    add_to_text(f, value, static_cast<char>(c));
  }
  if (c == ',') take_byte(f);
  else finish_item(f);
  size_t first = value.find_first_not_of(" \t");
  if (first == Text::npos) return Text();
  size_t last = value.find_last_not_of(' ');
  return value.substr(first, last - first + 1);
}

double read_number_item(FileEntry& f) {
  Text item;
  int c;
  for (;;) {
    take_plain_bytes(f, item, [](char b) { return b == ' ' || b == ',' || b == '\r'; });
    c = peek_byte(f);
    if (c == kEnd || c == ' ' || c == ',' || c == '\r') break;
    take_byte(f);
    add_to_text(f, item, static_cast<char>(c));
  }
  if (c == ',') take_byte(f);
  else finish_item(f);
  return parse_number(item);
}

}  // namespace

void read_item(int number, Text& target) {
  FileEntry& f = input_entry(number);
  const int c = start_item(f);
  target = c == '"' ? read_quoted(f) : read_unquoted(f);
}

void read_item(int number, int16_t& target) {
  FileEntry& f = input_entry(number);
  start_item(f);
  const double value = read_number_item(f);
  target = round_to_int16(value);
}

void read_item(int number, double& target) {
  FileEntry& f = input_entry(number);
  start_item(f);
  target = read_number_item(f);
}

}  // namespace textrec
