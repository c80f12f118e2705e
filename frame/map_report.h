// The checker's one way out: every line of the frame map "QX_Map.csv"
// leaves through these functions, one per kind of line, and the page of
// the map (frame --html) is fed from here alone, with the very texts the
// map's lines are printed from.  The handlers build texts and decide; they
// print nothing themselves.
//
// Each function writes in the section that is current when it is called,
// so a fault of writing names the handler's step.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "frame/checker_state.h"
#include "textrec/fault.h"

namespace frame {

// Every output of the run, for the guard that runs before any is opened:
// "QX_Map.csv", and the page when one is asked for.
std::vector<Text> report_outputs(const CheckerState& state);
// Once the stream of findings has begun: when a page is asked for, lists
// on it every finding recorded from then on.
void listen_to_findings(CheckerState& state);
// Once the map file is open: opens the page when one is asked for.
void begin_map_report(CheckerState& state);
// After the last frame's summary: ends and closes the page.
void end_map_report(CheckerState& state);
// After a fault: ends the page with `words`, the fault's plain words.
// Never raises.
void end_map_report_after_fault(CheckerState& state, const Text& words);

// "** " and the equipment text.
void report_equipment_line(CheckerState& state, std::string_view equipment_text);
// ";*", blanks to the next print zone and the title; then the column
// header.  start_text is the frame's start address as the title shows it.
void report_frame_title(CheckerState& state, const Text& title, std::string_view column_header,
                        const Text& start_text);
// The kinds of fault line; each is also a finding (textrec/findings.h) at
// level error, with the check file's line, the frame and the values that
// make it a fault.
enum class FaultLine { unknown_key, out_of_range, zero_length, too_long, unknown_type, type_too_long };

// A fault of a variable line on one line: the items, then the line.
void report_fault_line(CheckerState& state, FaultLine kind, std::initializer_list<std::string_view> items);
// A fault of a variable line on three lines: the message and the length
// item; "Variable =" and the line; an empty line.
void report_long_fault(CheckerState& state, std::string_view message, std::string_view length_item);
// A variable took its first bit (nothing on the map; the page labels it).
// (Inline: the usual run only counts it.)
inline void report_placed_variable(CheckerState& state, int32_t first_bit);
// The page's part of it, when there is a page.
void show_placed_on_page(CheckerState& state, int32_t first_bit);
// Whether the page is to be fed.
inline bool page_open(const CheckerState& state) { return state.page != nullptr; }
// A bit the variable of the current line wanted is held by the variable
// of holder_row (line holder_line of the check file): the conflict message
// and holder_row; "Variable =" and the line; and, when the first bit was
// refused, an empty line.  A finding of kind conflict at level error: two
// variables would read the same bit.
void report_conflict(CheckerState& state, std::string_view holder_row, int64_t holder_line, int32_t taken_bit,
                     bool at_first_bit);
// The frame summary is about to write the frame's rows.
void report_summary_start(CheckerState& state);
// A row of the summary, a gap line before it, the free-space line.
void report_row(CheckerState& state, std::string_view row_text);
void report_gap(CheckerState& state, std::string_view gap_line);
void report_free_space(CheckerState& state, std::string_view free_space_line);
// The verdict of a run that ended normally, from the findings of the
// calls above: "24 conflicts and 2 fault lines among 1,204 variables in 38
// frames (QX_Map.csv)"; empty when there was no conflict and no fault line.
Text run_verdict(const CheckerState& state);
// The error report's step: "Internal Error Number ", the error number and
// the error line number in print zones.  Error 52 when the map is not open.
void report_internal_error(const textrec::Fault& fault);

inline void report_placed_variable(CheckerState& state, int32_t first_bit) {
  ++state.counts.placed;
  if (page_open(state)) show_placed_on_page(state, first_bit);
}

}  // namespace frame
