#include "textrec/warnings.h"

#include <cstring>

namespace textrec {

void catch_interrupts(const char* program);  // interrupts.cc

namespace {

void warn(std::string_view kind, std::string_view rule, const Text& file, int64_t line, const Text& message,
          const Text& hint) {
  Finding f;
  f.kind = kind;
  f.level = Level::warning;
  f.rule = rule;
  f.file = file;
  f.line = line;
  f.message = message;
  f.hint = hint;
  record_finding(f);
}

}  // namespace

Text shown(std::string_view text) {
  constexpr size_t kMost = 40;
  Text s = "\"";
  for (size_t i = 0; i < text.size() && i < kMost; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r') s += "<CR>";
    else if (c == '\n') s += "<LF>";
    else if (c == '\t') s += "<TAB>";
    else if (c < 0x20 || c == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      s += '<';
      s += kHex[c >> 4];
      s += kHex[c & 15];
      s += "h>";
    } else {
      s += static_cast<char>(c);
    }
  }
  if (text.size() > kMost) s += "...";
  return s + "\"";
}

bool begin_messages(const char* program, const FindingsChoice& choice, bool directory_given, const Text& directory) {
  begin_findings(program, directory_given, directory);
  if (!start_findings_writers(choice)) return false;
  catch_interrupts(program);
  return true;
}

void warn_lf_line_ends(const Text& file) {
  warn("lf-line-ends", "the lines of a file end with LF alone", file, 1,
       "the lines of this file end with LF alone, but a line ends only at CR here (CR LF or CR), so the file is "
       "read as one line that holds the line feeds",
       "convert it to CR LF line ends (for instance: unix2dos " + shown_path(file) + ")");
}

void warn_byte_order_mark(const Text& file, std::string_view mark) {
  if (mark == "EF BB BF")
    warn("byte-order-mark", "a file starts with a byte-order mark", file, 1,
         "the file starts with a UTF-8 byte-order mark (EF BB BF), which is read as three bytes of its first line",
         "save the file without the mark (as ANSI text, or as UTF-8 without BOM)");
  else
    warn("byte-order-mark", "a file starts with a byte-order mark", file, 1,
         "the file starts with the UTF-16 byte-order mark " + Text(mark) +
             ": it is UTF-16 text, but files are read here byte by byte as single-byte text",
         "save it as ANSI text");
}

void warn_early_end_of_file(const Text& file, int64_t line, int64_t position, int64_t ignored) {
  warn("early-end-of-file", "an end-of-file byte with more of the file after it", file, line,
       "an end-of-file byte (1Ah) at byte " + count_text(position) + " ends the input here, and the " +
           counted(ignored, "byte", "bytes") + " after it " + (ignored == 1 ? "is" : "are") + " ignored",
       "remove that byte if the rest belongs to the file");
}

void warn_quoted_comma(const Text& file, int64_t line, std::string_view quoted_text) {
  warn("quoted-comma", "a double-quoted text holds a comma, and the fields after it are shifted", file, line,
       "the double-quoted text " + shown(quoted_text) +
           " holds a comma, but fields are cut at every comma, quoted or not, so the fields after it are shifted",
       "remove the comma from the text");
}

void warn_language_line(const Text& file, std::string_view line) {
  warn("language-line", "the language line is English but for blanks or letter case", file, 1,
       "the language line " + shown(line) + " is not exactly English, so the map is in French",
       "write English alone on the first line, without blanks");
}

void warn_section_word(const Text& file, int64_t line, std::string_view line_text, std::string_view word) {
  warn("section-word", "a section word with blanks or in another letter case", file, line,
       "the line " + shown(line_text) + " is not the section word " + Text(word) +
           " (blanks or letter case differ), so it is read as a variable line",
       "write the word exactly, alone on its line");
}

void warn_old_error_log(const Text& file) {
  warn("old-error-log", "a simul.err left from an earlier run", file, 0,
       "no record was rejected in this run, so this " + shown_path(file) + " is left from an earlier run and does not describe "
       "this one",
       "delete it");
}

void check_quoted_comma(int file_number, std::string_view record) {
  const char* at = record.data();
  const char* end = at + record.size();
  for (;;) {
    const char* open = static_cast<const char*>(std::memchr(at, '"', static_cast<size_t>(end - at)));
    if (open == nullptr) return;
    const char* close = static_cast<const char*>(std::memchr(open + 1, '"', static_cast<size_t>(end - open - 1)));
    if (close == nullptr) return;
    if (std::memchr(open + 1, ',', static_cast<size_t>(close - open - 1)) != nullptr) {
      warn_quoted_comma(file_name_of(file_number), lines_read(file_number),
                        std::string_view(open + 1, static_cast<size_t>(close - open - 1)));
      return;
    }
    at = close + 1;
  }
}

Text count_text(int64_t n) {
  Text digits = std::to_string(n < 0 ? -n : n);
  Text s;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
    s += digits[i];
  }
  if (n < 0) s.insert(s.begin(), '-');
  return s;
}

Text counted(int64_t n, std::string_view one, std::string_view many) {
  return count_text(n) + " " + Text(n == 1 ? one : many);
}

}  // namespace textrec
