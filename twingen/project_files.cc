/*
 * Copies the parameter and script files line by line into their simulation versions and adds the
 * lines the simulation needs. A program record is rewritten before it is printed, and its stub
 * prog.sim is written on the way. Script lines pass unchanged; what is learnt from them is kept in
 * modules_seen, so finish_script_file has to run after the last one, with script.sim still open.
 */
#include "twingen/project_files.h"

#include "textrec/output_directory.h"
#include "textrec/text_output.h"

namespace twingen {

using textrec::join;
using textrec::left_part;
using textrec::print_line;
using textrec::slice;

namespace {

constexpr int32_t kParameterSection = 200;
constexpr int32_t kProgRecordSection = 5000;
constexpr int32_t kScriptSection = 1500;
constexpr int32_t kFinishScriptSection = 1600;

const Text kLibraryLine = "LIBRARY,Simulation,Simulation,Simulation,0,0,0,1,1,1,,,0,0,";
const Text kContextLine =
    "CONTEXT,0,0,1,1,1,1,0,0,0,0,,,Simulation/context alarm,Simulation/context bit,"
    "Simulation/context register,Simulation/context text,,,,";
const Text kDefaultProgRecord = "PROG,simulation/global.prg,,simulation/simulation.prg,,,,,,1,1,1";
const Text kSimulationProgram = "simulation/simulation.prg";
const Text kProgStubFirstLine = "sub main ( )";
const Text kModulesHeader = "[Modules]";
const Text kModuleEntry = "Simulation=Simulation.bas";

}  // namespace

void convert_parameter_line(const Text& line, GeneratorState& state) {
  textrec::SectionScope section(kParameterSection);
  Text current = line;
  if (left_part(current, 5) == "PROG,") rewrite_prog_record(current);
  // Later library records are copied as they are, and a file without one gets neither added line.
  if (left_part(current, 8) == "LIBRARY," && !state.library_added) {
    print_line(channel::kParamSim, current);
    print_line(channel::kParamSim, kLibraryLine);
    print_line(channel::kParamSim, kContextLine);
    state.library_added = true;
    return;
  }
  print_line(channel::kParamSim, current);
}

void rewrite_prog_record(Text& line) {
  textrec::SectionScope section(kProgRecordSection);
  // The search starts at 7, past the quote that opens the name at 6. In
  // PROG,"main.prg","","start",1 the quotes found are q1 = 15, q4 = 20 and q5 = 26, so the
  // argument is start, and the text from 21 to 25 gives way to the simulation program.
  const int q1 = textrec::find_text(7, line, "\"");
  const Text program_name = slice(line, 7, q1 - 7);
  const int q4 = textrec::nth_separator(line, '"', q1, 3);
  const int q5 = textrec::nth_separator(line, '"', q4, 1);
  const Text program_argument = slice(line, q4 + 1, q5 - q4 - 1);

  // Opened after the cuts above, so a record that fails in them leaves prog.sim as it was.
  textrec::open_text_file(textrec::output_path("prog.sim"), channel::kProgSim, textrec::FileMode::output);
  print_line(channel::kProgSim, kProgStubFirstLine);
  if (program_name.empty()) {
    line = kDefaultProgRecord;
    textrec::close_file(channel::kProgSim);
    return;
  }
  line = join({left_part(line, q4), kSimulationProgram, slice(line, q5)});
  if (!program_argument.empty()) {
    print_line(channel::kProgSim, join({"program (\"START\",\"", program_argument, "\",\"\");"}));
  }
  textrec::close_file(channel::kProgSim);
}

void convert_script_line(const Text& line, GeneratorState& state) {
  textrec::SectionScope section(kScriptSection);
  if (left_part(textrec::upper_case(line), 9) == "[MODULES]") state.modules_seen = true;
  print_line(channel::kScriptSim, line);
}

void finish_script_file(GeneratorState& state) {
  textrec::SectionScope section(kFinishScriptSection);
  if (!state.modules_seen) print_line(channel::kScriptSim, kModulesHeader);
  print_line(channel::kScriptSim, kModuleEntry);
  print_line(channel::kScriptSim, "");
}

}  // namespace twingen
