// Equipment and frame sections of the check file, and the address text.
//
// The equipment section chooses the address notation, offset, family and
// the fault texts of the run's language; the frame section chooses the
// frame's unit size, word-bit mode and label prefix.  Both write their
// header lines to the map file.
#pragma once

#include <cstdint>

#include "frame/checker_state.h"

namespace frame {

// After "START_EQT": writes the previous frame's summary (except at the
// first equipment), reads name, number and type, sets current_equipment,
// clears the frame's unit_size and writes the equipment line.
void read_equipment_header(CheckerState& state);

// After "START_FRAME": writes the previous frame's summary, reads the frame
// line, seven items and two ignored lines, sets current_frame and writes
// the frame title line and the column header line.
void read_frame_header(CheckerState& state);

// The same two sections after their summary: what a caller that writes
// the summary itself (or has it written) runs next.
void read_equipment_settings(CheckerState& state);
void read_frame_settings(CheckerState& state);

// read_frame_settings in its parts, for a caller that reads the file on
// one thread and works out the rest on another.  The faults are the same
// and, run in this order, so are their sections; the only change of order
// is that the two ignored lines may be read before the start is written
// (their fault then comes after the start's faults and lines).
//   read_frame_fields: the frame line and the seven items, as read
//     (sections 100 and 112); sets the unit size, clears word-bit mode.
//   skip_frame_lines: the two ignored lines (section 120).
//   derive_frame_settings: the upper-cased key, the title, the data type,
//     word-bit mode and label prefix (sections 110 to 114), for equipment
//     of the given address family (that of the equipment at the frame).
//   write_frame_start: the start address, the title line and the column
//     header line (sections 115 and 118).
void read_frame_fields(CheckerState& state);
void skip_frame_lines(CheckerState& state);
void derive_frame_settings(CheckerState& state, int16_t address_family);
void write_frame_start(CheckerState& state);

// An address in the current equipment's notation: upper-case hexadecimal,
// or decimal padded with "0" to four characters for "984" equipment, or
// plain decimal.
Text address_text(const CheckerState& state, int32_t address);
// The same after what `out` holds.
void append_address_text(Text& out, const CheckerState& state, int32_t address);

}  // namespace frame
