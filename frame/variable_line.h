// Variable lines: every check file line that is not a section word.
//
// process_variable_line finds the current frame key in the line, cuts the
// type designator, offset, bit and length that follow it, checks the bit
// index, the length and the type, forms the address column and the row
// text, and hands the variable to place_variable.  Faults are written to
// the map file at once; a line with a fault is not placed, except one with
// an unknown type designator, which is placed with an empty address column.
// A line that lacks a comma the cutting needs raises error 5.
#pragma once

#include "frame/checker_state.h"

namespace frame {

// Handles state.line_text / state.line_upper as one variable line.
void process_variable_line(CheckerState& state);

}  // namespace frame
