// The labels of the page's grids and the escaping of the texts the page
// takes from the check file.
//
// A row's label is the address that a variable starting at the row's first
// bit would be given (a bit variable in bit frames, a text variable (by
// byte) in byte frames, a 16-bit value in word and 32-bit frames); outside
// any frame, the bit index.  A placed variable's label is its Variable
// column, a blank and its address, as the picture of the frame has it;
// escaped, when it needs it, before the grid is drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/address_text.h"
#include "frame/checker_state.h"
#include "frame/page/page_text.h"
#include "textrec/fast_paths.h"

namespace frame {

// How a grid writes its row labels.  With a whole start address and
// address offset (the usual case), the address of row r is base + step * r
// exactly, as the frame's reals would give it; otherwise it is worked out
// from the reals for each row.
struct RowLabels {
  const CheckerState* state = nullptr;
  bool loose = false;        // outside any frame
  bool linear = false;
  int64_t base = 0;
  int64_t step = 0;
  bool suffix = false;       // ".0" after the address
  // Linear, and every row's address from 0 to 99999 in decimal (padded
  // to four digits when pad4) or to FFFF in hexadecimal: the usual address
  // text, written here.
  bool small = false;
  bool hex = false;
  bool pad4 = false;
};

// The row labels of a grid of `rows` rows of `width` bits of the current
// frame (in_frame) or of lines outside any frame.
RowLabels row_labels(const CheckerState& state, bool in_frame, int32_t width, int32_t rows);

// Room a row label takes at most (an address and its suffix, or "bit N").
constexpr size_t kRowLabelRoom = 24;

// The label of the row starting at first_bit, when it is not small.
char* copy_row_label_otherwise(char* to, const RowLabels& r, int32_t row, int32_t first_bit);

// The label of the row starting at first_bit.
[[gnu::always_inline]] inline char* copy_row_label(char* to, const RowLabels& r, int32_t row, int32_t first_bit) {
  if (r.small && textrec::fast_path(textrec::kUsualPieces)) [[likely]] {
    const uint32_t address = static_cast<uint32_t>(r.base + r.step * row);
    to = r.hex ? put_short_hex(to, address) : copy_small_number(to, address, r.pad4);
    if (r.suffix) {
      to[0] = '.';
      to[1] = '0';
      to += 2;
    }
    return to;
  }
  if (r.loose) {
    std::memcpy(to, "bit ", 4);
    return copy_count(to + 4, first_bit);
  }
  return copy_row_label_otherwise(to, r, row, first_bit);
}

// The address the map gives a variable of `kind` whose first bit is `bit`
// of the current frame, in the frame's notation (a "?" where it is beyond
// the address text); never raises.
char* copy_address_at(char* to, const CheckerState& state, AddressKind kind, int64_t bit);
// The address of the last element of a row's kind that ends at end_bit
// (the last bit of the last byte, word or bit before it): where a range of
// rows ends in the map's notation.
char* copy_last_address(char* to, const CheckerState& state, int64_t end_bit);

// A placed variable's label as the page shows it: `size` bytes at `text`,
// of which name_size before the blank, and `characters` code points.  The
// text may be read in whole blocks of sixteen.
struct PieceLabel {
  const char* text = nullptr;
  int32_t size = 0;
  int32_t name_size = 0;
  int32_t characters = 0;
  int32_t escaped_at = -1;         // where an escaped label stands in the store, else -1
};

// The characters a piece of `columns` bits of column_px each shows: 6.67px
// a character of the grid's 11px monospace font (0.6em, a little more than
// the usual monospace fonts take), 10px of padding and border.
[[gnu::always_inline]] inline int64_t label_room(int32_t column_px, int32_t columns) {
  return (static_cast<int64_t>(columns) * column_px - 10) * 3 / 20;
}

// Whether a label of that many characters is shown whole in such a piece.
[[gnu::always_inline]] inline bool label_fits_in(int32_t column_px, int32_t characters, int32_t columns) {
  return characters <= label_room(column_px, columns);
}

// The label of a variable's first piece of `columns` bits: whole, its
// address in an s (apart from its name); where that is too wide, the name
// alone; where the name is too wide too, the end of the name after an
// ellipsis, as much as fits, since its end is what tells a variable from
// its neighbours (…PUMP2.RUN).  Writes at most the label's size and 10
// bytes, and may write 15 bytes of slack past them.
char* copy_shown_label(char* to, int32_t column_px, const PieceLabel& label, int32_t columns);

// The labels of the picture's runs, in their order, as the page shows them:
// the usual label needs no escaping and has one code point a byte, which
// one pass over all of them finds; any other is escaped into `escaped`.
// `scratch` is working room.
void shown_labels(const FramePicture& picture, std::vector<PieceLabel>& labels, PageText& escaped,
                  std::string& scratch);

}  // namespace frame
