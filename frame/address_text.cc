#include "frame/address_text.h"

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
  // (Only running out of memory can fail here.)
  textrec::SectionScope hex_part(section::kHexAddress);
  if (state.current_equipment.hex_addresses) {
    out += textrec::hex_text(address);
    return;
  }
  textrec::set_section(section::kDecimalAddress);
  char digits[12];
  const size_t size = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, address).ptr - digits);
  if (state.current_equipment.zero_pad && size < 4) out.append(4 - size, '0');
  out.append(digits, size);
}

}  // namespace frame
