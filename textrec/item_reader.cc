// Item reading: read_items' text and numeric items, which run on from
// where the last read stopped and may cross line ends.
#include <string_view>
#include <utility>

#include "textrec/input_buffer.h"
#include "textrec/numbers_internal.h"

namespace textrec {

namespace {

// Takes the bytes from pos on that need no rule of their own (up to the
// first for which `stops` holds, a 1Ah or the end of the buffer) at once,
// handing them to `add` as one piece, as taking them one by one would.
// Each byte is looked at once, so an item that fails at the text limit
// fails after a single pass over it.  Returns how many it took.
template <class Stops, class Add>
size_t take_plain_bytes(FileEntry& f, Stops stops, Add add) {
  const char* buf = f.buffer.get();
  size_t end = f.pos;
  while (end < f.len && buf[end] != kEofByte && !stops(buf[end])) ++end;
  const size_t n = end - f.pos;
  if (n == 0) return 0;
  if (f.line_pending) {
    ++f.line_no;
    f.line_pending = false;
  }
  add(std::string_view(buf + f.pos, n));
  f.pos = end;
  return n;
}

// Appends bytes to an item's text; error 14 when it would pass the limit.
void append_to_item(FileEntry& f, Text& text, std::string_view bytes) {
  if (text.size() + bytes.size() > static_cast<size_t>(kMaxTextLength)) fail(14, f);
  text.append(bytes);
}

// The value of an unquoted text item as it grows: blanks and tabs before
// its first other byte are dropped, and blanks are held back until a later
// byte keeps them, so that the limit applies to the trimmed value.
struct UnquotedText {
  Text text;
  size_t held_blanks = 0;
};

void add_unquoted(FileEntry& f, UnquotedText& value, std::string_view bytes) {
  if (value.text.empty()) {
    const size_t first = bytes.find_first_not_of(" \t");
    if (first == std::string_view::npos) return;
    bytes.remove_prefix(first);
  }
  const size_t last = bytes.find_last_not_of(' ');
  if (last == std::string_view::npos) {
    value.held_blanks += bytes.size();
    return;
  }
  const size_t kept = value.held_blanks + last + 1;
  if (value.text.size() + kept > static_cast<size_t>(kMaxTextLength)) fail(14, f);
  value.text.append(value.held_blanks, ' ');
  value.text.append(bytes.substr(0, last + 1));
  value.held_blanks = bytes.size() - last - 1;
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
  const auto add = [&f, &value](std::string_view bytes) { append_to_item(f, value, bytes); };
  for (;;) {
    take_plain_bytes(f, [](char b) { return b == '"' || b == 0; }, add);
    const int c = peek_byte(f);
    if (c == kEnd) break;
    take_byte(f);
    if (c == '"') break;
    if (c == 0) skip_nul_bytes(f);
    else add_to_text(f, value, static_cast<char>(c));
  }
  finish_item(f);
  return value;
}

Text read_unquoted(FileEntry& f) {
  UnquotedText value;
  const auto add = [&f, &value](std::string_view bytes) { add_unquoted(f, value, bytes); };
  bool after_lf = false;
  int c;
  for (;;) {
    if (take_plain_bytes(f, [](char b) { return b == ',' || b == '\r' || b == '\n'; }, add) > 0) after_lf = false;
    c = peek_byte(f);
    if (c == kEnd || c == ',') break;
    if (c == '\r' && !after_lf) break;
    take_byte(f);
    after_lf = c == '\n';
    if (c == '\n' || c == '\r') continue;
    const char byte = static_cast<char>(c);
    add(std::string_view(&byte, 1));
  }
  if (c == ',') take_byte(f);
  else finish_item(f);
  return std::move(value.text);
}

double read_number_item(FileEntry& f) {
  Text item;
  int c;
  const auto add = [&f, &item](std::string_view bytes) { append_to_item(f, item, bytes); };
  for (;;) {
    take_plain_bytes(f, [](char b) { return b == ' ' || b == ',' || b == '\r'; }, add);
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
  target = round_to_int16(read_number_item(f));
}

void read_item(int number, double& target) {
  FileEntry& f = input_entry(number);
  start_item(f);
  target = read_number_item(f);
}

}  // namespace textrec
