#include "frame/address_text.h"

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
  textrec::SectionScope hex_part(section::kHexAddress);
  if (!state.current_equipment.hex_addresses) textrec::set_section(section::kDecimalAddress);
  char text[kMaxAddressText];
  const char* end = put_address_text(text, state, address);
  out.append(text, static_cast<size_t>(end - text));
}

}  // namespace frame
