/*
 * Turns conditions met in input and output files into warnings with a message and a remedy.
 * Callers mostly decide that something is wrong; a warn_ function words it, often with ready
 * commands for Linux and PowerShell, and the local warn hands the finding to record_finding.
 * begin_messages sets up the findings first. set_input_costs fills a table shared by the whole
 * file, which the LF and byte-order-mark warnings consult through cost_of, so it has to be filled
 * before they run. Texts quoted from a file go through shown, so that blanks and control bytes can
 * be seen in the message.
 */
#include "textrec/warnings.h"

#include <cstring>
#include <vector>

#include "textrec/platform.h"

namespace textrec {

void catch_interrupts(const char* program);  // interrupts.cc

namespace {

// Replaced as a whole by set_input_costs; until then it is empty, cost_of gives null and the
// warnings use their general words.
std::vector<InputCost> g_costs;

// The program's words for an input (by the name it has on disk, in any
// letter case and directory), or null.
const InputCost* cost_of(const Text& file) {
  // Walks back to just after the last path separator: for "in/param.dat" base stops at 3 and
  // "param.dat" is compared. Without a separator base reaches 0 and the whole name is compared.
  size_t base = file.size();
  while (base > 0 && !platform::is_path_separator(file[base - 1])) --base;
  // The first match wins. The pointer returned leads into g_costs, so it must not be kept across a
  // call of set_input_costs.
  for (const InputCost& c : g_costs)
    if (same_but_for_case(std::string_view(file).substr(base), c.file)) return &c;
  return nullptr;
}

// The commands that make a file right, as hints give them: a sed line for
// Linux and a PowerShell line for Windows (the README explains them).
Text fix_commands(std::string_view sed, std::string_view powershell) {
  return "; on Linux: " + Text(sed) + "; in PowerShell: " + Text(powershell);
}

// The PowerShell line's frame: the file read and written as Latin-1, which
// keeps every byte as it is.
Text powershell_edit(const Text& file, std::string_view change) {
  // The change is put inside the bracket that holds the text read, so a change such as " -replace
  // ..." (with its leading blank) works on that text before it is written. Resolve-Path gives the
  // .NET calls a full path, because they would take a relative name from the process directory,
  // not from PowerShell's current location.
  return "$f='" + file + "'; $e=[Text.Encoding]::GetEncoding(28591); [IO.File]::WriteAllText((Resolve-Path $f), "
         "([IO.File]::ReadAllText((Resolve-Path $f), $e)" + Text(change) + "), $e)";
}

// The one way from here to record_finding: it fixes the level at warning, so callers choose only
// the words and the place. The rule is the general condition, while the message speaks of this one
// file.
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

// Quotes the start of a text for a message, with control bytes spelled out, so that a stray CR or
// tab neither breaks the message line nor goes unseen.
Text shown(std::string_view text) {
  constexpr size_t kMost = 40;
  Text s = "\"";
  size_t from = 0;
  // The mark is spelled out here because its bytes lie above 7Fh and the loop would pass them
  // through unchanged.
  if (text.starts_with("\xEF\xBB\xBF")) {
    s += "<EF BB BF>";
    from = 3;
  }
  // The limit counts bytes of the source, mark included: after a mark, i runs from 3 to 39 and at
  // most 37 more bytes are shown.
  for (size_t i = from; i < text.size() && i < kMost; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r') s += "<CR>";
    else if (c == '\n') s += "<LF>";
    else if (c == '\t') s += "<TAB>";
    else if (c < 0x20 || c == 0x7F) {
      // Two hex digits, high half first: byte 1Ah gives "<1Ah>".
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

// False means the writers could not be started; interrupts are then left uncaught. The findings
// are begun before the writers are started.
bool begin_messages(const char* program, const FindingsChoice& choice, bool directory_given, const Text& directory) {
  begin_findings(program, directory_given, directory);
  if (!start_findings_writers(choice)) return false;
  catch_interrupts(program);
  return true;
}

void set_input_costs(std::initializer_list<InputCost> costs) { g_costs.assign(costs.begin(), costs.end()); }

void warn_lf_line_ends(const Text& file) {
  const InputCost* cost = cost_of(file);
  const Text name = shown_path(file);
  // The sed command takes off any CRs at a line's end before adding one, so lines that already end
  // with CR LF stay as they are and a second run changes nothing.
  warn("lf-line-ends", "the lines of a file end with LF alone", file, 1,
       "the lines of this file end with LF alone, but a line ends only at CR here (CR LF or CR), so the file is "
       "read as one line that holds the line feeds: " +
           Text(cost != nullptr ? cost->lf_line_ends : "every output made from it holds it as one line"),
       "convert it to CR LF line ends" +
           fix_commands("sed -i 's/\\r*$/\\r/' '" + name + "'", powershell_edit(name, " -replace \"\\r?\\n\", \"`r`n\"")));
}

// Each line feed joins one more line to this one, hence the + 1: with 2 line feeds the message
// speaks of 3 lines read as one.
void warn_mixed_line_ends(const Text& file, int64_t line, int64_t line_feeds) {
  const Text name = shown_path(file);
  warn("mixed-line-ends", "a line that holds line feeds without a carriage return, in a file of CR LF lines", file,
       line,
       "this line holds " + counted(line_feeds, "line feed", "line feeds") +
           " without a carriage return before " + (line_feeds == 1 ? "it" : "them") +
           ", while the file's other lines end with CR LF: a line ends only at CR here, so the " +
           count_text(line_feeds + 1) + " lines from here to the next CR are read as one, and their records go "
           "out as part of this one",
       "give every line a CR LF end" +
           fix_commands("sed -i 's/\\r*$/\\r/' '" + name + "'", powershell_edit(name, " -replace \"\\r?\\n\", \"`r`n\"")));
}

void warn_byte_order_mark(const Text& file, std::string_view mark) {
  const InputCost* cost = cost_of(file);
  const Text name = shown_path(file);
  const Text costs = cost != nullptr ? ", " + Text(cost->byte_order_mark) : Text();
  // The mark comes as hex text, not as raw bytes. Any value but this one is reported as UTF-16, so
  // a caller must pass no other kind of mark.
  if (mark == "EF BB BF")
    warn("byte-order-mark", "a file starts with a byte-order mark", file, 1,
         "the file starts with a UTF-8 byte-order mark <EF BB BF>, which is read as three bytes of its first line" +
             costs,
         "remove the mark (save the file as ANSI text, or as UTF-8 without BOM)" +
             fix_commands("sed -i '1s/^\\xEF\\xBB\\xBF//' '" + name + "'",
                          powershell_edit(name, " -replace '^\\u00EF\\u00BB\\u00BF',''")));
  else
    warn("byte-order-mark", "a file starts with a byte-order mark", file, 1,
         "the file starts with the UTF-16 byte-order mark <" + Text(mark) +
             ">: it is UTF-16 text, but files are read here byte by byte as single-byte text" + costs,
         "save it as ANSI text; on Linux: iconv -f UTF-16 -t WINDOWS-1252 '" + name + "' > new && mv new '" + name +
             "'; in PowerShell: $f='" + name +
             "'; [IO.File]::WriteAllText((Resolve-Path $f), [IO.File]::ReadAllText((Resolve-Path $f)), "
             "[Text.Encoding]::GetEncoding(1252))");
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
  // With a mark the hint speaks only of the mark, even if blanks or letter case differ as well.
  const bool mark = line.starts_with("\xEF\xBB\xBF");
  warn("language-line", "the language line is English but for blanks, letter case or a byte-order mark", file, 1,
       "the language line " + shown(line) + " is not exactly English" +
           (mark ? " (it starts with the byte-order mark)" : "") + ", so the map is in French",
       mark ? "remove the byte-order mark from the file (see the warning about it)"
            : "write English alone on the first line, without blanks");
}

void warn_section_word(const Text& file, int64_t line, std::string_view line_text, std::string_view word) {
  warn("section-word", "a section word with blanks or in another letter case", file, line,
       "the line " + shown(line_text) + " is not the section word " + Text(word) +
           " (blanks or letter case differ), so it is read as a variable line",
       "write the word exactly, alone on its line");
}

void warn_spreadsheet_padding(const Text& file, int64_t line, std::string_view line_text, std::string_view word,
                              std::string_view cost) {
  const Text name = shown_path(file);
  // In both commands the last group keeps a CR at the line's end, so stripping the commas leaves
  // CR LF line ends intact.
  warn("spreadsheet-padding", "a file that looks saved again by a spreadsheet: a line padded with commas", file,
       line,
       "this file looks re-saved by a spreadsheet: the line " + shown(line_text) + " is " + Text(word) +
           " followed only by commas, the padding a spreadsheet gives every row, " + Text(cost),
       "export the file again from the supervisor rather than through a spreadsheet (which also drops the double "
       "quotes of the texts, and no command brings those back); to strip the padding of every line that is one "
       "field followed only by commas" +
           fix_commands("sed -i -E 's/^([^,]*[^, ]),[, ]*(\\r?)$/\\1\\2/' '" + name + "'",
                        powershell_edit(name, " -replace '(?m)^([^,\\r\\n]*[^, \\r\\n]),[, ]*(\\r?)$','$1$2'")));
}

// Gives the first field when only commas, blanks and tabs follow it, otherwise an empty view:
// "Word,,," gives "Word", while "Word,1,,", ",,," and a line without a comma give nothing. The
// result views line and lives no longer than its bytes.
std::string_view padded_field(std::string_view line) {
  const size_t comma = line.find(',');
  if (comma == std::string_view::npos || comma == 0) return {};
  for (size_t i = comma; i < line.size(); ++i)
    if (line[i] != ',' && line[i] != ' ' && line[i] != '\t') return {};
  return line.substr(0, comma);
}

void warn_empty_line(const Text& file, int64_t line) {
  warn("empty-line", "an empty line among the variable lines", file, line,
       "this line is empty: it is read as a variable line without the frame's key, and the map reports it as a "
       "fault line (Cannot find)",
       "remove the empty line (editors and spreadsheets leave them at the end of a file; the two lines after a "
       "frame's items belong to the frame and stay)");
}

void warn_old_error_log(const Text& file) {
  // No line of the file is at issue, so the line is 0.
  warn("old-error-log", "a simul.err left from an earlier run", file, 0,
       "no record was rejected in this run, so this " + shown_path(file) + " is left from an earlier run and does not "
       "describe this one",
       "delete it");
}

void warn_old_opc_list(const Text& file) {
  warn("old-opc-list", "a varexp.OOO left from an earlier run beside this run's varexp.opc", file, 0,
       "this run has OPC variables and keeps its list as varexp.opc, so this " + shown_path(file) +
           " is left from an earlier run without them and does not describe this one",
       "delete it, or run with --replace, which removes it");
}

// Pairs the double quotes from left to right and warns of the first pair with a comma between
// them, at most once a record. The line number is that of the last line read, so call this before
// reading on.
void check_quoted_comma(int file_number, std::string_view record) {
  const char* at = record.data();
  const char* end = at + record.size();
  for (;;) {
    const char* open = static_cast<const char*>(std::memchr(at, '"', static_cast<size_t>(end - at)));
    if (open == nullptr) return;
    const char* close = static_cast<const char*>(std::memchr(open + 1, '"', static_cast<size_t>(end - open - 1)));
    // A quote without a partner ends the search without a warning.
    if (close == nullptr) return;
    if (std::memchr(open + 1, ',', static_cast<size_t>(close - open - 1)) != nullptr) {
      warn_quoted_comma(file_name_of(file_number), lines_read(file_number),
                        std::string_view(open + 1, static_cast<size_t>(close - open - 1)));
      return;
    }
    // Going on past the closing quote keeps it from opening the next pair, so in "a","b" the comma
    // between the texts is not taken as quoted.
    at = close + 1;
  }
}

Text count_text(int64_t n) {
  Text digits = std::to_string(n < 0 ? -n : n);
  Text s;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: 1234567 gets one
    // before the 2 and the 5, giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
    s += digits[i];
  }
  // The sign goes in last, since counted as a digit it would turn -123 into -,123.
  if (n < 0) s.insert(s.begin(), '-');
  return s;
}

// Only exactly 1 takes the singular, so 0 reads "0 bytes".
Text counted(int64_t n, std::string_view one, std::string_view many) {
  return count_text(n) + " " + Text(n == 1 ? one : many);
}

}  // namespace textrec
