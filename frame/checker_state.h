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
  uint32_t gap_from = 0;           // its gap line, when one was made at placing; else row_from
  uint32_t row_from = 0;
  uint32_t row_size = 0;           // without the CR LF that follows it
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
  // The row texts of the variables placed since clearing, in the order
  // they were placed, each followed by CR LF: rows_used bytes of
  // rows_text (which only grows, to be built over).  While every variable
  // came after the bits of the one before (rows_in_order), the usual
  // order, each row follows its gap line, made as it was placed, and the
  // text is the frame's rows and gap lines as the summary writes them.
  Text rows_text;
  size_t rows_used = 0;
  std::vector<PlacedRow> rows;
  bool rows_in_order = true;
  int32_t ordered_end = 0;         // in order: one past the bits the last row took
  int32_t ordered_gap = 0;         // in order: free bits before it not written as a gap line
  int32_t gap_unit_size = 0;       // in order: the unit size the gap lines were made for
  uint32_t gap_size = 0;           // the gap line made for the row being built, with its CR LF
  uint32_t row_size = 0;           // the size of the row being built
  // The first bits (units above 0) a bit per bit, 64 to a word, so that the
  // summary finds the rows in order a word at a time.
  std::vector<uint64_t> first_bits;
  int16_t last_start = -1;         // highest bit index placed since clearing
  int32_t used_end = 0;            // one past the highest bit taken since clearing
  int32_t pending_gap = 0;         // free bits not yet written, or free space
};

// The longest address text: a negative 32-bit number in decimal.
constexpr int kMaxAddressText = 11;

// The values cut from the variable line being handled.
struct VariableValues {
  Text type_designator;
  int32_t offset = 0;
  int16_t bit = 0;
  int64_t bit_index = 0;           // offset * 8 + bit, without overflow
  int16_t bit_length = 0;
  // The address column, address_size bytes (the address text and, for
  // some bits, "." and the bit number).
  char address_column[kMaxAddressText + 4] = {};
  int address_size = 0;
  // The Variable column: where it stands in the row text, and its size.
  uint32_t name_at = 0;
  uint32_t name_size = 0;
  std::vector<uint64_t> commas;    // where the line's commas stand, one bit per byte
  // The same as a list of positions, in order, for a line of at most
  // kListedCommas bytes (comma_count is then their number, else -1), and
  // the index in it of the first comma after the first double quote (-1
  // when there is none).
  static constexpr int kListedCommas = 256;
  uint16_t comma_at[kListedCommas + 16] = {};  // (read eight at a time past the last)
  int comma_count = -1;
  int comma_after_quote = -1;
  // With the list: the positions of the line's double quotes, and their
  // number.
  uint16_t quote_at[kListedCommas + 16] = {};
  // Beside each quote, how many listed commas stand before it: the index
  // of the first comma after it.
  uint16_t commas_before_quote[kListedCommas + 16] = {};
  int quote_count = 0;
  int first_quote = 0;             // position of the line's first double quote, 0 when none
  Text key_seen;                   // the frame key of key_commas
  std::vector<uint32_t> key_commas;  // where that key's commas stand in it
  // For a key of 8 to 64 bytes without a lower-case letter, per word of it
  // (every eight bytes, the last word ending where the key ends): the case
  // bit of each letter, and the key's bytes with those bits set.  Bytes of
  // the line match the key when their words with those bits set are the
  // same.  key_words is their number, 0 for another key.
  int key_words = 0;
  uint64_t key_case_bits[8] = {};
  uint64_t key_folded[8] = {};
};

inline std::string_view address_column(const VariableValues& v) {
  return std::string_view(v.address_column, static_cast<size_t>(v.address_size));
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
