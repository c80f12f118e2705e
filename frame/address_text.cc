#include "frame/address_text.h"

#include <algorithm>
#include <charconv>

#include "frame/sections.h"
#include "textrec/text_output.h"

namespace frame {

Text address_text(const CheckerState& state, int32_t address) {
  Text text;
  append_address_text(text, state, address);
  return text;
}

void append_address_text(Text& out, const CheckerState& state, int32_t address) {
  // (Only running out of memory can fail here.)  The text is made in a
  // small buffer and added at once.
  char text[kMaxAddressText];
  const char* end = put_address_text(text, state, address);
  out.append(text, static_cast<size_t>(end - text));
}

char* put_address_text(char* to, const CheckerState& state, int32_t address) {
  textrec::SectionScope hex_part(section::kHexAddress);
  if (state.current_equipment.hex_addresses) {
    // Upper-case hexadecimal of the unsigned 32-bit pattern, as hex_text.
    uint32_t v = static_cast<uint32_t>(address);
    if (v < 0x10000) return put_short_hex(to, v);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char reversed[8];
    int n = 0;
    do {
      reversed[n++] = kDigits[v & 15];
      v >>= 4;
    } while (v != 0);
    while (n > 0) *to++ = reversed[--n];
    return to;
  }
  textrec::set_section(section::kDecimalAddress);
  const bool zero_pad = state.current_equipment.zero_pad;
  if (address >= 0 && address < 100000) return put_short_decimal(to, address, zero_pad);
  char digits[kMaxAddressText];
  const size_t size = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, address).ptr - digits);
  if (zero_pad && size < 4) to = std::fill_n(to, 4 - size, '0');
  return std::copy_n(digits, size, to);
}

}  // namespace frame
