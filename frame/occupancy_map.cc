#include "frame/occupancy_map.h"

#include <algorithm>

#include "frame/html_page.h"
#include "textrec/text_output.h"

namespace frame {

namespace {

using textrec::Sep;

// Names the variable that holds the taken bit, then the line that asked
// for it; a refusal at the first bit adds an empty line.
void write_conflict(CheckerState& state, int32_t taken_bit, bool at_first_bit) {
  int map = state.map_file;
  textrec::print_item(map, state.current_equipment.conflict_message, Sep::semicolon);
  textrec::print_item(map, holder_row(state.occupancy, taken_bit), Sep::line_end);
  textrec::print_item(map, "Variable =", Sep::semicolon);
  textrec::print_item(map, state.line_text, Sep::line_end);
  if (at_first_bit) textrec::print_line(map, "");
  show_conflict(state, taken_bit, at_first_bit);
}

Text gap_message(const CheckerState& state) {
  textrec::SectionScope gap_section(360);
  return state.english ? "; Gap =" : "; Libre =";
}

}  // namespace

void place_variable(CheckerState& state, int32_t bit_index, int16_t bit_length, const Text& row_text) {
  OccupancyMap& map = state.occupancy;
  textrec::set_section(35);
  if (map.last_start < bit_index) map.last_start = static_cast<int16_t>(bit_index);
  textrec::set_section(40);
  size_t first = static_cast<size_t>(bit_index);
  if (map.units[first] != 0) {
    textrec::set_section(45);
    write_conflict(state, bit_index, true);
    return;
  }
  map.units[first] = bit_length;
  map.rows[first] = row_text;
  map.used_end = std::max(map.used_end, bit_index + 1);
  show_placed_variable(state, bit_index);
  textrec::set_section(45);
  for (int32_t i = 1; i < bit_length; ++i) {
    size_t k = first + static_cast<size_t>(i);
    if (map.units[k] != 0) {
      write_conflict(state, bit_index + i, false);
      return;
    }
    map.units[k] = -1;
    map.used_end = std::max(map.used_end, bit_index + i + 1);
  }
}

const Text& holder_row(const OccupancyMap& map, int32_t bit) {
  size_t at = static_cast<size_t>(bit);
  while (at > 0 && map.units[at] < 0) --at;
  return map.rows[at];
}

void write_pending_gap(CheckerState& state) {
  OccupancyMap& map = state.occupancy;
  int32_t unit_size = state.current_frame.unit_size;
  textrec::SectionScope gap_section(360);
  if (map.pending_gap <= 0 || unit_size == 0) return;
  int32_t shown = map.pending_gap % unit_size != 0 ? map.pending_gap : map.pending_gap / unit_size;
  textrec::print_line(state.map_file, textrec::join({gap_message(state), textrec::number_text(shown)}));
  map.pending_gap = 0;
}

void write_frame_summary(CheckerState& state) {
  OccupancyMap& map = state.occupancy;
  textrec::set_section(70);
  show_frame_picture(state);
  map.pending_gap = 0;
  int32_t gap = 0;  // pending_gap, kept in a register over the long runs of bits
  const int16_t* units = map.units.data();
  for (int32_t i = 0; i <= map.last_start; ++i) {
    size_t at = static_cast<size_t>(i);
    if (units[at] == 0) {
      ++gap;
    } else if (units[at] > 0) {
      map.pending_gap = gap;
      write_pending_gap(state);
      gap = map.pending_gap;
      textrec::print_line(state.map_file, map.rows[at]);
      map.rows[at].clear();
    }
  }
  map.pending_gap = gap;
  if (map.last_start != -1) {
    write_pending_gap(state);
    const FrameSettings& frame = state.current_frame;
    map.pending_gap = textrec::round_to_int32((frame.length - 1) * frame.unit_size - map.last_start);
    write_pending_gap(state);
  }
  // Only the bits taken since the last clearing can be other than free.
  textrec::set_section(71);
  int16_t* taken = map.units.data();
  Text* rows = map.rows.data();
  const size_t end = static_cast<size_t>(map.used_end);
  for (size_t at = 0; at < end; ++at) {
    if (taken[at] > 0) rows[at].clear();  // rows are kept at first bits only
    taken[at] = 0;
  }
  map.used_end = 0;
  textrec::set_section(72);
  map.last_start = -1;
}

}  // namespace frame
