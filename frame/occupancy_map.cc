#include "frame/occupancy_map.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "frame/map_report.h"
#include "frame/sections.h"
#include "textrec/fast_paths.h"
#include "textrec/text_output.h"

namespace frame {

namespace {

// Names the variable that holds the taken bit, then the line that asked
// for it; a refusal at the first bit adds an empty line.
void write_conflict(CheckerState& state, int32_t taken_bit, bool at_first_bit) {
  report_conflict(state, holder_row(state.occupancy, taken_bit), holder_line(state.occupancy, taken_bit), taken_bit,
                  at_first_bit);
}

// Marks units[1] to units[count - 1] taken (-1) up to the first one that is
// not free; returns where it stopped (count when all were free).  Four
// units at a time while four are free.
int32_t take_later_bits(int16_t* units, int32_t count) {
  int32_t at = 1;
  constexpr uint64_t kTaken = ~uint64_t{0};
  for (; at + 4 <= count; at += 4) {
    uint64_t four;
    std::memcpy(&four, units + at, 8);
    if (four != 0) break;
    std::memcpy(units + at, &kTaken, 8);
  }
  if (at < count && at > count - 4 && count >= 5 && textrec::fast_path(textrec::kWordBlocks)) {
    // The last units less than four: the four that end the run, less those
    // already taken here (-1 again), in one test and one store when free.
    uint64_t four;
    std::memcpy(&four, units + count - 4, 8);
    if ((four & (kTaken << (16 * (at - (count - 4))))) == 0) {
      std::memcpy(units + count - 4, &kTaken, 8);
      return count;
    }
  }
  for (; at < count && units[at] == 0; ++at) units[at] = -1;
  return at;
}

// The longest gap line: the French message and a number text.
constexpr size_t kLongestGapLine = 10 + textrec::kLongestNumberText;

// Writes the gap line (the free-space line when free_space is set): the
// message of the run's language, then the number text of the gap.
// (Called in the gap's section.)
void write_gap_line(CheckerState& state, int32_t shown, bool free_space) {
  // The messages padded to one size, so that either is copied in one
  // move of a known length, and their sizes.
  static constexpr char kMessages[2][10] = {"; Libre =", "; Gap ="};
  static constexpr size_t kMessageSizes[2] = {9, 7};
  char line[kLongestGapLine];
  std::memcpy(line, kMessages[state.english], sizeof kMessages[0]);
  const char* end = textrec::put_number_text(line + kMessageSizes[state.english], shown);
  const std::string_view text(line, static_cast<size_t>(end - line));
  if (free_space) report_free_space(state, text);
  else report_gap(state, text);
}

// The gap of `gap` free bits as the summary shows it: in frame elements
// when it is a whole number of them, else in bits.
int32_t shown_gap(int32_t gap, int32_t unit_size) { return gap % unit_size != 0 ? gap : gap / unit_size; }

}  // namespace

void make_clear_map(OccupancyMap& map, int16_t map_size) {
  const size_t entries = static_cast<size_t>(map_size) + 1;
  map = OccupancyMap();
  map.units.assign(entries, 0);
  map.row_of.assign(entries, 0);
  map.first_bits.assign((entries + 63) / 64, 0);
}

void grow_rows_text(OccupancyMap& map, size_t need) { map.rows_text.resize(std::max(need, 2 * map.rows_text.size())); }

void place_variable(CheckerState& state, int32_t bit_index, int16_t bit_length) {
  OccupancyMap& map = state.occupancy;
  textrec::set_section(section::kRowText);
  if (map.last_start < bit_index) map.last_start = static_cast<int16_t>(bit_index);
  textrec::set_section(section::kPlaceFirstBit);
  const size_t first = static_cast<size_t>(bit_index);
  if (map.units[first] != 0) {
    textrec::set_section(section::kPlaceLaterBits);
    write_conflict(state, bit_index, true);
    return;
  }
  map.units[first] = bit_length;
  // The row text was built where the map keeps it.
  map.row_of[first] = static_cast<uint16_t>(map.rows.size());
  PlacedRow& placed = map.rows.emplace_back();
  placed.row_from = static_cast<uint32_t>(map.rows_used);
  placed.row_size = map.row_size;
  placed.first = bit_index;
  placed.taken = 1;
  placed.line = textrec::current_input_line();  // the check file's (run_checker makes it the current input)
  map.rows_used += map.row_size;
  map.first_bits[first / 64] |= uint64_t{1} << (first % 64);
  report_placed_variable(state, bit_index);
  textrec::set_section(section::kPlaceLaterBits);
  // The later bits are taken up to the first one already held, where the
  // conflict lines are written.
  const int32_t taken = take_later_bits(map.units.data() + first, bit_length);
  map.used_end = std::max(map.used_end, bit_index + taken);
  placed.taken = taken;
  if (taken < bit_length) write_conflict(state, bit_index + taken, false);
}

namespace {

const PlacedRow& holder(const OccupancyMap& map, int32_t bit) {
  size_t at = static_cast<size_t>(bit);
  while (at > 0 && map.units[at] < 0) --at;
  return map.rows[map.row_of[at]];
}

}  // namespace

std::string_view holder_row(const OccupancyMap& map, int32_t bit) {
  const PlacedRow& row = holder(map, bit);
  return std::string_view(map.rows_text.data() + row.row_from, row.row_size);
}

int64_t holder_line(const OccupancyMap& map, int32_t bit) { return holder(map, bit).line; }

void write_pending_gap(CheckerState& state, bool free_space) {
  OccupancyMap& map = state.occupancy;
  int32_t unit_size = state.current_frame.unit_size;
  textrec::SectionScope gap_section(section::kGap);
  if (map.pending_gap <= 0 || unit_size == 0) return;
  write_gap_line(state, shown_gap(map.pending_gap, unit_size), free_space);
  map.pending_gap = 0;
}

void write_frame_summary(CheckerState& state) {
  OccupancyMap& map = state.occupancy;
  textrec::set_section(section::kSummaryRows);
  report_summary_start(state);
  map.pending_gap = 0;
  // Bits 0 to last_start: every first bit writes the free bits before it
  // as a gap line, then its row.  (Without a unit size no gap line is
  // written and the free bits add up.)  The bits taken between one first
  // bit and the next are all of the first one's variable, and run unbroken
  // from it: so the free bits before a row are those after the bits the
  // row before it took.
  const size_t last = static_cast<size_t>(map.last_start + 1);
  size_t at = 0;  // one past the bits taken by the rows written so far
  for (size_t w = 0; w * 64 < last; ++w) {
    for (uint64_t firsts = map.first_bits[w]; firsts != 0; firsts &= firsts - 1) {
      const size_t first = w * 64 + static_cast<size_t>(std::countr_zero(firsts));
      if (first >= last) break;
      map.pending_gap += static_cast<int32_t>(first - at);
      write_pending_gap(state, false);
      const PlacedRow& row = map.rows[map.row_of[first]];
      report_row(state, std::string_view(map.rows_text.data() + row.row_from, row.row_size));
      at = first + static_cast<size_t>(row.taken);
    }
  }
  if (last > at) map.pending_gap += static_cast<int32_t>(last - at);
  if (map.last_start != -1) {
    write_pending_gap(state, false);
    const FrameSettings& frame = state.current_frame;
    map.pending_gap = textrec::round_to_int32((frame.length - 1) * frame.unit_size - map.last_start);
    write_pending_gap(state, true);
  }
  // Only the bits taken since the last clearing can be other than free:
  // those of the rows placed (a variable refused its first bit took none).
  // The row texts stay, to be built over.
  textrec::set_section(section::kSummaryClear);
  const size_t words = (static_cast<size_t>(map.used_end) + 63) / 64;
  std::fill(map.first_bits.begin(), map.first_bits.begin() + static_cast<std::ptrdiff_t>(words), uint64_t{0});
  for (const PlacedRow& row : map.rows)
    std::fill_n(map.units.begin() + row.first, row.taken, int16_t{0});
  map.used_end = 0;
  map.rows.clear();
  map.rows_used = 0;
  textrec::set_section(section::kSummaryEnd);
  map.last_start = -1;
}

}  // namespace frame
