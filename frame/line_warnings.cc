/*
 * Compares lines of the check file with the words they nearly match and passes near misses to the
 * textrec warnings. Both word checks reduce the line with squeezed() and compare for equality,
 * trying the comma-padded form first. The state is only read, for the language flag, file name and
 * line count.
 */
#include "frame/line_warnings.h"

namespace frame {

namespace {

constexpr std::string_view kSectionWords[] = {"START_NETWORK", "START_EQT", "START_FRAME"};

// The line without blanks and tabs, upper-cased; at most `most` bytes are
// kept (a longer result is cut and so matches no word of that length).
Text squeezed(std::string_view line, size_t most) {
  Text s;
  for (char c : line) {
    if (c == ' ' || c == '\t') continue;
    // Tested before the append, so with most = 16 a long line stops at 17 bytes, still longer than
    // the 13 of START_NETWORK: a cut line can't match.
    if (s.size() > most) break;
    s += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
  return s;
}

}  // namespace

void name_input_costs() {
  textrec::set_input_costs({{"QX_check.txt", "QX_Map.csv will be empty",
                             "so the language line is not exactly English and the map is in French"}});
}

void look_at_language_line(const CheckerState& state, std::string_view line) {
  if (state.english) return;
  // A byte-order mark has a warning of its own, and is no reason for French.
  const std::string_view text = line.starts_with("\xEF\xBB\xBF") ? line.substr(3) : line;
  const std::string_view padded = textrec::padded_field(text);
  // Commas survive squeezed(), so "ENGLISH,,," can match only through its padded field; the plain
  // comparison below is left for blanks and letter case.
  if (!padded.empty() && squeezed(padded, 16) == "ENGLISH")
    textrec::warn_spreadsheet_padding(textrec::file_name_of(state.check_file), 1, line, "the language line English",
                                      "so the map is in French");
  else if (squeezed(text, 16) == "ENGLISH")
    textrec::warn_language_line(textrec::file_name_of(state.check_file), line);
}

void look_at_section_word(const CheckerState& state, std::string_view line) {
  const std::string_view padded = textrec::padded_field(line);
  if (!padded.empty()) {
    const Text word = squeezed(padded, 16);
    for (std::string_view w : kSectionWords)
      if (word == w) {
        textrec::warn_spreadsheet_padding(textrec::file_name_of(state.check_file),
                                          textrec::lines_read(state.check_file), line, "the section word " + Text(w),
                                          "so it is read as a variable line, and the map reports it as a fault line");
        return;
      }
  }
  const Text s = squeezed(line, 16);
  for (std::string_view word : kSectionWords) {
    // A line that is exactly the word gets no warning; " start_eqt" squeezes to START_EQT but
    // differs from it, so it does.
    if (s == word && line != word) {
      textrec::warn_section_word(textrec::file_name_of(state.check_file), textrec::lines_read(state.check_file),
                                 line, word);
      return;
    }
  }
}

void look_at_empty_line(const CheckerState& state) {
  textrec::warn_empty_line(textrec::file_name_of(state.check_file), textrec::lines_read(state.check_file));
}

}  // namespace frame
