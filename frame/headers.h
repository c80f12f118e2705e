// Equipment and frame sections of the check file.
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

}  // namespace frame
