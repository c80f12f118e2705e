#include "frame/page/page_grid.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "frame/page/page_labels.h"
#include "frame/page/page_style.h"
#include "frame/page/page_text.h"
#include "frame/page/page_words.h"

namespace frame {

namespace {

// (The copies of page_text.h beside the copy of a grid word below.)
using frame::copy;

int32_t bits_per_row(int16_t unit_size) { return unit_size == 8 ? 8 : unit_size == 32 ? 32 : 16; }

// --- the grid ----------------------------------------------------------
//
// A grid is built in place in PageState::grid and written, with the lines
// after it, as one record.
// Each variable and each run of free bits first makes room for the most it
// can write, then writes without further checks.  The grid is drawn from
// the list of its variables: between two of them, and after the last,
// stand free bits, whose whole rows of one kind become bands.

enum Cell : int8_t { gap = 0, space = 1, out = 2 };

// The start of a free piece of each kind.
const char* const kFreeTags[] = {"<i", "<i class=s", "<i class=o"};

// A word of the page that a grid uses, kept in a fixed room so that it is
// copied whole in one move (the slack takes the rest); a longer word is
// copied from its text.
constexpr size_t kWordRoom = 32;
struct Word {
  char bytes[kWordRoom] = {};
  size_t size = 0;
  std::string_view text;
};

Word grid_word(std::string_view text) {
  Word word;
  word.size = text.size();
  word.text = text;
  std::memcpy(word.bytes, text.data(), std::min(text.size(), kWordRoom));
  return word;
}

[[gnu::always_inline]] inline char* copy(char* to, const Word& word) {
  if (word.size > kWordRoom) [[unlikely]] return copy(to, word.text);
  std::memcpy(to, word.bytes, kWordRoom);
  return to + word.size;
}

// The page's words that a grid uses.
struct GridWords {
  Word free_titles[3];   // free, free space, past the frame's length
  Word bit, bits, to, asked_1, asked_2, clash_words;
  // The usual openings: a block's of a whole row up to its first bit
  // number, and a whole row of free bits' of each kind.
  std::string block_text, free_row_texts[3];
  Word block, free_rows[3];
  // A grid's head for 8, 16 and 32 bits a row (by width / 16), and for a
  // bit frame's wide columns (3): up to its height in lines, and after it.
  std::string head_starts[4], head_ends[4];
  explicit GridWords(const Words& w)
      : free_titles{grid_word(w.free_words), grid_word(w.space_words), grid_word(w.out_words)},
        bit(grid_word(w.bit)), bits(grid_word(w.bits)), to(grid_word(w.to)), asked_1(grid_word(w.asked_1)),
        asked_2(grid_word(w.asked_2)), clash_words(grid_word(w.clash_words)) {
    block_text = std::string("<b title=\"") + w.bits;
    block = grid_word(block_text);
    const char* const titles[] = {w.free_words, w.space_words, w.out_words};
    for (int kind = 0; kind < 3; ++kind) {
      free_row_texts[kind] = std::string(kFreeTags[kind]) + " title=\"" + titles[kind] + w.bits;
      free_rows[kind] = grid_word(free_row_texts[kind]);
    }
    for (const int width : {8, 16, 32}) {
      std::string& start = head_starts[width / 16];
      std::string& end = head_ends[width / 16];
      start = "<div class=\"grid w";
      start += std::to_string(width);
      start += "\" style=--h:";
      end = std::string("><u>") + w.head + "</u><s>";
      for (int j = 0; j < width; ++j) {
        if (j != 0) end += '\t';
        end += std::to_string(j);
      }
      end += "</s>";
    }
    head_starts[3] = "<div class=\"grid w16 t\" style=--h:";
    head_ends[3] = head_ends[1];
  }
  // Room the words of one piece take at most.
  size_t piece_room() const {
    size_t n = block.size + to.size + asked_1.size + asked_2.size;
    for (const Word& title : free_rows) n = std::max(n, title.size + bit.size + to.size);
    return n;
  }
};

[[gnu::always_inline]] inline char* copy_bit_range(char* to, const GridWords& w, int32_t from, int32_t count) {
  to = copy(to, count == 1 ? w.bit : w.bits);
  to = copy_count(to, from);
  if (count == 1) return to;
  to = copy(to, w.to);
  return copy_count(to, from + count - 1);
}

// What drawing a grid carries from one piece to the next.
struct GridScan {
  int32_t width = 16;        // bits a row
  int32_t column_px = 22;    // the width of a bit's column
  int64_t picture = 0;       // the picture's number, for its anchors
  int32_t shift = 4;         // width is 1 << shift (bits are never negative)
  bool in_frame = false;     // false: lines outside any frame, which have no length
  int32_t highest = -1;      // highest taken bit
  int32_t frame_bits = 0;    // bits within the frame's length
  int32_t colour = -1;       // of the variable being drawn: its place in the grid
  bool clashes = false;      // some bits are red
  const uint8_t* clash_bits = nullptr;   // the picture's clashes
  RowLabels rows;
  int32_t bands = 0;         // bands drawn so far, and the rows they hold
  int32_t band_rows = 0;
  size_t free_room = 0;      // room a run of free bits takes at most
  size_t piece_room = 0;     // room a piece of a variable takes at most, less its label
  // Free bits below this one are all gaps: between the variables of a
  // frame, before its length ends.
  int32_t gaps_end = 0;
};

// The kind of a free bit.  Free bits of a frame past its length are out,
// whatever follows them.  Along the grid the kind only grows (gap, space,
// out), and it changes only at highest + 1 and frame_bits.
[[gnu::always_inline]] inline Cell free_kind(const GridScan& g, int32_t bit) {
  if (g.in_frame && bit >= g.frame_bits) return Cell::out;
  if (bit <= g.highest) return Cell::gap;
  if (bit < g.frame_bits) return Cell::space;
  return Cell::out;
}

// The first bit from `from` up to `limit` where the free kind is not that
// of `from`, or limit.
[[gnu::always_inline]] inline int32_t free_kind_end(const GridScan& g, int32_t from, int32_t limit) {
  const Cell kind = free_kind(g, from);
  for (const int32_t change : {g.highest + 1, g.frame_bits})
    if (change > from && change < limit && free_kind(g, change) != kind) limit = change;
  return limit;
}

// The anchor of a bit of the picture that a second variable wanted:
// "p", the picture's number, "b" and the bit.
char* copy_bit_anchor(char* to, const GridScan& g, int32_t bit) {
  *to++ = 'p';
  to = std::to_chars(to, to + 24, g.picture).ptr;
  *to++ = 'b';
  return copy_count(to, bit);
}

[[gnu::always_inline]] inline char* copy_row_label_element(char* to, const GridScan& g, int32_t row) {
  std::memcpy(to, "<u>", 3);
  to = copy_row_label(to + 3, g.rows, row, row * g.width);
  std::memcpy(to, "</u>", 4);
  return to + 4;
}

// Room a row label element takes at most.
constexpr size_t kRowRoom = 8 + kRowLabelRoom;

// Free bits from `from`, `bits` of them in one row, of one kind.
[[gnu::always_inline]] inline char* copy_free_piece(char* to, const GridWords& w, const GridScan& g, Cell kind,
                                                   int32_t from, int32_t bits) {
  if (bits == g.width) {
    to = copy(to, w.free_rows[kind]);
    to = copy_count(to, from);
    to = copy(to, w.to);
    to = copy_count(to, from + bits - 1);
    std::memcpy(to, "\"></i>", 6);
    return to + 6;
  }
  if (kind == Cell::gap) {
    std::memcpy(to, "<i class=n", 10);
    to = copy_count(to + 10, bits);
  } else {
    std::memcpy(to, "<i class=\"", 10);
    to[10] = kind == Cell::space ? 's' : 'o';
    to[11] = ' ';
    to[12] = 'n';
    to = copy_count(to + 13, bits);
    *to++ = '"';
  }
  std::memcpy(to, " title=\"", 8);
  to = copy(to + 8, w.free_titles[kind]);
  to = copy_bit_range(to, w, from, bits);
  std::memcpy(to, "\"></i>", 6);
  return to + 6;
}

// Room a free piece takes at most besides its words.
constexpr size_t kFreePieceRoom = 48 + 3 * kNumberRoom;

// Free bits from `from` to `end` within one row, a piece per kind.
[[gnu::always_inline]] inline char* copy_free_pieces(char* to, const GridWords& w, const GridScan& g, int32_t from,
                                                    int32_t end) {
  while (from < end) {
    const int32_t kind_end = free_kind_end(g, from, end);
    to = copy_free_piece(to, w, g, free_kind(g, from), from, kind_end - from);
    from = kind_end;
  }
  return to;
}

// Whole free rows first_row to last_row of one kind, drawn as one band
// labelled with its exact range: the addresses of its first and last
// elements, in the frame's notation.
[[gnu::always_inline]] inline char* copy_band(char* to, GridScan& g, Cell kind, int32_t first_row, int32_t last_row) {
  ++g.bands;
  g.band_rows += last_row - first_row + 1;
  if (kind == Cell::gap) {
    std::memcpy(to, "<a>", 3);
    to += 3;
  } else {
    std::memcpy(to, "<a class=s>", 11);
    if (kind == Cell::out) to[9] = 'o';
    to += 11;
  }
  if (g.rows.loose) {
    std::memcpy(to, "bit ", 4);
    to = copy_count(to + 4, first_row * g.width);
  } else {
    to = copy_row_label(to, g.rows, first_row, first_row * g.width);
  }
  // Up to the band's last element: its last bit, byte or word.
  to = copy(to, "\u2013");
  const int32_t end_bit = (last_row + 1) * g.width;
  if (g.rows.loose) to = copy_count(to, end_bit - 1);
  else to = copy_last_address(to, *g.rows.state, end_bit);
  std::memcpy(to, "</a>", 4);
  return to + 4;
}

// Room a band takes at most.
constexpr size_t kBandRoom = 40 + 2 * kRowLabelRoom;

// The free bits from `from` to `end`.  A row they begin gets its label;
// their whole rows of one kind, two or more, are one band; the rest are
// pieces, one per row and kind.
[[gnu::always_inline]] inline void add_free_bits(PageText& out, const GridWords& w, GridScan& g, int32_t from,
                                                int32_t end) {
  if (from >= end) return;
  const int32_t width = g.width;
  const int32_t shift = g.shift;
  char* to = room(out, g.free_room);
  if (end <= g.gaps_end) [[likely]] {
    // The usual run, between two variables: all gaps.  The rest of a row,
    // whole rows (a band when there are two or more), the start of a row.
    const int32_t whole_from = ((from + width - 1) >> shift) << shift;
    const int32_t whole_end = end - (end & (width - 1));
    if (whole_from > whole_end) {   // within one row
      done(out, copy_free_piece(to, w, g, Cell::gap, from, end - from));
      return;
    }
    if (from != whole_from) to = copy_free_piece(to, w, g, Cell::gap, from, whole_from - from);
    const int32_t rows = (whole_end - whole_from) >> shift;
    if (rows >= 2) {
      to = copy_band(to, g, Cell::gap, whole_from >> shift, (whole_end >> shift) - 1);
    } else if (rows == 1) {
      to = copy_row_label_element(to, g, whole_from >> shift);
      to = copy_free_piece(to, w, g, Cell::gap, whole_from, width);
    }
    if (whole_end != end) {
      to = copy_row_label_element(to, g, whole_end >> shift);
      to = copy_free_piece(to, w, g, Cell::gap, whole_end, end - whole_end);
    }
    done(out, to);
    return;
  }
  if ((from & (width - 1)) != 0) {
    const int32_t row_end = std::min(end, from - (from & (width - 1)) + width);
    to = copy_free_pieces(to, w, g, from, row_end);
    from = row_end;
  }
  const int32_t whole_end = end - (end & (width - 1));
  while (from < whole_end) {
    const int32_t row = from >> shift;
    const int32_t kind_end = free_kind_end(g, from, whole_end);
    const int32_t rows = (kind_end - from) >> shift;
    if (rows >= 2) {
      to = copy_band(to, g, free_kind(g, from), row, row + rows - 1);
      from += rows * width;
    } else {
      // One row of one kind, or one in which the kind changes.
      to = copy_row_label_element(to, g, row);
      to = copy_free_pieces(to, w, g, from, from + width);
      from += width;
    }
  }
  if (from < end) {
    to = copy_row_label_element(to, g, from >> shift);
    to = copy_free_pieces(to, w, g, from, end);
  }
  done(out, to);
}

[[gnu::always_inline]] inline bool label_fits(const GridScan& g, int32_t characters, int32_t columns) {
  return label_fits_in(g.column_px, characters, columns);
}

// One piece of the variable held from `owner` to `owner_end`: `columns`
// bits from `from` in one row, or `rows` whole rows from `from`.  Its label
// is the variable's Variable column and address, its tooltip these (when
// the label is cut short) and its bits; the bits of it that a second
// variable wanted are marked red behind the label.  The variable's first
// piece is a b, coloured by its place among the grid's b elements; a piece
// that goes on from the row before is an em that names its colour.
[[gnu::noinline]] char* copy_block_piece_otherwise(char* to, const GridWords& w, const GridScan& g,
                                                  const PictureRun& run, const PieceLabel& label, int32_t from,
                                                  int32_t columns, int32_t rows) {
  const int32_t owner = run.first;
  const int32_t owner_end = run.first + run.taken;
  const int32_t end = from + columns * rows;
  const bool first_piece = from == owner;
  const char* const text = label.text;
  const size_t text_size = static_cast<size_t>(label.size);
  // Classes: cN k when it goes on from the row before, m when it goes on
  // in the next, nN and rN its span; one is written bare, several quoted.
  char classes[40] = {};
  char* c = classes;
  int count = 0;
  if (!first_piece) {
    c[0] = ' ';
    c[1] = 'c';
    c[2] = static_cast<char>('0' + g.colour % kColours);
    c[3] = ' ';
    c[4] = 'k';
    c += 5;
    count += 2;
  }
  if (end < owner_end) {
    c[0] = ' ';
    c[1] = 'm';
    c += 2;
    ++count;
  }
  if (columns != g.width) {
    c[0] = ' ';
    c[1] = 'n';
    c = copy_small_number(c + 2, static_cast<uint32_t>(columns));
    ++count;
  }
  if (rows > 1) {
    c[0] = ' ';
    c[1] = 'r';
    c = copy_small_number(c + 2, static_cast<uint32_t>(rows));
    ++count;
  }
  if (c == classes) {
    std::memcpy(to, "<b", 2);   // a first piece over one whole row
    to += 2;
  } else {
    const size_t size = static_cast<size_t>(c - classes) - 1;   // less the first blank
    const bool one = count == 1;
    if (first_piece) {
      std::memcpy(to, "<b class=", 9);
      to += 9;
    } else {
      std::memcpy(to, "<em class=", 10);
      to += 10;
    }
    if (!one) *to++ = '"';
    std::memcpy(to, classes + 1, 16);   // (at most " c0 k m n31 r32")
    to += size;
    if (!one) *to++ = '"';
  }
  std::memcpy(to, " title=\"", 8);
  to += 8;
  if (!first_piece || !label_fits(g, label.characters, columns)) {
    // The label with its blank as a line break, and a line break after it.
    char* const label_start = to;
    to = copy_blocks(to, text, text_size);
    label_start[label.name_size] = '\n';
    *to++ = '\n';
  }
  to = copy_bit_range(to, w, owner, owner_end - owner);
  const int32_t wanted = run.wanted;
  if (wanted != owner_end - owner) {
    to = copy(to, w.asked_1);
    to = copy_count(to, wanted);
    to = copy(to, w.asked_2);
  }
  to[0] = '"';
  to[1] = '>';
  to += 2;
  // The label once, in the first piece; the others are marked as its
  // continuation by the style sheet.
  if (first_piece) to = copy_shown_label(to, g.column_px, label, columns);
  if (g.clashes) {
    for (int32_t bit = from; bit < end; ++bit) {
      if (g.clash_bits[bit] == 0) continue;
      const int32_t row = (bit - from) / g.width;
      const int32_t column = (bit - from) % g.width;
      // Its place in the piece, in columns and rows (the style sheet
      // knows their size), and an anchor that the findings link to.
      to = copy(to, "<i class=x");
      if (row != 0) {
        to = copy(to, " style=\"--x:");
        to = copy_number(to, column);
        to = copy(to, ";--y:");
        to = copy_number(to, row);
        *to++ = '"';
      } else if (column != 0) {
        to = copy(to, " style=--x:");
        to = copy_number(to, column);
      }
      to = copy(to, " id=");
      to = copy_bit_anchor(to, g, bit);
      to = copy(to, " title=\"");
      to = copy(to, w.bit);
      to = copy_number(to, bit);
      to = copy(to, w.clash_words);
      to = copy(to, "\"></i>");
    }
  }
  if (first_piece) {
    std::memcpy(to, "</b>", 4);
    return to + 4;
  }
  std::memcpy(to, "</em>", 5);
  return to + 5;
}

// The same, the usual piece done here: a variable's one piece, over one
// whole row, its label shown whole, no red bit.
[[gnu::always_inline]] inline char* copy_block_piece(char* to, const GridWords& w, const GridScan& g,
                                                    const PictureRun& run, const PieceLabel& label, int32_t from,
                                                    int32_t columns, int32_t rows) {
  const int32_t owner = run.first;
  const int32_t owner_end = run.first + run.taken;
  if (textrec::fast_path(textrec::kUsualPieces) && from == owner && owner_end - owner == g.width &&
      columns == g.width && rows == 1 && !g.clashes && run.wanted == g.width &&
      label_fits(g, label.characters, columns)) [[likely]] {
    to = copy(to, w.block);
    to = copy_count(to, owner);
    to = copy(to, w.to);
    to = copy_count(to, owner_end - 1);
    to[0] = '"';
    to[1] = '>';
    const size_t name = static_cast<size_t>(label.name_size);
    to = copy_blocks(to + 2, label.text, name);
    std::memcpy(to, "<s>", 3);
    to = copy_blocks(to + 3, label.text + name, static_cast<size_t>(label.size) - name);
    std::memcpy(to, "</s></b>", 8);
    return to + 8;
  }
  return copy_block_piece_otherwise(to, w, g, run, label, from, columns, rows);
}

// Room a red bit takes at most besides its words.
constexpr size_t kClashRoom = 64 + 5 * kNumberRoom;

// The variable held from `owner` to `owner_end`: a piece per row it
// touches, or one piece over the whole rows it fills (the rows it covers
// then get their label alone).  A row it begins gets its label.
[[gnu::always_inline]] inline void add_variable(PageText& out, const GridWords& w, GridScan& g,
                                               const PictureRun& run, const PieceLabel& label) {
  const int32_t owner = run.first;
  const int32_t owner_end = run.first + run.taken;
  const int32_t width = g.width;
  const int32_t shift = g.shift;
  const int32_t bits = owner_end - owner;
  // Pieces: one per row it touches, or fewer; each with its label twice at
  // most.  Row labels: one per row.
  const size_t pieces = static_cast<size_t>((bits >> shift) + 2);
  size_t n = pieces * (g.piece_room + 2 * static_cast<size_t>(label.size));
  if (g.clashes) n += static_cast<size_t>(bits) * (kClashRoom + w.bit.size + w.clash_words.size);
  char* to = room(out, n);
  ++g.colour;
  for (int32_t bit = owner; bit < owner_end;) {
    const int32_t row_start = bit - (bit & (width - 1));
    const int32_t row_end = row_start + width;
    const int32_t row = row_start >> shift;
    if (bit == row_start) {
      to = copy_row_label_element(to, g, row);
      if (owner_end >= row_end + width) {
        const int32_t rows = std::min((owner_end - row_start) >> shift, kLargestSpan);
        to = copy_block_piece(to, w, g, run, label, bit, width, rows);
        for (int32_t covered = row + 1; covered < row + rows; ++covered) to = copy_row_label_element(to, g, covered);
        bit = row_start + rows * width;
        continue;
      }
    }
    const int32_t piece_end = std::min(owner_end, row_end);
    to = copy_block_piece(to, w, g, run, label, bit, piece_end - bit, 1);
    bit = piece_end;
  }
  done(out, to);
}

}  // namespace

int64_t build_grid(const CheckerState& state, const FramePicture& picture, int64_t picture_number, bool in_frame,
                   GridRoom& grid, std::string_view opening, size_t& grid_start) {
  const FrameSettings& fr = state.current_frame;
  static const GridWords kEnglishGrid(kEnglishWords), kFrenchGrid(kFrenchWords);
  const GridWords& w = state.english ? kEnglishGrid : kFrenchGrid;
  GridScan g;
  g.in_frame = in_frame;
  g.width = g.in_frame ? bits_per_row(fr.unit_size) : 16;
  g.shift = std::countr_zero(static_cast<uint32_t>(g.width));
  // Bit frames, whose variables are mostly one bit, have wide columns.
  const int head = g.in_frame && fr.unit_size == 1 ? 3 : g.width / 16;
  if (head == 3) g.column_px = kWideColumn;
  g.picture = picture_number;
  g.clash_bits = picture.clashes.data();
  g.clashes = !picture.clashed.empty();
  const std::vector<PictureRun>& runs = picture.runs;
  g.highest = runs.empty() ? -1 : runs.back().first + runs.back().taken - 1;
  shown_labels(picture, grid.labels, grid.escaped_labels, grid.scratch);
  const double frame_bits = fr.length * fr.unit_size;
  if (frame_bits > 0)
    g.frame_bits = static_cast<int32_t>(std::min<double>(std::floor(frame_bits), state.map_size));
  const int32_t rows = (std::max(g.frame_bits, g.highest + 1) + g.width - 1) / g.width;
  const int32_t grid_bits = rows * g.width;
  g.rows = row_labels(state, g.in_frame, g.width, rows);
  // At most: a part row at each end, and between them runs of rows that
  // change kind at two bits: five rows or bands, each of up to three pieces.
  g.free_room = 16 * (kRowRoom + kBandRoom + kFreePieceRoom + w.piece_room());
  g.piece_room = 96 + w.piece_room() + 4 * kNumberRoom + kRowRoom;
  g.gaps_end = g.highest + 1;
  if (g.in_frame) g.gaps_end = std::min(g.gaps_end, g.frame_bits);
  // The head comes first but holds the grid's height in lines, known at
  // the end: the grid is built after room for the head, and the head is
  // written at the end of that room.
  PageText& out = grid.text;
  const size_t head_room = 64 + opening.size() + 2 + w.head_ends[head].size();
  out.size = 0;
  done(out, room(out, head_room) + head_room);
  int32_t from = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    add_free_bits(out, w, g, from, runs[i].first);
    from = runs[i].first + runs[i].taken;
    add_variable(out, w, g, runs[i], grid.labels[i]);
  }
  add_free_bits(out, w, g, from, grid_bits);
  char* to = room(out, 8);
  to = copy(to, "</div>");
  done(out, to);
  // The head: its start, the grid's height (the head, then a line per row
  // or band), and the row of bit numbers.
  const std::string& head_start = w.head_starts[head];
  const std::string& head_end = w.head_ends[head];
  char height[kNumberRoom];
  const size_t height_size =
      static_cast<size_t>(copy_number(height, 1 + rows - g.band_rows + g.bands) - height);
  const size_t head_size = opening.size() + 2 + head_start.size() + height_size + head_end.size();
  to = out.bytes.data() + head_room - head_size;
  grid_start = static_cast<size_t>(to - out.bytes.data());
  to = copy(to, opening);
  to = copy(to, "\r\n");
  to = copy(to, head_start);
  to = copy(to, std::string_view(height, height_size));
  copy(to, head_end);
  // Every run lies in the grid and began one colour.
  return g.colour + 1;
}

}  // namespace frame
