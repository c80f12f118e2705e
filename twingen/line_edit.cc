/*
 * Provides a checked byte edit, a comma search and a saturating counter.
 */
#include "twingen/line_edit.h"

#include <limits>

namespace twingen {

void overwrite_byte(textrec::Text& line, int position, char byte) {
  // The check must precede the cast: position 0 would otherwise wrap round to a huge index.
  if (position < 1 || position > textrec::text_length(line)) textrec::raise_fault(5);
  line[static_cast<size_t>(position) - 1] = byte;
}

int nth_comma(const textrec::Text& line, int after, int n) {
  return textrec::nth_separator(line, ',', after, n);
}

void count_up(int16_t& counter) {
  if (counter < std::numeric_limits<int16_t>::max()) ++counter;
}

}  // namespace twingen
