/*
 * Converts an exported project in four passes, each reading one input line by line and handing
 * every line to a converter. The passes share one GeneratorState, so a count made while reading
 * variables can decide the rename at the end. They also share file numbers, which is why a pass
 * may begin only after the previous one's files are closed. The section number set before a step
 * goes into a fault raised there, and explain_fault later combines it with the error number and
 * file name to choose its words.
 */
#include "twingen/driver.h"

#include "textrec/output_directory.h"
#include "textrec/text_output.h"
#include "twingen/comm_record.h"
#include "twingen/project_files.h"
#include "twingen/variable_record.h"
#include "twingen/verdict.h"

namespace twingen {

using textrec::FileMode;
using textrec::open_text_file;
using textrec::output_path;
using textrec::set_section;

namespace {

// Error line numbers of the driver's own steps.  Opening a stage's input
// belongs to the group that closes the previous stage.
constexpr int32_t kOpenVariablesSection = 6;
constexpr int32_t kVariablesSection = 10;
constexpr int32_t kCloseVariablesSection = 14;
constexpr int32_t kParameterSection = 200;
constexpr int32_t kScriptSection = 1500;
constexpr int32_t kCloseScriptSection = 1600;
constexpr int32_t kCommSection = 1000;
constexpr int32_t kEndSection = 1400;

constexpr int kInput = channel::kStageInput;

// Hands every line of the open stage input to `handler`.
template <typename Handler>
void for_each_input_line(GeneratorState& state, Handler handler) {
  Text line;
  // The test stands before the read, so an empty input gives the handler no call at all.
  while (!textrec::at_end_of_file(kInput)) {
    textrec::read_line(kInput, line);
    look_at_line(line);
    handler(line, state);
  }
}

}  // namespace

void run_variables_stage(GeneratorState& state) {
  set_section(kOpenVariablesSection);
  open_text_file("varexp.dat", kInput, FileMode::input);
  set_section(kVariablesSection);
  open_text_file(output_path("varexp.int"), channel::kVarexpInt, FileMode::output);
  open_text_file(output_path("varexp.eqt"), channel::kVarexpEqt, FileMode::output);
  open_text_file(output_path("varexp.opc"), channel::kVarexpOpc, FileMode::output);
  for_each_input_line(state, convert_variable_line);
  set_section(kCloseVariablesSection);
  // The next stage reads through number 1 again, and number 99, here varexp.eqt, returns as
  // script.sim and com_slav.dat, so no file may stay open past this point.
  textrec::close_all_files();
}

void run_parameter_stage(GeneratorState& state) {
  set_section(kCloseVariablesSection);
  open_text_file("param.dat", kInput, FileMode::input);
  set_section(kParameterSection);
  open_text_file(output_path("param.sim"), channel::kParamSim, FileMode::output);
  for_each_input_line(state, convert_parameter_line);
  textrec::close_all_files();
}

void run_script_stage(GeneratorState& state) {
  set_section(kParameterSection);
  open_text_file("script.dat", kInput, FileMode::input);
  state.modules_seen = false;
  set_section(kScriptSection);
  open_text_file(output_path("script.sim"), channel::kScriptSim, FileMode::output);
  for_each_input_line(state, convert_script_line);
  set_section(kCloseScriptSection);
  // Appends the module entry to script.sim, so it must follow the last line and precede the close.
  finish_script_file(state);
  textrec::close_all_files();
}

void run_communication_stage(GeneratorState& state) {
  set_section(kCloseScriptSection);
  open_text_file("comm.dat", kInput, FileMode::input);
  set_section(kCommSection);
  open_text_file(output_path("com_slav.dat"), channel::kComSlav, FileMode::output);
  // Both files stay open here; finish_run closes them under its own section.
  for_each_input_line(state, convert_comm_line);
}

void finish_run(const GeneratorState& state) {
  set_section(kEndSection);
  textrec::close_all_files();
  // The count covers converted records with letter O. OPCDEF lines and SYSTEM records reach
  // varexp.opc without raising it, so a file holding nothing else is renamed too. Section 1400,
  // still current, ties error 58 of the rename to its text in explain_fault.
  if (state.opc_variable_count == 0)
    textrec::rename_file(output_path("varexp.opc"), output_path("varexp.OOO"), state.replace_old_opc);
  else
    look_at_old_opc_list(state);
}

void run(GeneratorState& state) {
  textrec::set_current_input(kInput);
  name_input_costs();
  // The outputs every run writes (simul.err and prog.sim only with a
  // record for them), and varexp.OOO, which a run that stops before its
  // end leaves as an earlier run left it.
  textrec::set_run_outputs(
      {"varexp.int", "varexp.eqt", "varexp.opc", "varexp.OOO", "param.sim", "script.sim", "com_slav.dat"});
  set_section(kOpenVariablesSection);
  refuse_outputs_over_inputs();
  run_variables_stage(state);
  // Follows the variables stage because convert_variable logs its rejected records there, so the
  // entry count is up to date.
  look_at_old_error_log(state);
  run_parameter_stage(state);
  run_script_stage(state);
  run_communication_stage(state);
  finish_run(state);
}

const char* explain_fault(const textrec::Fault& fault) {
  struct Words {
    int error_number;
    int32_t first_section, last_section;
    const char* file;   // the input concerned, or null for any
    const char* words;
  };
  // The first matching entry wins, so the order matters. Error 5 in section 5000 fits two entries:
  // with param.dat as the file it gets the program record's words, and with another file it falls
  // through to the communication range 2900 to 5000.
  static const Words kWords[] = {
      {5, 360, 400, nullptr, "the variable record has fewer commas than its conversion needs (illegal call)"},
      {5, 22, 22, nullptr, "the OPC definition has fewer than four commas (illegal call)"},
      {62, 22, 22, nullptr, "RemoteIP.txt holds no remote node address"},
      {5, 5000, 5000, "param.dat", "the program record lacks the double quotes needed to cut it (illegal call)"},
      {5, 2900, 5000, nullptr, "the communication record has fewer commas than its conversion needs (illegal call)"},
      {6, 2900, 2900, nullptr, "the network type in field 5 does not fit a 16-bit number (overflow)"},
      {53, 22, 22, "RemoteIP.txt",
       "file not found: the OPC definitions of varexp.dat need it; write the remote node address (or EMPTY) "
       "into RemoteIP.txt"},
      {58, 1400, 1400, nullptr,
       "file already exists: it is left from an earlier run, so varexp.opc keeps its name; run with --replace "
       "to replace it"},
  };
  for (const Words& w : kWords)
    if (fault.error_number == w.error_number && fault.error_line >= w.first_section &&
        fault.error_line <= w.last_section && (w.file == nullptr || fault.file_name == w.file))
      return w.words;
  return nullptr;
}

}  // namespace twingen
