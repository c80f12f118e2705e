// The generator's handlers called one at a time, with their output files
// opened through the toolkit in a scratch directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "test_support.h"
#include "textrec/text_output.h"
#include "twingen/comm_record.h"
#include "twingen/project_files.h"
#include "twingen/variable_record.h"

namespace {

using test_support::file_exists;
using test_support::read_file;
using textrec::FileMode;
using twingen::GeneratorState;

// A variable record of n fields: kind, mode, branch <area>.Part, letter
// in field 17, every other field "0".
std::string variable_record(const std::string& kind, const std::string& letter, int n,
                            const std::string& area = "Plant") {
  // The fixed text holds fields 1 to 8, with 5 to 8 empty, so the loop starts at 9. A record of n
  // fields has n - 1 commas: n = 71 gives 70, which is how the fault table gets a record without a
  // 71st comma.
  std::string line = kind + ",C," + area + ",Part,,,,";
  for (int field = 9; field <= n; ++field) line += "," + std::string(field == 17 ? letter : "0");
  return line;
}

// Runs each test inside its own scratch directory, because the handlers open RemoteIP.txt,
// prog.sim and simul.err by bare name. The tests take the part of the stage that calls the
// handlers: they open the output channels, set the section and pass in the state.
class HandlerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(saved_dir_, sizeof saved_dir_), nullptr);
    dir_ = test_support::make_scratch_dir();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    // Tests may end with channels still open. The channel table belongs to the process and not to
    // the fixture, so a file left open here would still hold its channel in the next test.
    textrec::close_all_files_quietly();
    ASSERT_EQ(chdir(saved_dir_), 0);
  }
  // Each pair gives a file name and the channel the handler under test writes to; the numbers must
  // be the handler's own, or its write meets a channel that is not open.
  void open_outputs(std::initializer_list<std::pair<const char*, int>> files) {
    for (const auto& [name, channel] : files) textrec::open_text_file(name, channel, FileMode::output);
  }
  void open_variable_outputs() { open_outputs({{"varexp.int", 9}, {"varexp.eqt", 99}, {"varexp.opc", 199}}); }

  std::string dir_;
  char saved_dir_[4096];
  // Carries what handlers keep from one line to the next, such as the remote node and the count of
  // logged rejections. A test that needs a fresh start within its body assigns a new
  // GeneratorState.
  GeneratorState state_;
};

// --- faults and their error line numbers -------------------------------------

enum class Handler { variable, parameter, script, finish_script, comm };

// The same channels as in open_variable_outputs: internal form, equipment form, OPC.
const std::vector<int> kVariableOutputs = {9, 99, 199};

// One call that must throw: the handler, the line it gets, and the error number and error line
// that the Fault must carry.
struct FaultCase {
  const char* what;
  Handler handler;
  std::string line;
  std::vector<int> open_channels;  // output channels opened before the call
  int error;
  int error_line;
};

// Cuts outside the line, and writes to a channel that is not open (error
// 52), which stand for any failing write of that group of steps.
const std::vector<FaultCase> kFaultCases = {
    {"source part without closing comma", Handler::variable, "REG,C,Plant,Door,State", kVariableOutputs, 5, 360},
    {"register pair across the line's end", Handler::variable, variable_record("REG", "I", 62), kVariableOutputs, 5, 370},
    {"no 71st comma for the register copy", Handler::variable, variable_record("REG", "I", 71), kVariableOutputs, 5, 390},
    {"no 147th comma for the OPC item name", Handler::variable, variable_record("BIT", "O", 147), kVariableOutputs, 5, 400},
    {"OPC definition without 4th comma", Handler::variable, "OPCDEF,x", kVariableOutputs, 5, 22},
    {"program record without double quote", Handler::parameter, "PROG,abc", {2}, 5, 5000},
    {"program record with one quoted text", Handler::parameter, "PROG,\"a\"", {2}, 5, 5000},
    {"frame record too short for the three fields", Handler::comm, "FRAME,R,x", {99}, 5, 5000},
    {"network type beyond 16 bits", Handler::comm, "NETWORK,n,a,b,40000", {99}, 6, 2900},
    {"copied variable line", Handler::variable, "ZZZ,1", {}, 52, 29},
    {"OPC definition write", Handler::variable, "OPCDEF,x,y,z,1", {}, 52, 22},
    {"SYSTEM record write", Handler::variable, variable_record("BIT", "I", 160, "system"), {}, 52, 380},
    {"internal form write", Handler::variable, variable_record("BIT", "I", 160), {}, 52, 390},
    {"equipment form write", Handler::variable, variable_record("BIT", "I", 160), {9}, 52, 400},
    {"parameter line write", Handler::parameter, "ALARMS,1", {}, 52, 200},
    {"script line write", Handler::script, "[Modules]", {}, 52, 1500},
    {"closing script lines", Handler::finish_script, "", {}, 52, 1600},
    {"network record write", Handler::comm, "NETWORK,n,a,b,263", {}, 52, 2900},
    {"other comm line write", Handler::comm, "#comment", {}, 52, 2900},
    {"equipment record write", Handler::comm, "EQT,e,n,a,b,1,c,12#34#5,d", {}, 52, 4000},
    {"equipment record without # write", Handler::comm, "EQT,e,n,a,b,1,c", {}, 52, 4000},
    {"frame record write", Handler::comm, "FRAME,a,b,R,c,d,e,f,g,h,i,j", {}, 52, 5000},
};

// The finish_script case takes no line, so its row in the table leaves the text empty.
void call_handler(Handler handler, const std::string& line, GeneratorState& state) {
  switch (handler) {
    case Handler::variable: twingen::convert_variable_line(line, state); break;
    case Handler::parameter: twingen::convert_parameter_line(line, state); break;
    case Handler::script: twingen::convert_script_line(line, state); break;
    case Handler::finish_script: twingen::finish_script_file(state); break;
    case Handler::comm: twingen::convert_comm_line(line, state); break;
  }
}

TEST_F(HandlerTest, FaultsCarryTheirErrorLineNumber) {
  // Without this file the OPCDEF rows would stop with error 53 (file not found) before they reach
  // the missing comma or the failing write they are meant to show.
  test_support::write_file(dir_ + "/RemoteIP.txt", "10.0.0.1\r\n");
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.what);
    // The row before ended in a fault with its channels still open, so they are closed before this
    // row opens its own set.
    textrec::close_all_files_quietly();
    state_ = GeneratorState();
    for (int channel : c.open_channels) {
      textrec::open_text_file("out" + std::to_string(channel), channel, FileMode::output);
    }
    // A fault can leave the section where the handler had set it. Each row starts again from 1, a
    // number that no row expects as its error line.
    textrec::set_section(1);
    try {
      call_handler(c.handler, c.line, state_);
      // Reached only when the handler returns normally. The failure is not fatal, so the remaining
      // rows still run.
      ADD_FAILURE() << "no fault";
    } catch (const textrec::Fault& f) {
      EXPECT_EQ(f.error_number, c.error);
      EXPECT_EQ(f.error_line, c.error_line);
    }
  }
  // A program record that faults before "prog.sim" is created leaves none.
  EXPECT_FALSE(file_exists(dir_ + "/prog.sim"));
}

TEST_F(HandlerTest, HandlersGiveTheCallersSectionBack) {
  open_variable_outputs();
  textrec::set_section(10);
  twingen::convert_variable_line(variable_record("REG", "O", 160), state_);
  EXPECT_EQ(textrec::current_section(), 10);
  // varexp.eqt holds channel 99, which com_slav.dat needs next.
  textrec::close_all_files();
  open_outputs({{"com_slav.dat", 99}});
  textrec::set_section(1000);
  twingen::convert_comm_line("EQT,e,n,a,b,1,c,12#34#5,d", state_);
  EXPECT_EQ(textrec::current_section(), 1000);
}

// --- program record ----------------------------------------------------------

struct ProgCase {
  // The record before and after the rewrite, and the whole text of prog.sim after the call.
  std::string line;
  std::string rewritten;
  std::string prog_sim;
};

// The third quoted text moves into prog.sim and the simulation program takes its place: "U"
// becomes the second argument of the program line. If it is empty, prog.sim gets only the sub main
// line. An empty first text replaces the whole record with a fixed one, and "U" is then not passed
// on.
const std::vector<ProgCase> kProgCases = {
    {R"(PROG,"P","","U",,1)", R"(PROG,"P","","simulation/simulation.prg",,1)",
     "sub main ( )\r\nprogram (\"START\",\"U\",\"\");\r\n"},
    {R"(PROG,"P","","")", R"(PROG,"P","","simulation/simulation.prg")", "sub main ( )\r\n"},
    {R"(PROG,"","","U","")", "PROG,simulation/global.prg,,simulation/simulation.prg,,,,,,1,1,1", "sub main ( )\r\n"},
    // Fields 2 to 4 are found by counting double quotes, not commas.
    {R"(PROG,"dir,name","x,y","arg, 2","")", R"(PROG,"dir,name","x,y","simulation/simulation.prg","")",
     "sub main ( )\r\nprogram (\"START\",\"arg, 2\",\"\");\r\n"},
};

TEST_F(HandlerTest, ProgRecordPointsAtTheSimulationProgram) {
  for (const ProgCase& c : kProgCases) {
    SCOPED_TRACE(c.line);
    // rewrite_prog_record edits its argument in place, so it works on a copy of the table's line.
    std::string line = c.line;
    twingen::rewrite_prog_record(line);
    EXPECT_EQ(line, c.rewritten);
    // Compared as a whole with no close before it: the call must leave its text on disk, and must
    // start prog.sim anew instead of adding to the text of the previous case.
    EXPECT_EQ(read_file(dir_ + "/prog.sim"), c.prog_sim);
  }
}

// --- OPC definitions -----------------------------------------------------------

TEST_F(HandlerTest, RemoteNodeIsReadOnceAndTakenAsWritten) {
  // Only the upper-case EMPTY means no node; a quoted item keeps its comma.
  test_support::write_file(dir_ + "/RemoteIP.txt", "\"node, b\" EMPTY\r\n");
  open_variable_outputs();
  twingen::convert_variable_line("OPCDEF,A,\"old\",\"Srv.1\",1,2", state_);
  // With the file gone, a second read would fault, so the node in the next definition can only
  // come from state_.
  ASSERT_EQ(unlink((dir_ + "/RemoteIP.txt").c_str()), 0);
  // Four commas are the least a definition may have; the empty fields 3 and 4 are still filled in.
  twingen::convert_variable_line("OPCDEF,B,,,", state_);
  textrec::close_all_files();
  EXPECT_EQ(read_file(dir_ + "/varexp.opc"),
            "OPCDEF,A,\"node, b\",\"QX.OPCDAServer.1\",1,2\r\n"
            "OPCDEF,B,\"node, b\",\"QX.OPCDAServer.1\",\r\n");
  // Definitions go to varexp.opc alone.
  EXPECT_EQ(read_file(dir_ + "/varexp.int"), "");

  // Drops the remembered node, without which the new RemoteIP.txt would not be read.
  state_ = GeneratorState();
  test_support::write_file(dir_ + "/RemoteIP.txt", "empty\r\n");
  open_variable_outputs();
  twingen::convert_variable_line("OPCDEF,A,x,y,z", state_);
  textrec::close_all_files();
  EXPECT_EQ(read_file(dir_ + "/varexp.opc"), "OPCDEF,A,\"empty\",\"QX.OPCDAServer.1\",z\r\n");
}

// --- rejected records ----------------------------------------------------------

TEST_F(HandlerTest, RejectedRecordsAreLoggedInOrder) {
  // Field 17 starts with Q and a later field is exactly Q.
  const std::string first = variable_record("BIT", "QX", 160) + ",Q,";
  // Field 161 is exactly Q and has a comma after it, so it counts although another field follows.
  const std::string third = variable_record("ALA", "QY", 160) + ",Q,x";
  open_variable_outputs();
  twingen::convert_variable_line(first, state_);
  // Read while the variable outputs are still open: a log entry must be on disk as soon as the
  // call returns. An entry is an empty line followed by the record.
  EXPECT_EQ(read_file(dir_ + "/simul.err"), "\r\n" + first + "\r\n");
  // The last field has no comma after it, so a final ",Z" is no match.
  twingen::convert_variable_line(variable_record("TXT", "ZX", 150) + ",Z", state_);
  twingen::convert_variable_line(third, state_);
  textrec::close_all_files();
  EXPECT_EQ(state_.error_log_entries, 2);
  EXPECT_EQ(read_file(dir_ + "/simul.err"), "\r\n" + first + "\r\n\r\n" + third + "\r\n");
  // The TXT record was the second one converted, yet its line comes first here, so the rejected
  // BIT record left nothing in varexp.int.
  EXPECT_EQ(read_file(dir_ + "/varexp.int").substr(0, 4), "CXT,");
}

}  // namespace
