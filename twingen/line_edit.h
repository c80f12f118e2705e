// Small editing steps on record lines that the toolkit has no call for.
//
// Positions are 1-based.  A position outside the line is error 5, raised
// with the section that is current at the call.
#pragma once

#include <cstdint>

#include "textrec/text_input.h"

namespace twingen {

// Replaces the single byte at `position` in place; the line keeps its length.
void overwrite_byte(textrec::Text& line, int position, char byte);

// Position of the n-th comma after `after`, by chained searches (a miss
// restarts the chain at position 1, exactly as nth_separator does).
int nth_comma(const textrec::Text& line, int after, int n);

// Adds 1 to a 16-bit counter that stops at 32767.  The generator's counters
// only tell whether something happened at all, so a large project must not
// end with an overflow because it has more than 32767 such records.
void count_up(int16_t& counter);

}  // namespace twingen
