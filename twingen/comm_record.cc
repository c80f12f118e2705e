/*
 * Rewrites communication lines for the slave output channel. convert_comm_line sorts a line by its
 * first bytes and hands it to the network, equipment or frame converter. state.network_state
 * carries over between calls, so lines must come in input order: a network type other than 263
 * sets -1 and drops what follows up to the next NETWORK line, while 263 sets 1, after which lines
 * of no known kind are dropped too.
 */
#include "twingen/comm_record.h"

#include "textrec/text_output.h"
#include "textrec/warnings.h"
#include "twingen/line_edit.h"

namespace twingen {

using textrec::find_text;
using textrec::join;
using textrec::left_part;
using textrec::print_line;
using textrec::slice;

namespace {

constexpr int32_t kCommSection = 2900;
constexpr int32_t kEquipmentTailSection = 4000;
constexpr int32_t kFrameSection = 5000;

constexpr int16_t kMasterNetworkType = 263;
const Text kSlaveNetworkTail = "264,,0,0,NO,0,0,0,1,0,1,0,0,,,0#0#0#0#0,,,0,0,,0,0,3";
const Text kSlaveEquipmentTail = "65000#65000#30000#30000#502#2#60,0,,,0,0,\"\"";
constexpr char kSlaveSetting = '2';

// Field 6 becomes "2": an empty field 6 (or a 5th comma at the very end)
// gets the "2" inserted, any other first byte is overwritten.
void set_slave_setting(Text& line) {
  const int c5 = nth_comma(line, 0, 5);
  // With a,b,c,d,e,,g the 5th comma is at 10 and byte 11 is a comma, so the result is
  // a,b,c,d,e,2,g. The length test comes first because a comma at the very end has no byte after
  // it to overwrite.
  if (c5 == textrec::text_length(line) || slice(line, c5 + 1, 1) == ",") {
    line = join({left_part(line, c5), Text(1, kSlaveSetting), slice(line, c5 + 1)});
  } else {
    overwrite_byte(line, c5 + 1, kSlaveSetting);
  }
}

// The comma after which the slave parameters start: the nearest comma
// before `hash` (normally within the seven positions before it, but a
// longer field text is cut at its real start); 0 when there is none.
int comma_before_hash(const Text& line, int hash) {
  for (int p = hash - 1; p >= 1; --p) {
    if (slice(line, p, 1) == ",") return p;
  }
  return 0;
}

}  // namespace

void convert_comm_line(const CommRecord& line, GeneratorState& state) {
  textrec::SectionScope section(kCommSection);
  if (left_part(line, 8) == "NETWORK,") {
    textrec::check_quoted_comma(channel::kStageInput, line);
    convert_network_record(line, state);
    return;
  }
  // Tested after NETWORK, since only such a record can end the dropping.
  if (state.network_state == -1) return;
  if (left_part(line, 3) == "EQT") {
    textrec::check_quoted_comma(channel::kStageInput, line);
    convert_equipment_record(line);
    return;
  }
  if (left_part(line, 5) == "FRAME") {
    convert_frame_record(line);
    return;
  }
  if (state.network_state == 0) print_line(channel::kComSlav, line);
}

void convert_network_record(const CommRecord& line, GeneratorState& state) {
  textrec::SectionScope section(kCommSection);
  const int c4 = nth_comma(line, 0, 4);
  // The slice runs to the end of the line, but only its leading number counts. An empty field
  // gives 0, so the network is dropped; a value outside 16 bits raises error 6.
  const int16_t type = textrec::round_to_int16(textrec::leading_number(slice(line, c4 + 1)));
  if (type != kMasterNetworkType) {
    state.network_state = -1;
    return;
  }
  state.network_state = 1;
  print_line(channel::kComSlav, join({left_part(line, c4), kSlaveNetworkTail}));
}

void convert_equipment_record(const CommRecord& line) {
  textrec::SectionScope section(kCommSection);
  Text record = line;
  // Done before the search for #, since an inserted byte moves the positions after it.
  set_slave_setting(record);

  textrec::set_section(kEquipmentTailSection);
  const int hash = find_text(1, record, "#");
  const int comma = hash == 0 ? 0 : comma_before_hash(record, hash);
  // Without a # or a comma before it the tail stays, but the changed field 6 is still written.
  if (comma == 0) {
    print_line(channel::kComSlav, record);
    return;
  }
  print_line(channel::kComSlav, join({left_part(record, comma), kSlaveEquipmentTail}));
}

void convert_frame_record(const CommRecord& line) {
  textrec::SectionScope section(kFrameSection);
  Text record = line;
  const int read_only = find_text(1, record, ",R,");
  if (read_only != 0) record = join({left_part(record, read_only - 1), ",RW,", slice(record, read_only + 3)});
  const int access = find_text(1, record, ",RW,");
  if (access == 0) {
    print_line(channel::kComSlav, record);
    return;
  }
  // Counting starts after the comma before RW, so in ,RW,a,b,c,d,7,8,9,z the 5th comma follows d
  // and the third after that follows 9. The cut keeps both commas and gives ,RW,a,b,c,d,0,0,0,z.
  const int first = nth_comma(record, access, 5);
  const int second = nth_comma(record, first, 3);
  print_line(channel::kComSlav, join({left_part(record, first), "0,0,0", slice(record, second)}));
}

}  // namespace twingen
