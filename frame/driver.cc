#include "frame/driver.h"

#include "frame/headers.h"
#include "frame/line_warnings.h"
#include "frame/map_report.h"
#include "frame/occupancy_map.h"
#include "frame/sections.h"
#include "frame/variable_line.h"
#include "textrec/file_guard.h"
#include "textrec/output_directory.h"
#include "textrec/text_output.h"

namespace frame {

namespace {

constexpr int16_t kMapSize = 4096;

// Section words, recognised by exact comparison of the line as read.
constexpr std::string_view kNetworkWord = "START_NETWORK";
constexpr std::string_view kEquipmentWord = "START_EQT";
constexpr std::string_view kFrameWord = "START_FRAME";

void open_check_file(CheckerState& state) {
  textrec::set_section(section::kStart);
  textrec::open_text_file("QX_check.txt", state.check_file, textrec::FileMode::input);
  Text language = textrec::read_line(state.check_file);
  state.english = textrec::upper_case(language) == "ENGLISH";
  look_at_language_line(state, language);
}

// Reads one line and runs the one handler that the line names.
void dispatch_next_line(CheckerState& state) {
  textrec::read_line(state.check_file, state.line_read);
  state.line_text = state.line_read;
  textrec::upper_case_into(state.line_text, state.line_upper);  // reuses the storage of the last line
  switch (kind_of_line(state.line_text)) {
    case LineKind::network: read_network_header(state); break;
    case LineKind::equipment: read_equipment_header(state); break;
    case LineKind::frame:
      textrec::set_section(section::kFrameOrVariable);
      read_frame_header(state);
      break;
    case LineKind::variable:
      textrec::set_section(section::kFrameOrVariable);
      look_at_variable_line(state, state.line_text);
      process_variable_line(state);
      break;
  }
}

// Bit n set for the length n of each section word: a line of no other
// length is a variable line.
constexpr uint64_t kSectionWordLengths =
    uint64_t{1} << kNetworkWord.size() | uint64_t{1} << kEquipmentWord.size() | uint64_t{1} << kFrameWord.size();

// Every line, then the last frame's summary.  Most lines are variable lines
// that stand whole in the input buffer: they are taken from it directly,
// and the others by the full line rules.
void check_lines(CheckerState& state) {
  std::string_view line;
  for (;;) {
    textrec::set_section(section::kLoop);
    if (textrec::read_plain_line(state.check_file, kSectionWordLengths, line)) {
      // (The variable-line handler upper-cases what it needs of the line.)
      state.line_text = line;
      textrec::set_section(section::kFrameOrVariable);
      look_at_variable_line(state, line);
      process_variable_line(state);
      textrec::set_section(section::kLoopReturn);
      continue;
    }
    if (textrec::at_end_of_file(state.check_file)) break;
    dispatch_next_line(state);
    textrec::set_section(section::kLoopReturn);
  }
  textrec::set_section(section::kLoopReturn);
  write_frame_summary(state);
}

}  // namespace

LineKind kind_of_line(std::string_view line) {
  const size_t n = line.size();  // most lines are of none of the words' lengths
  if (n != kNetworkWord.size() && n != kEquipmentWord.size() && n != kFrameWord.size()) return LineKind::variable;
  if (line == kNetworkWord) return LineKind::network;
  if (line == kEquipmentWord) return LineKind::equipment;
  if (line == kFrameWord) return LineKind::frame;
  return LineKind::variable;
}

void create_checker_state(CheckerState& state) {
  state.map_size = kMapSize;
  make_clear_map(state.occupancy, state.map_size);
  state.field_separator.assign(1, ',');
  state.column_separator.assign(1, ';');
}

void refuse_outputs_over_inputs(const CheckerState& state, const Text& findings_file, const Text& findings_shown) {
  std::vector<Text> outputs = report_outputs(state);
  const std::vector<Text> inputs = {"QX_check.txt"};
  if (!findings_file.empty()) {
    textrec::refuse_own_file_as(findings_file, findings_shown, "--findings", outputs, inputs);
    outputs.push_back(findings_file);
  }
  textrec::refuse_outputs_that_clash(outputs, inputs);
}

void run_checker(CheckerState& state) {
  textrec::set_current_input(state.check_file);
  name_input_costs();
  textrec::set_run_outputs(report_outputs(state));
  open_check_file(state);
  textrec::set_section(section::kLoop);
  refuse_outputs_over_inputs(state);
  textrec::open_text_file(textrec::output_path("QX_Map.csv"), state.map_file, textrec::FileMode::output);
  begin_map_report(state);
  check_lines(state);
  textrec::set_section(section::kLoopReturn);
  end_map_report(state);
  textrec::close_all_files();
}

void read_network_header(CheckerState& state) {
  textrec::set_section(section::kSectionItems);
  textrec::read_items(state.check_file, state.network_code);
}

const char* explain_fault(const textrec::Fault& fault) {
  struct Words {
    int error_number;
    int32_t first_section, last_section;
    const char* words;
  };
  static const Words kWords[] = {
      {62, 6, 6, "the check file is empty: it has no language line"},
      {62, 72, 72, "the file ended before the section's items were read"},
      {62, 100, 100, "the file ended before the frame line was read"},
      {62, 112, 112, "the file ended before the frame's seven items were read"},
      {62, 120, 120, "the file ended before the two lines after the frame's items"},
      {5, 114, 114, "the frame's seventh item has no \"#\" before which the DB number stands (illegal call)"},
      {5, 20, 35, "the variable line lacks a comma needed to cut its fields (illegal call)"},
      {6, 20, 35, "a number of the variable line does not fit its field (overflow)"},
      {6, 72, 120, "a number of the section does not fit its field (overflow)"},
  };
  for (const Words& w : kWords)
    if (fault.error_number == w.error_number && fault.error_line >= w.first_section &&
        fault.error_line <= w.last_section)
      return w.words;
  return nullptr;
}

}  // namespace frame
