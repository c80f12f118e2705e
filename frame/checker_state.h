// The run state of the frame map checker.
//
// One CheckerState lives for the whole run; the driver creates it and every
// handler reads and changes it.  All fields start as zero, false or empty
// text, and the handlers rely on that (for instance the fault texts stay
// empty until the first equipment section).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "frame/frame_picture.h"
#include "textrec/text_input.h"

namespace frame {

using textrec::Text;

// Addressing of the equipment being read; every equipment section sets
// all of it again.
struct EquipmentSettings {
  Text name;
  int16_t number = 0;              // read, not used further
  Text type_text;                  // the type, upper-cased
  double address_offset = 0;       // 1 for "MOD" and "984" equipment
  bool zero_pad = false;           // "984": decimal addresses padded to 4
  bool hex_addresses = false;      // "HEX", "APRIL", or "FREE" on network 211
  int16_t address_family = 0;      // 0 none, 1 S5, 2 S7, 3 S7 SERIES / S7-300/400
  Text zero_length_message;
  Text too_long_message;
  Text conflict_message;
};

// Description of the frame being read; every frame section sets all of it
// again, an equipment section only clears unit_size.
struct FrameSettings {
  Text frame_key;                  // the frame line, upper-cased
  std::vector<uint32_t> key_commas;  // where the key's commas stand in it
  Text frame_title;                // frame_key with commas as blanks
  int16_t type_code = 0;
  double length = 0;               // in frame elements
  Text third_item;                 // read, not used further
  double start = 0;                // start address of the frame
  Text data_type;                  // upper-cased
  Text db_text;
  Text seventh_item;
  int16_t unit_size = 0;           // bits per frame element, 0 until a frame
  bool word_bit = false;
  Text label_prefix;               // put before every address column
};

// Where one placed variable's row stands in the map's row texts, and how
// many bits its variable took: a conflict may have stopped it short.
struct PlacedRow {
  uint32_t row_from = 0;
  uint32_t row_size = 0;
  int32_t first = 0;               // its first bit
  int32_t taken = 0;
  int64_t line = 0;                // its line in the check file
};

// Which bits of the current frame are taken, and by which variable.
struct OccupancyMap {
  // Per bit: 0 free, n > 0 first bit of a variable n bits long, -1 taken by
  // a variable that starts lower.  Indices 0 to map_size.
  std::vector<int16_t> units;
  // Per first bit: the index in `rows` of the variable that starts there;
  // a later bit of a variable finds its row at the variable's first bit
  // (holder_row).  Indices 0 to map_size.
  std::vector<uint16_t> row_of;
  // The row texts of the variables placed since clearing, one after the
  // other in the order they were placed: rows_used bytes of rows_text
  // (which only grows, to be built over).
  Text rows_text;
  size_t rows_used = 0;
  std::vector<PlacedRow> rows;
  uint32_t row_size = 0;           // the size of the row being built
  // The first bits (units above 0) a bit per bit, 64 to a word, so that the
  // summary finds the rows in the order of their bits a word at a time.
  std::vector<uint64_t> first_bits;
  int16_t last_start = -1;         // highest bit index placed since clearing
  int32_t used_end = 0;            // one past the highest bit taken since clearing
  int32_t pending_gap = 0;         // free bits not yet written, or free space
};

// The longest address text: a negative 32-bit number in decimal.
constexpr int kMaxAddressText = 11;
// The most an address column takes: the address text, "." and a bit
// number, with room to spare.
constexpr size_t kAddressColumnRoom = kMaxAddressText + 12;

// Where the commas and double quotes of the variable line being handled
// stand (the same in the line as read and upper-cased), made in one pass
// over the line (frame/line_index.h).  Every cut of the line finds its
// comma here.
struct LineIndex {
  // Positions (1-based) of the commas, in order: comma_count of them.
  std::vector<uint16_t> commas;
  int comma_count = 0;
  // For each double quote, in order, how many commas stand before it (the
  // index of the first comma after it).
  std::vector<uint16_t> commas_before_quote;
  int quote_count = 0;
};

// The values cut from the variable line being handled.
struct VariableValues {
  Text type_designator;
  int32_t offset = 0;
  int16_t bit = 0;
  int64_t bit_index = 0;           // offset * 8 + bit, without overflow
  int16_t bit_length = 0;
  // The frame's label prefix (lay_out_labelled_address) and after it,
  // from address_at, the address column: address_size bytes (the address
  // text and, for some bits, "." and the bit number).  The row copies the
  // two as one piece.
  Text labelled_address = Text(kAddressColumnRoom, '\0');
  size_t address_at = 0;
  int address_size = 0;
  // The Variable column: where it stands in the row text, and its size.
  uint32_t name_at = 0;
  uint32_t name_size = 0;
  LineIndex index;
};

inline std::string_view address_column(const VariableValues& v) {
  return std::string_view(v.labelled_address.data() + v.address_at, static_cast<size_t>(v.address_size));
}
// The label prefix and the address column, as the row's Adress column
// writes them.
inline std::string_view labelled_address(const VariableValues& v) {
  return std::string_view(v.labelled_address.data(), v.address_at + static_cast<size_t>(v.address_size));
}
// Puts the label prefix at the start of labelled_address, with room for
// an address column after it.
inline void lay_out_labelled_address(VariableValues& v, std::string_view label_prefix) {
  v.labelled_address.assign(label_prefix);
  v.labelled_address.resize(label_prefix.size() + kAddressColumnRoom);
  v.address_at = label_prefix.size();
  v.address_size = 0;
}

// What the map reported over the run, for the verdict line (which counts
// its conflicts and fault lines from the findings).
struct RunCounts {
  int64_t frames = 0;
  int64_t placed = 0;              // variables that took their first bit
};

// The page of the frame map (frame --html), written beside the map when
// asked for; its state is its own (frame/page/html_page.h).
struct PageState;

struct CheckerState {
  bool english = false;
  int check_file = 1;              // "QX_check.txt", open for input
  int map_file = 2;                // "QX_Map.csv", open for output
  // The current check file line as read: a view of line_read, or of the
  // input buffer for a line taken straight from it (valid while the line
  // is handled: no read happens meanwhile).
  std::string_view line_text;
  Text line_read;                  // storage of the lines read whole
  Text line_upper;                 // the same, upper-cased
  Text ignored_line;               // storage for the lines read and not used
  int16_t network_code = 0;
  int16_t equipment_count = 0;
  Text field_separator;
  Text column_separator;
  int16_t map_size = 0;
  EquipmentSettings current_equipment;
  FrameSettings current_frame;
  OccupancyMap occupancy;
  VariableValues variable;
  PageState* page = nullptr;       // null: no page is written
  FramePicture picture;            // of the current frame, for the page (frame/map_report)
  RunCounts counts;
};

}  // namespace frame
