// PrintWriter: items, print zones and line ends on the console and on files.
#include <cstdio>
#include <cstring>

#include "textrec/fast_paths.h"
#include "textrec/file_writer.h"
#include "textrec/text_output.h"

namespace textrec {

namespace {

constexpr int kZoneWidth = 14;
constexpr int kConsoleWidth = 80;

int g_console_column = 0;

void console_write(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) raise_fault(57);
  for (unsigned char c : bytes) {
    if (c == '\r') g_console_column = 0;
    else if (c >= 0x20 && ++g_console_column == kConsoleWidth) g_console_column = 0;
  }
}

void console_line_end() {
  console_write("\r\n");
  std::fflush(stdout);
}

// The file's column: a carriage return resets it, printable bytes advance
// it, other control bytes leave it; it wraps after 255.  Records are long
// and this runs on every byte written, so eight bytes are taken at a time.
void advance_file_column(uint8_t& column, std::string_view bytes) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  unsigned count = column;
  size_t i = 0;
  for (; fast_path(kWordBlocks) && i + 8 <= bytes.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    const uint64_t x = w ^ (kOnes * '\r');
    if (((x - kOnes) & ~x & kHighs) != 0) break;  // a carriage return: go byte by byte
    // A byte is printable when one of its top three bits is set.
    const uint64_t top = (w >> 5) & (kOnes * 7);
    const uint64_t printable = ((top + kOnes * 0x7F) & kHighs) >> 7;  // 1 in each printable byte
    count += static_cast<unsigned>((printable * kOnes) >> 56);
  }
  for (; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r') count = 0;
    else count += c >= 0x20;
  }
  column = static_cast<uint8_t>(count);
}

void file_write(int channel, std::string_view bytes) {
  uint8_t& column = file_output_column(channel);
  write_file_bytes(channel, bytes.data(), bytes.size());
  advance_file_column(column, bytes);
}

void print_console(std::string_view text, Sep sep) {
  if (static_cast<int>(text.size()) > kConsoleWidth - g_console_column && g_console_column != 0)
    console_line_end();
  console_write(text);
  if (sep == Sep::line_end) {
    console_line_end();
  } else if (sep == Sep::comma) {
    const int n = kZoneWidth - g_console_column % kZoneWidth;
    if (kConsoleWidth - g_console_column >= n + kZoneWidth) console_write(std::string(static_cast<size_t>(n), ' '));
    else if (g_console_column != 0) console_line_end();
  }
}

void print_file(int channel, std::string_view text, Sep sep) {
  if (sep == Sep::line_end) {
    // The line end puts the column back to 0 whatever the text holds, so
    // a record line needs no counting.
    write_file_line(channel, text.data(), text.size());
    return;
  }
  file_write(channel, text);
  if (sep == Sep::comma) {
    const int n = kZoneWidth - file_output_column(channel) % kZoneWidth;
    file_write(channel, std::string_view("              ", static_cast<size_t>(n)));
  }
}

}  // namespace

void print_item(int channel, std::string_view text, Sep sep) {
  if (channel == kConsole) print_console(text, sep);
  else print_file(channel, text, sep);
}

namespace {

// (Out of line, so that the record of a file, the usual line, is written
// without saving registers.)
[[gnu::noinline]] void print_console_line(std::string_view text) { print_console(text, Sep::line_end); }

}  // namespace

void print_line(int channel, std::string_view text) {
  if (channel == kConsole) {
    print_console_line(text);
    return;
  }
  write_file_line(channel, text.data(), text.size());
}

void print_lines(int channel, std::string_view lines) {
  if (channel != kConsole) {
    write_file_bytes(channel, lines.data(), lines.size());
    file_output_column(channel) = 0;
    return;
  }
  while (!lines.empty()) {
    const size_t end = lines.find("\r\n");
    print_console(lines.substr(0, end), Sep::line_end);
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 2);
  }
}

size_t room_before_write(int channel) {
  if (static_cast<unsigned>(channel) - 1u > 254u) return 0;
  const FileEntry& f = g_file_table[static_cast<size_t>(channel)];
  return f.mode == FileMode::output || f.mode == FileMode::append ? kBufferSize - f.pos : 0;
}

void print_item(int channel, const char* text, Sep sep) { print_item(channel, std::string_view(text), sep); }
void print_item(int channel, int16_t value, Sep sep) { print_item(channel, number_text(value) + " ", sep); }
void print_item(int channel, int32_t value, Sep sep) { print_item(channel, number_text(value) + " ", sep); }
void print_item(int channel, double value, Sep sep) { print_item(channel, number_text(value) + " ", sep); }

int output_column(int channel) {
  if (channel == kConsole) return g_console_column;
  return file_output_column(channel);
}

Text replace_all(std::string_view source, char search, std::string_view replacement) {
  // The replacement never holds the search character, so one left-to-right
  // pass gives what repeated searches from the start would give.
  size_t hits = 0;
  for (char c : source) hits += c == search;
  const size_t size = source.size() + hits * replacement.size() - hits;
  if (size > static_cast<size_t>(kMaxTextLength)) raise_fault(5);
  Text out(size, '\0');
  char* to = out.data();
  for (char c : source) {
    if (c == search) {
      std::memcpy(to, replacement.data(), replacement.size());
      to += replacement.size();
    } else {
      *to++ = c;
    }
  }
  return out;
}

void beep() {
  console_write("\a");
  std::fflush(stdout);
}

}  // namespace textrec
