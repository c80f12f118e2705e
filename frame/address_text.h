// An address in the current equipment's notation: upper-case hexadecimal
// ("HEX", "APRIL", or "FREE" on network 211), decimal padded with "0" to
// four characters for "984" equipment, or plain decimal.  Faults here carry
// the address text's own error line numbers; the caller's is put back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/checker_state.h"

namespace frame {

Text address_text(const CheckerState& state, int32_t address);
// The same after what `out` holds.
void append_address_text(Text& out, const CheckerState& state, int32_t address);
// The same written at `to` (room for kMaxAddressText bytes, checker_state.h); returns the
// end of the text.  Never raises.
char* put_address_text(char* to, const CheckerState& state, int32_t address);
// The two digits of each number 0 to 99.
inline constexpr char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The usual address, 0 to 99999 in decimal (padded to four for "984"),
// written from the right where its digits end, two at a time.
inline char* put_short_decimal(char* to, int32_t address, bool zero_pad) {
  const size_t size = address >= 10000 ? 5 : zero_pad ? 4 : address < 10 ? 1 : address < 100 ? 2 : address < 1000 ? 3 : 4;
  uint32_t v = static_cast<uint32_t>(address);
  size_t i = size;
  for (; i >= 2; v /= 100) {
    i -= 2;
    const char* pair = kDigitPairs + 2 * (v % 100);
    to[i] = pair[0];
    to[i + 1] = pair[1];
  }
  if (i == 1) to[0] = static_cast<char>('0' + v);
  return to + size;
}
// put_address_text with the usual address written inline.  (Nothing there
// can fail, so the address text's sections need not be set for it.)
inline char* put_usual_address_text(char* to, const CheckerState& state, int32_t address) {
  if (state.current_equipment.hex_addresses || address < 0 || address >= 100000)
    return put_address_text(to, state, address);
  return put_short_decimal(to, address, state.current_equipment.zero_pad);
}

}  // namespace frame
