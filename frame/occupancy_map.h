// The occupancy map of the current frame and the frame summary.
//
// place_variable takes a variable's bits, or writes conflict lines at once
// when a bit is already held; the first variable to take a bit keeps it.
// write_frame_summary writes the frame's rows in the order of their first
// bits, each preceded by a gap line when free bits lie before it, then the
// free-space line, and empties the map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frame/checker_state.h"

namespace frame {

// A map of bits 0 to map_size with every bit free.
void make_clear_map(OccupancyMap& map, int16_t map_size);

// Where the row text of the line being handled is built: `size` bytes
// after the rows placed (over a row refused at its first bit, or kept from
// an earlier frame).  place_variable keeps the row when the first bit is
// free; else the next line builds over it.
// (Inline, with the growing of the rows' text out of line: every variable
// line starts its row here.)
inline char* start_row_text(CheckerState& state, size_t size);
// Takes bits bit_index to bit_index + bit_length - 1 for the row text built
// at start_row_text.  Expects 0 <= bit_index and bit_index + bit_length <=
// map_size.
void place_variable(CheckerState& state, int32_t bit_index, int16_t bit_length);

// Row text of the variable that holds a taken bit.  The bits a variable
// took run unbroken from its first bit, and no other variable starts among
// them, so its row is at the nearest first bit at or below the bit.
std::string_view holder_row(const OccupancyMap& map, int32_t bit);
// The check file's line of that variable.
int64_t holder_line(const OccupancyMap& map, int32_t bit);

// Writes the gap line for pending_gap (the free-space line when
// free_space is set) and sets it to 0, when it is above 0 and the frame has
// a unit size; otherwise writes nothing and leaves it.  The gap is shown
// in frame elements when it is a whole number of them, else in bits.
void write_pending_gap(CheckerState& state, bool free_space);

// Writes the rows, gap lines and free-space line of the current frame and
// clears the map; writes nothing when no variable was handed over.
void write_frame_summary(CheckerState& state);

// Gives the rows' text room for `need` bytes, at least doubling it.
void grow_rows_text(OccupancyMap& map, size_t need);

inline char* start_row_text(CheckerState& state, size_t size) {
  OccupancyMap& map = state.occupancy;
  const size_t need = map.rows_used + size;
  if (map.rows_text.size() < need) grow_rows_text(map, need);
  map.row_size = static_cast<uint32_t>(size);
  return map.rows_text.data() + map.rows_used;
}

}  // namespace frame
