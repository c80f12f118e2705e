// PrintWriter: items, print zones and line ends on the console and on files.
#include <cstdio>

#include "textrec/files_internal.h"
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
// it, other control bytes leave it; it wraps after 255.
void advance_file_column(uint8_t& column, std::string_view bytes) {
  size_t from = 0;
  const size_t cr = bytes.rfind('\r');
  if (cr != std::string_view::npos) {
    column = 0;
    from = cr + 1;
  }
  unsigned count = column;
  for (size_t i = from; i < bytes.size(); ++i) count += static_cast<unsigned char>(bytes[i]) >= 0x20;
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
  file_write(channel, text);
  if (sep == Sep::line_end) {
    file_write(channel, "\r\n");
  } else if (sep == Sep::comma) {
    const int n = kZoneWidth - file_output_column(channel) % kZoneWidth;
    file_write(channel, std::string_view("              ", static_cast<size_t>(n)));
  }
}

}  // namespace

void print_item(int channel, std::string_view text, Sep sep) {
  if (channel == kConsole) print_console(text, sep);
  else print_file(channel, text, sep);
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
  Text out;
  out.reserve(source.size());
  for (char c : source) {
    if (c == search) out.append(replacement);
    else out += c;
    if (out.size() > static_cast<size_t>(kMaxTextLength)) raise_fault(5);
  }
  return out;
}

void beep() {
  console_write("\a");
  std::fflush(stdout);
}

}  // namespace textrec
