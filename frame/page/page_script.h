// The page's one script, written at its end: what a plant's page needs
// beyond markup, and nothing the page cannot do without.
//
// - A search field, fixed at the top right, that finds a variable by any
//   part of its name (letter case aside) among all the page's placed
//   variables and lists the matches with their addresses and frames; a
//   match chosen (clicked, or the first with Enter) is scrolled into view
//   and marked.  The names are read once, when the field is first used,
//   from the summary under each picture, which lists the names of its
//   variables in the order of their first pieces (data-n, one a line).
// - Following a link within the page (a finding, a frame) scrolls its
//   target into view once more after the grids around it have been laid
//   out (a grid is laid out only when it comes into view, so the first
//   scroll may stop short), and marks it.
// Without scripts the page shows all of its pictures and findings, and the
// links work through the browser's own scrolling; only the search is
// missing.  The script is made by the script itself: no markup of it
// stands in the page.
#pragma once

#include <string>

#include "frame/page/page_words.h"

namespace frame {

// The script element, in the language of `w`.
std::string page_script(const Words& w);

}  // namespace frame
