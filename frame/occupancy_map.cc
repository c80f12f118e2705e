#include "frame/occupancy_map.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frame/map_report.h"
#include "frame/sections.h"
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
// not free; returns where it stopped (count when all were free).  Eight
// units at a time: each block's free units before the first held one are
// set in the same step that finds it; the last eight overlap those before.
int32_t take_later_bits(int16_t* units, int32_t count) {
#if defined(__SSE2__)
  if (count >= 9) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lanes = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    // The block of eight from `from`, as loaded in v, whose first `known`
    // units are taken already: takes its free units up to the first held
    // one; returns where that one stands, or -1 when the block was all free.
    const auto take_block = [&](int32_t from, __m128i v, int known) __attribute__((always_inline)) {
      __m128i* at = reinterpret_cast<__m128i*>(units + from);
      const unsigned free_marks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(v, zero)));
      const unsigned held = (~free_marks & 0xFFFFu) >> (2 * known) << (2 * known);
      const int free_units = held == 0 ? 8 : std::countr_zero(held) / 2;
      const __m128i take = _mm_cmplt_epi16(lanes, _mm_set1_epi16(static_cast<int16_t>(free_units)));
      _mm_storeu_si128(at, _mm_or_si128(v, take));
      return held == 0 ? -1 : from + free_units;
    };
    // The last eight are loaded before the blocks before them are stored,
    // so that the load does not wait on a store it partly overlaps.  (The
    // units it shares with them were free, as they must have been for the
    // last block to be reached, and are taken by it again.)
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + count - 8));
    int32_t at = 1;
    for (; at + 8 <= count; at += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
      if (const int32_t end = take_block(at, v, 0); end >= 0) return end;
    }
    if (at == count) return at;
    const int32_t end = take_block(count - 8, last, at - (count - 8));
    return end >= 0 ? end : count;
  }
#endif
  int32_t at = 1;
  for (; at < count && units[at] == 0; ++at) units[at] = -1;
  return at;
}

// Frees the `taken` bits a variable took, from its first one: a conflict
// may have stopped it short of its length.  Eight units at a time, the
// last eight overlapping those before; up to 32 units (the longest value
// variables) by two or four fixed stores, which the compiler does not turn
// into a call.
void clear_units(int16_t* units, int32_t taken) {
#if defined(__SSE2__)
  if (taken >= 8) {
    const __m128i zero = _mm_setzero_si128();
    const auto clear_eight = [&](int32_t at) __attribute__((always_inline)) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(units + at), zero);
    };
    if (taken <= 32) {
      clear_eight(0);
      clear_eight(taken - 8);
      if (taken > 16) {
        clear_eight(8);
        clear_eight(taken - 16);
      }
      return;
    }
    for (int32_t at = 0; at + 8 < taken; at += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(units + at), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(units + taken - 8), zero);
    return;
  }
#endif
  for (int32_t at = 0; at < taken; ++at) units[at] = 0;
}

// The longest gap line, with its CR LF: the French message and a
// negative 32-bit number.
constexpr size_t kLongestGapLine = 24;

// The gap line at `to`: the message, then the number text of the gap (its
// sign position, blank or "-", then the digits).  The free-space line is
// made the same way.  Returns its end.
char* put_gap_line(char* to, bool english, int32_t shown) {
  // The message of the run's language and its blank, sixteen bytes copied
  // at once (the room is kLongestGapLine).
  static constexpr char kEnglish[16] = "; Gap = ", kFrench[16] = "; Libre = ";
  std::memcpy(to, english ? kEnglish : kFrench, 16);
  char* end = to + (english ? 7 : 9);
  if (shown >= 0) *end++ = ' ';
  return std::to_chars(end, to + kLongestGapLine, shown).ptr;
}

// Writes the gap line (the free-space line when free_space is set).
// (Called in the gap's section.)
void write_gap_line(CheckerState& state, int32_t shown, bool free_space) {
  char line[kLongestGapLine];
  const std::string_view text(line, static_cast<size_t>(put_gap_line(line, state.english, shown) - line));
  if (free_space) report_free_space(state, text);
  else report_gap(state, text);
}

// The gap of `gap` free bits as the summary shows it: in frame elements
// when it is a whole number of them, else in bits.
int32_t shown_gap(int32_t gap, int32_t unit_size) { return gap % unit_size != 0 ? gap : gap / unit_size; }

// Whether the rows placed so far stand, with their gap lines, as the
// summary writes them for this unit size: they came in the order of their
// bits, and their gap lines were made for the same unit size.  (The
// summary may come after an equipment section has cleared the unit size:
// the rows are then written one by one.)
bool rows_as_built(const OccupancyMap& map, int32_t unit_size) {
  return map.rows_in_order && (map.rows.empty() || unit_size == map.gap_unit_size);
}

// Whether a variable placed at first_bit keeps them so: it also comes
// after the bits of the rows before it.
bool comes_in_order(const OccupancyMap& map, int32_t first_bit, int32_t unit_size) {
  return rows_as_built(map, unit_size) && first_bit >= map.ordered_end;
}

}  // namespace

void make_clear_map(OccupancyMap& map, int16_t map_size) {
  const size_t entries = static_cast<size_t>(map_size) + 1;
  map = OccupancyMap();
  map.units.assign(entries, 0);
  map.row_of.assign(entries, 0);
  map.first_bits.assign((entries + 63) / 64, 0);
}

char* start_row_text(CheckerState& state, int32_t first_bit, size_t size) {
  OccupancyMap& map = state.occupancy;
  const size_t need = map.rows_used + kLongestGapLine + size + 2;
  if (map.rows_text.size() < need) map.rows_text.resize(std::max(need, 2 * map.rows_text.size()));
  char* const at = map.rows_text.data() + map.rows_used;
  char* row = at;
  const int32_t unit_size = state.current_frame.unit_size;
  if (comes_in_order(map, first_bit, unit_size) && unit_size != 0) {
    const int32_t gap = map.ordered_gap + (first_bit - map.ordered_end);
    if (gap > 0) {
      row = put_gap_line(at, state.english, shown_gap(gap, unit_size));
      *row++ = '\r';
      *row++ = '\n';
    }
  }
  map.gap_size = static_cast<uint32_t>(row - at);
  map.row_size = static_cast<uint32_t>(size);
  return row;
}

void place_variable(CheckerState& state, int32_t bit_index, int16_t bit_length) {
  OccupancyMap& map = state.occupancy;
  textrec::set_section(section::kRowText);
  if (map.last_start < bit_index) map.last_start = static_cast<int16_t>(bit_index);
  textrec::set_section(section::kPlaceFirstBit);
  size_t first = static_cast<size_t>(bit_index);
  if (map.units[first] != 0) {
    textrec::set_section(section::kPlaceLaterBits);
    write_conflict(state, bit_index, true);
    return;
  }
  map.units[first] = bit_length;
  const int32_t unit_size = state.current_frame.unit_size;
  const bool in_order = comes_in_order(map, bit_index, unit_size);
  // The row text was built where the map keeps it.
  const size_t row = map.rows.size();
  PlacedRow& placed = map.rows.emplace_back();
  placed.gap_from = static_cast<uint32_t>(map.rows_used);
  placed.row_from = placed.gap_from + map.gap_size;
  placed.row_size = map.row_size;
  placed.first = bit_index;
  placed.taken = 1;
  placed.line = textrec::current_input_line();  // the check file's (run_checker makes it the current input)
  char* const row_end = map.rows_text.data() + placed.row_from + placed.row_size;
  row_end[0] = '\r';
  row_end[1] = '\n';
  map.rows_used = placed.row_from + placed.row_size + 2;
  map.row_of[first] = static_cast<uint16_t>(row);
  map.used_end = std::max(map.used_end, bit_index + 1);
  report_placed_variable(state, bit_index);
  textrec::set_section(section::kPlaceLaterBits);
  // The later bits are taken up to the first one already held, where the
  // conflict lines are written.
  const int32_t taken = take_later_bits(map.units.data() + first, bit_length);
  map.used_end = std::max(map.used_end, bit_index + taken);
  map.rows.back().taken = taken;
  map.first_bits[first / 64] |= uint64_t{1} << (first % 64);
  // In order, the free bits before the row were written as its gap line
  // or are carried to the next one (the frame has no unit size).
  if (in_order) {
    map.ordered_gap = unit_size != 0 ? 0 : map.ordered_gap + (bit_index - map.ordered_end);
    map.ordered_end = bit_index + taken;
    map.gap_unit_size = unit_size;
  } else {
    map.rows_in_order = false;
  }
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
  int32_t gap = 0;
  const size_t last = static_cast<size_t>(map.last_start + 1);
  size_t at = 0;  // one past the bits taken by the rows written so far
  if (rows_as_built(map, state.current_frame.unit_size)) {
    // The rows and their gap lines were made in this order as they came.
    if (!map.rows.empty()) report_rows_as_built(state, map.rows_text, map.rows);
    gap = map.ordered_gap;
    at = static_cast<size_t>(map.ordered_end);
  } else {
    for (size_t w = 0; w * 64 < last; ++w) {
      for (uint64_t firsts = map.first_bits[w]; firsts != 0; firsts &= firsts - 1) {
        const size_t first = w * 64 + static_cast<size_t>(std::countr_zero(firsts));
        if (first >= last) break;
        map.pending_gap = gap + static_cast<int32_t>(first - at);
        write_pending_gap(state, false);
        gap = map.pending_gap;
        const PlacedRow& row = map.rows[map.row_of[first]];
        report_row(state, std::string_view(map.rows_text.data() + row.row_from, row.row_size));
        at = first + static_cast<size_t>(row.taken);
      }
    }
  }
  if (last > at) gap += static_cast<int32_t>(last - at);
  map.pending_gap = gap;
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
  for (const PlacedRow& row : map.rows) clear_units(map.units.data() + row.first, row.taken);
  map.used_end = 0;
  map.rows.clear();
  map.rows_used = 0;
  map.rows_in_order = true;
  map.ordered_end = 0;
  map.ordered_gap = 0;
  textrec::set_section(section::kSummaryEnd);
  map.last_start = -1;
}

}  // namespace frame
