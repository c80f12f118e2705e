#include "frame/driver.h"

#include "frame/headers.h"
#include "frame/occupancy_map.h"
#include "frame/variable_line.h"
#include "textrec/text_output.h"

namespace frame {

namespace {

constexpr int16_t kMapSize = 4096;

// Section words, recognised by exact comparison of the line as read.
const Text kNetworkWord = "START_NETWORK";
const Text kEquipmentWord = "START_EQT";
const Text kFrameWord = "START_FRAME";

void open_check_file(CheckerState& state) {
  textrec::set_section(6);
  textrec::open_text_file("QX_check.txt", state.check_file, textrec::FileMode::input);
  Text language = textrec::read_line(state.check_file);
  state.english = textrec::upper_case(language) == "ENGLISH";
}

// Reads one line and runs the one handler that the line names.
void dispatch_next_line(CheckerState& state) {
  state.line_text = textrec::read_line(state.check_file);
  state.line_upper = textrec::upper_case(state.line_text);
  if (state.line_text == kNetworkWord) {
    read_network_header(state);
  } else if (state.line_text == kEquipmentWord) {
    read_equipment_header(state);
  } else if (state.line_text == kFrameWord) {
    textrec::set_section(12);
    read_frame_header(state);
  } else {
    textrec::set_section(12);
    process_variable_line(state);
  }
}

}  // namespace

void create_checker_state(CheckerState& state) {
  state.map_size = kMapSize;
  state.occupancy.units.assign(static_cast<size_t>(state.map_size) + 1, 0);
  state.occupancy.rows.assign(static_cast<size_t>(state.map_size) + 1, Text());
  state.occupancy.last_start = -1;
  state.field_separator.assign(1, ',');
  state.column_separator.assign(1, ';');
}

void run_checker(CheckerState& state) {
  open_check_file(state);
  textrec::set_section(10);
  textrec::open_text_file("QX_Map.csv", state.map_file, textrec::FileMode::output);
  for (;;) {
    textrec::set_section(10);
    if (textrec::at_end_of_file(state.check_file)) break;
    dispatch_next_line(state);
    textrec::set_section(14);
  }
  textrec::set_section(14);
  write_frame_summary(state);
  textrec::set_section(14);
  textrec::close_all_files();
}

void read_network_header(CheckerState& state) {
  textrec::set_section(72);
  textrec::read_items(state.check_file, state.network_code);
}

void write_map_error_report(const textrec::Fault& fault) {
  constexpr int kMapFile = 2;
  textrec::print_item(kMapFile, "Internal Error Number ", textrec::Sep::comma);
  textrec::print_item(kMapFile, fault.error_number, textrec::Sep::comma);
  textrec::print_item(kMapFile, fault.error_line, textrec::Sep::line_end);
}

}  // namespace frame
