// The picture of the current frame that the map hands its page: the
// variables that took bits, each with its label, and the bits that a
// second variable wanted.  The map's way out (frame/map_report) fills it
// from what it reports while the frame's lines are read, puts the runs in
// the order of their bits when the summary begins, hands it to the page
// and empties it.  It is filled only while a page is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace frame {

// A variable that took bits: `taken` bits from `first` (a conflict may
// have stopped it short of the `wanted` its line asked for), and its label
// in FramePicture::label_bytes: the Variable column, a blank, the frame's
// label prefix and the address column, as the map's texts have them.
struct PictureRun {
  int32_t first = 0;
  int32_t taken = 0;
  int32_t wanted = 0;
  int32_t label_at = 0;
  int32_t label_size = 0;
  int32_t name_size = 0;           // bytes of the label before the blank
  int32_t prefix_size = 0;         // bytes of the label prefix after the blank
};

struct FramePicture {
  // The runs; in the order of their bits once handed to the page (no two
  // start at one bit, and none overlaps another).
  std::vector<PictureRun> runs;
  bool in_order = true;            // the runs came in the order of their bits
  // The labels, one after another: label_used bytes of label_bytes, which
  // has room for at least kLabelSlack more, so that a label may be read in
  // whole blocks of sixteen.
  static constexpr size_t kLabelSlack = 64;
  std::string label_bytes;
  size_t label_used = 0;
  // Per bit of the frame (map_size + 1 of them): 1 when a second variable
  // wanted the bit; `clashed` lists them, to clear.
  std::vector<uint8_t> clashes;
  std::vector<int32_t> clashed;
};

}  // namespace frame
