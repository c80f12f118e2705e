// The index of a variable line: where its commas stand, and how many come
// before each double quote (LineIndex, checker_state.h), made in one pass
// over the line, sixteen bytes at a time.  The cuts of the line are steps
// over it: the next comma after a position, and the chains of such steps
// that the row text counts.
#pragma once

#include <string_view>

#include "frame/checker_state.h"

namespace frame {

// Indexes `line` (at most 32767 bytes).
void index_line(LineIndex& index, std::string_view line);

// The index of the first comma after position p (comma_count when none).
int first_comma_after(const LineIndex& index, int p);

// A comma of the index as a position: 0 for the index -1, which stands
// for "none found".
inline int comma_position(const LineIndex& index, int i) { return i < 0 ? 0 : index.commas[static_cast<size_t>(i)]; }

// One step of a separator chain over the first `count` commas of the line
// (those of a leading part of it): from the comma of index i (-1 for
// position 0) to the next one, or to -1 when there is none; a step from
// -1 searches again from the start.
inline int next_comma_index(int i, int count) { return i + 1 < count ? i + 1 : -1; }

}  // namespace frame
