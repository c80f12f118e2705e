/*
 * Collects messages about doubtful input in g_pending and writes them out later, so that repeats
 * fold into one line. A warn function first asks seen_before, which matches on kind and file; only
 * a first occurrence has its words built and goes through add. flush_warnings then writes the
 * entries in list order and marks them. begin_messages has to run first: it empties the list,
 * zeroes the total and sets the program name, without which nothing is written.
 */
#include "textrec/warnings.h"

#include <cstring>
#include <vector>

#include "textrec/platform.h"

namespace textrec {

void catch_interrupts(const char* program);  // interrupts.cc

namespace {

enum class Kind { lf_line_ends, byte_order_mark, early_end_of_file, quoted_comma, language_line, section_word, old_error_log };

struct Pending {
  Kind kind;
  Text file;
  // 0 means no line: flush_warnings then leaves the number out, as for the old error log.
  int64_t line;
  Text words;
  int64_t count;
  // Written entries stay in the list, so a later occurrence of the same kind and file is still
  // recognised and not written again.
  bool written;
};

const char* g_program = nullptr;
bool g_quiet = false;
std::vector<Pending> g_pending;
int64_t g_given = 0;

// Counts a warning already given for the file; false when it is the first.
bool seen_before(Kind kind, std::string_view file) {
  // Raised before the search, so g_given counts first occurrences and repeats alike, while p.count
  // covers one kind and file.
  ++g_given;
  for (Pending& p : g_pending)
    if (p.kind == kind && p.file == file) {
      ++p.count;
      return true;
    }
  return false;
}

// Call only after seen_before returned false, or one kind and file would get two entries. The
// count starts at 1 for this occurrence.
void add(Kind kind, const Text& file, int64_t line, Text words) {
  g_pending.push_back(Pending{kind, file, line, std::move(words), 1, false});
}

// A text from the input as the message quotes it: at most 40 bytes, control
// bytes by name.
Text shown(std::string_view text) {
  // The limit counts input bytes, not the longer names put in their place; a cut text gets its
  // dots inside the closing quote.
  constexpr size_t kMost = 40;
  Text s = "\"";
  for (size_t i = 0; i < text.size() && i < kMost; ++i) {
    // Unsigned, because a signed byte from 80h up would be negative and pass the test for control
    // bytes.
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

}  // namespace

void begin_messages(const char* program, bool quiet) {
  // Only the pointer is kept, so the string must last as long as messages are written.
  g_program = program;
  g_quiet = quiet;
  g_pending.clear();
  g_given = 0;
  catch_interrupts(program);
}

void warn_lf_line_ends(const Text& file) {
  if (seen_before(Kind::lf_line_ends, file)) return;
  add(Kind::lf_line_ends, file, 1,
      "the lines of this file end with LF alone, but a line ends only at CR here (CR LF or CR), so the "
      "file is read as one line that holds the line feeds; convert it to CR LF line ends (for instance: "
      "unix2dos " + file + ")");
}

void warn_byte_order_mark(const Text& file, std::string_view mark) {
  if (seen_before(Kind::byte_order_mark, file)) return;
  if (mark == "EF BB BF")
    add(Kind::byte_order_mark, file, 1,
        "the file starts with a UTF-8 byte-order mark (EF BB BF), which is read as three bytes of its first "
        "line; save the file without the mark (as ANSI text, or as UTF-8 without BOM)");
  else
    add(Kind::byte_order_mark, file, 1,
        "the file starts with the UTF-16 byte-order mark " + Text(mark) +
            ": it is UTF-16 text, but files are read here byte by byte as single-byte text; save it as ANSI "
            "text");
}

void warn_early_end_of_file(const Text& file, int64_t line, int64_t position, int64_t ignored) {
  if (seen_before(Kind::early_end_of_file, file)) return;
  add(Kind::early_end_of_file, file, line,
      "an end-of-file byte (1Ah) at byte " + count_text(position) + " ends the input here, and the " +
          counted(ignored, "byte", "bytes") + " after it " + (ignored == 1 ? "is" : "are") +
          " ignored; remove that byte if the rest belongs to the file");
}

void warn_quoted_comma(const Text& file, int64_t line, std::string_view quoted_text) {
  if (seen_before(Kind::quoted_comma, file)) return;
  add(Kind::quoted_comma, file, line,
      "the double-quoted text " + shown(quoted_text) +
          " holds a comma, but fields are cut at every comma, quoted or not, so the fields after it are "
          "shifted; remove the comma from the text");
}

void warn_language_line(const Text& file, std::string_view line) {
  if (seen_before(Kind::language_line, file)) return;
  add(Kind::language_line, file, 1,
      "the language line " + shown(line) +
          " is not exactly English, so the map is in French; write English alone on the first line, "
          "without blanks");
}

void warn_section_word(const Text& file, int64_t line, std::string_view line_text, std::string_view word) {
  if (seen_before(Kind::section_word, file)) return;
  add(Kind::section_word, file, line,
      "the line " + shown(line_text) + " is not the section word " + Text(word) +
          " (blanks or letter case differ), so it is read as a variable line; write the word exactly, alone "
          "on its line");
}

void warn_old_error_log(const Text& file) {
  if (seen_before(Kind::old_error_log, file)) return;
  add(Kind::old_error_log, file, 0,
      "no record was rejected in this run, so this " + file +
          " is left from an earlier run and does not describe this one; delete it");
}

// Takes the quotes in pairs. In a,"b",c,"d,e" the pair around b holds no comma, the search goes on
// after its closing quote, and d,e is warned about. An opening quote without a partner ends the
// check.
void check_quoted_comma(int file_number, std::string_view record) {
  const char* at = record.data();
  const char* end = at + record.size();
  for (;;) {
    const char* open = static_cast<const char*>(std::memchr(at, '"', static_cast<size_t>(end - at)));
    if (open == nullptr) return;
    const char* close = static_cast<const char*>(std::memchr(open + 1, '"', static_cast<size_t>(end - open - 1)));
    if (close == nullptr) return;
    if (std::memchr(open + 1, ',', static_cast<size_t>(close - open - 1)) != nullptr) {
      // lines_read gives the latest line read, so the check has to come before the next line is
      // read from this file.
      warn_quoted_comma(file_name_of(file_number), lines_read(file_number),
                        std::string_view(open + 1, static_cast<size_t>(close - open - 1)));
      return;
    }
    at = close + 1;
  }
}

void flush_warnings() {
  for (Pending& p : g_pending) {
    if (p.written) continue;
    // Set ahead of the quiet test, so a later flush skips the entry whether or not it was printed.
    p.written = true;
    if (g_quiet || g_program == nullptr) continue;
    Text line = Text(g_program) + ": " + p.file;
    if (p.line > 0) {
      line += ':';
      line += std::to_string(p.line);
    }
    line += ": warning: ";
    line += p.words;
    if (p.count > 1) {
      line += " (";
      line += count_text(p.count);
      line += " lines like this in the file; the first is shown)";
    }
    line += '\n';
    platform::write_message(line);
  }
}

int64_t warnings_given() { return g_given; }

void write_verdict(const Text& words) {
  if (g_quiet || g_program == nullptr) return;
  platform::write_message(Text(g_program) + ": " + words + "\n");
}

Text count_text(int64_t n) {
  Text digits = std::to_string(n < 0 ? -n : n);
  Text s;
  for (size_t i = 0; i < digits.size(); ++i) {
    // digits.size() - i digits are still to come, and a comma goes in when that is a multiple of
    // three. For 1204 it is 3 at i = 1, giving 1,204; i > 0 keeps a comma from the front of 204.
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
