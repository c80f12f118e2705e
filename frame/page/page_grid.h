// The picture of a frame as markup: one CSS grid of its bits, one row per
// frame element (8 bits a row for byte frames, 16 for word and bit frames,
// 32 for 32-bit frames; 16 for lines outside any frame), each row
// labelled, each placed variable one block over the bits it holds (a piece
// per row it touches, the first labelled, the others its continuation),
// the free bits plain, shaded as free space after the
// last taken one up to the frame's length, greyed past it, runs of two or
// more wholly free rows of one kind one band, and the bits a second
// variable wanted red.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <string>
#include <vector>

#include "frame/checker_state.h"
#include "frame/page/page_labels.h"
#include "frame/page/page_text.h"

namespace frame {

// Room for drawing a grid, kept from one to the next.
struct GridRoom {
  std::vector<PieceLabel> labels;  // per run of the picture: its label as shown
  PageText escaped_labels;         // those of them that needed escaping
  std::string scratch;             // a label being escaped
  PageText text;                   // the grid, written with the lines after it
};

// The width of a bit's column in a bit frame's grid (22px in the others):
// wide enough for the end of a one-bit variable's name.
constexpr int kWideColumn = 72;

// Builds the grid of `picture` for the current frame (in_frame) or for the
// lines outside any frame in grid.text, after `opening` and a line end;
// returns the number of variables placed in it.  The grid's text starts at
// grid_start.  Each bit that a second variable wanted gets the anchor
// "pNbB", N the picture_number and B the bit.
int64_t build_grid(const CheckerState& state, const FramePicture& picture, int64_t picture_number, bool in_frame,
                   GridRoom& grid, std::string_view opening, size_t& grid_start);

}  // namespace frame
