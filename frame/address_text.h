// An address in the current equipment's notation: upper-case hexadecimal
// ("HEX", "APRIL", or "FREE" on network 211), decimal padded with "0" to
// four characters for "984" equipment, or plain decimal.  Faults here carry
// the address text's own error line numbers; the caller's is put back.
#pragma once

#include <cstdint>

#include "frame/checker_state.h"

namespace frame {

Text address_text(const CheckerState& state, int32_t address);
// The same after what `out` holds.
void append_address_text(Text& out, const CheckerState& state, int32_t address);
// The same written at `to` (room for kMaxAddressText bytes, checker_state.h); returns the
// end of the text.  Never raises.
char* put_address_text(char* to, const CheckerState& state, int32_t address);

}  // namespace frame
