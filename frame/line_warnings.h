// The checker's warnings about lines of the check file that are read as
// the rules say but most likely not as meant: a language line that is
// English but for blanks, a section word with blanks or in another letter
// case, either of them padded with commas by a spreadsheet, an empty line
// among the variable lines, and a quoted text with a comma in a variable
// line.  They only
// warn (textrec/warnings.h): no line is read differently.
#pragma once

#include <string_view>

#include "frame/checker_state.h"
#include "textrec/warnings.h"

namespace frame {

// Before the check file is read: what a warning about it costs.
void name_input_costs();

// After the language line has been read and `english` set.
void look_at_language_line(const CheckerState& state, std::string_view line);

// Whether a line could be a section word but for blanks or letter case:
// it starts with a blank, a tab or S, and is long enough.  Cheap enough
// for every line.
inline bool may_be_section_word(std::string_view line) {
  if (line.size() < 9) return false;
  const char c = line[0];
  return c == 'S' || c == 's' || c == ' ' || c == '\t';
}
void look_at_section_word(const CheckerState& state, std::string_view line);

// Before a variable line is handled (a fault while handling it may end
// the run, and the warning then comes before the error report).  (The
// variable-line handler itself looks for a quoted text with a comma.)
void look_at_empty_line(const CheckerState& state);
inline void look_at_variable_line(const CheckerState& state, std::string_view line) {
  if (may_be_section_word(line)) look_at_section_word(state, line);
  else if (line.empty()) look_at_empty_line(state);
}

}  // namespace frame
