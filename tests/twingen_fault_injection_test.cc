// twingen under injected faults: an output on a full disk, an input that is
// missing or a directory.  Every case runs a project that writes all of the
// generator's outputs and compares what the faulty run leaves with a clean
// run of the same project: the stages before the fault complete, the
// failing stage's outputs cut short but never wrong, and every output of
// the later stages (and an old varexp.OOO) exactly as an earlier run left
// it.  Then the ways a run may be started: without standard output and
// error, with a small stack, with little memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using test_support::file_exists;
using test_support::read_file;
using test_support::write_file;

// The outputs of each stage: variables, parameters, script, communication.
const std::vector<std::vector<std::string>> kStageOutputs = {
    {"varexp.int", "varexp.eqt", "varexp.opc", "simul.err"},
    {"param.sim", "prog.sim"},
    {"script.sim"},
    {"com_slav.dat"},
};
const char* const kInputs[] = {"varexp.dat", "RemoteIP.txt", "param.dat", "script.dat", "comm.dat"};

std::string fixture_input(const std::string& fixture_case, const std::string& name) {
  return read_file(std::string(FIXTURE_DIR) + "/twingen/" + fixture_case + "/input/" + name);
}

// A project that rejects a record (simul.err), serves a variable over OPC
// (varexp.opc keeps its name), has OPC definitions (RemoteIP.txt), a PROG
// record (prog.sim), a library, a modules section and networks.  With
// `large`, every input starts with enough comment lines that each stage's
// main outputs run past the write buffer while the stage is still reading.
std::map<std::string, std::string> project(bool large) {
  std::map<std::string, std::string> files = {
      {"varexp.dat", fixture_input("variables_rejected_records", "varexp.dat") +
                         fixture_input("run_opc_variable_keeps_varexp_opc", "varexp.dat") +
                         fixture_input("opc_definitions_with_address", "varexp.dat")},
      {"RemoteIP.txt", fixture_input("opc_definitions_with_address", "RemoteIP.txt")},
      {"param.dat", fixture_input("param_library_prog_and_script_modules", "param.dat")},
      {"script.dat", fixture_input("param_library_prog_and_script_modules", "script.dat")},
      {"comm.dat", fixture_input("comm_networks", "comm.dat")},
  };
  if (large) {
    std::string comments;
    for (int i = 0; i < 20000; ++i) comments += "comment line " + std::to_string(i) + "\r\n";
    for (auto& [name, bytes] : files)
      if (name != "RemoteIP.txt") bytes = comments + bytes;
  }
  return files;
}

std::string old_output(const std::string& name) { return "left by an earlier run: " + name + "\r\n"; }

std::string write_project(const std::map<std::string, std::string>& files) {
  const std::string dir = test_support::make_scratch_dir();
  for (const auto& [name, bytes] : files) write_file(dir + "/" + name, bytes);
  write_file(dir + "/varexp.OOO", old_output("varexp.OOO"));
  return dir;
}

// The outputs of a clean run of the project.
std::map<std::string, std::string> clean_outputs(bool large) {
  const std::string dir = write_project(project(large));
  const test_support::RunResult r = test_support::run_program(TWINGEN_BIN, dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  std::map<std::string, std::string> outputs;
  for (const auto& stage : kStageOutputs)
    for (const std::string& name : stage) {
      EXPECT_TRUE(file_exists(dir + "/" + name)) << "the project must write " << name;
      if (file_exists(dir + "/" + name)) outputs[name] = read_file(dir + "/" + name);
    }
  std::filesystem::remove_all(dir);
  return outputs;
}

// Places an old file for every output of the stages from `kept_from` on.
void place_old_outputs(const std::string& dir, size_t kept_from) {
  for (size_t s = kept_from; s < kStageOutputs.size(); ++s)
    for (const std::string& name : kStageOutputs[s]) write_file(dir + "/" + name, old_output(name));
}

// What a run that failed in stage `failing` must leave: earlier stages as
// in the clean run; the failing stage's outputs a beginning of the clean
// ones, or all of them with `failing_complete`; the stages from `kept_from`
// on as the earlier run left them.
void expect_outputs(const std::string& dir, const std::map<std::string, std::string>& clean, size_t failing,
                    bool failing_complete, size_t kept_from, const std::string& skip = "") {
  for (size_t s = 0; s < kStageOutputs.size(); ++s) {
    for (const std::string& name : kStageOutputs[s]) {
      if (name == skip) continue;
      SCOPED_TRACE(name);
      const std::string path = dir + "/" + name;
      if (s >= kept_from) {
        ASSERT_TRUE(file_exists(path));
        EXPECT_EQ(read_file(path), old_output(name));
      } else if (s < failing || failing_complete) {
        ASSERT_TRUE(file_exists(path));
        EXPECT_EQ(read_file(path), clean.at(name));
      } else if (file_exists(path)) {
        const std::string bytes = read_file(path);
        EXPECT_EQ(bytes, clean.at(name).substr(0, bytes.size())) << "not a beginning of the clean output";
      }
    }
  }
  EXPECT_EQ(read_file(dir + "/varexp.OOO"), old_output("varexp.OOO"));
}

struct FullDisk {
  const char* output;
  size_t stage;
  bool large;
  int error_line;
  bool at_stage_end;   // the fault comes as the stage closes its files
};

// Small outputs reach the disk when their stage closes them (simul.err and
// prog.sim after each entry); large ones while the stage is writing.  A
// fault at the stage's end leaves its other outputs complete.
const FullDisk kFullDisks[] = {
    {"varexp.int", 0, false, 14, true},    {"varexp.eqt", 0, false, 14, true},
    {"varexp.opc", 0, false, 14, true},    {"simul.err", 0, false, 400, false},
    {"param.sim", 1, false, 200, true},    {"prog.sim", 1, false, 5000, false},
    {"script.sim", 2, false, 1600, true},  {"com_slav.dat", 3, false, 1400, true},
    {"varexp.int", 0, true, 29, false},    {"varexp.opc", 0, true, 29, false},
    {"param.sim", 1, true, 200, false},    {"script.sim", 2, true, 1500, false},
    {"com_slav.dat", 3, true, 2900, false},
};

TEST(TwingenFaultInjection, OutputOnAFullDisk) {
  if (!file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::map<std::string, std::string> clean[2] = {clean_outputs(false), clean_outputs(true)};
  for (const FullDisk& c : kFullDisks) {
    SCOPED_TRACE(std::string(c.output) + (c.large ? " (large)" : ""));
    const std::string dir = write_project(project(c.large));
    place_old_outputs(dir, c.stage + 1);
    ASSERT_EQ(symlink("/dev/full", (dir + "/" + c.output).c_str()), 0);
    const test_support::RunResult r = test_support::run_program(TWINGEN_BIN, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(test_support::is_report_console(r.out, test_support::console_prefix(61, c.error_line), "\a\a"))
        << r.out;
    // The fault's words are the last line (rejected records are listed before it).
    const size_t last = r.err.rfind('\n', r.err.size() - 2) + 1;
    EXPECT_EQ(r.err.substr(last, 9 + std::string(c.output).size()), "twingen: " + std::string(c.output)) << r.err;
    expect_outputs(dir, clean[c.large], c.stage, c.at_stage_end, c.stage + 1, c.output);
    if (c.large && c.stage == 0) {
      // What the other variable files took before the fault reached the disk.
      for (const char* name : {"varexp.int", "varexp.eqt", "varexp.opc"}) {
        if (name != std::string(c.output)) {
          EXPECT_GT(read_file(dir + "/" + name).size(), 100000u) << name;
        }
      }
    }
    std::filesystem::remove_all(dir);
  }
}

struct BadInput {
  const char* input;
  size_t stage;       // the stage that stops
  size_t kept_from;   // first stage whose old outputs are kept
  int error_line;
};

// An input is opened before its stage creates its outputs, except
// RemoteIP.txt, which the variables stage opens at its first OPC definition.
const BadInput kBadInputs[] = {
    {"varexp.dat", 0, 0, 6},   {"RemoteIP.txt", 0, 1, 22}, {"param.dat", 1, 1, 14},
    {"script.dat", 2, 2, 200}, {"comm.dat", 3, 3, 1600},
};

TEST(TwingenFaultInjection, InputMissingOrADirectory) {
  const std::map<std::string, std::string> inputs = project(false);
  const std::map<std::string, std::string> clean = clean_outputs(false);
  for (const BadInput& c : kBadInputs) {
    for (const bool as_directory : {false, true}) {
      SCOPED_TRACE(std::string(c.input) + (as_directory ? " is a directory" : " is missing"));
      const std::string dir = write_project(inputs);
      place_old_outputs(dir, c.kept_from);
      const std::string path = dir + "/" + c.input;
      ASSERT_EQ(unlink(path.c_str()), 0);
      if (as_directory) {
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
      }
      const test_support::RunResult r = test_support::run_program(TWINGEN_BIN, dir);
      EXPECT_EQ(r.status, 1);
      EXPECT_TRUE(test_support::is_report_console(
          r.out, test_support::console_prefix(as_directory ? 75 : 53, c.error_line), "\a\a"))
          << r.out;
      expect_outputs(dir, clean, c.stage, false, c.kept_from);
      for (const char* input : kInputs) {
        if (input != std::string(c.input)) {
          EXPECT_EQ(read_file(dir + "/" + input), inputs.at(input));
        }
      }
      std::filesystem::remove_all(dir);
    }
  }
}

// A console that cannot take the error report (its reader has ended) must
// not cost the outputs what was written before the fault.
TEST(TwingenFaultInjection, ConsoleThatCannotBeWritten) {
  std::map<std::string, std::string> inputs = project(false);
  inputs.erase("RemoteIP.txt");   // the variables stage stops halfway
  const std::string shown = write_project(inputs), closed = write_project(inputs);
  EXPECT_EQ(test_support::run_program(TWINGEN_BIN, shown).status, 1);
  const test_support::RunResult r = test_support::run_program_console_closed(TWINGEN_BIN, closed);
  EXPECT_EQ(r.status, 1) << "128 + signal number when killed";
  for (const char* name : {"varexp.int", "varexp.eqt", "varexp.opc", "simul.err"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(file_exists(closed + "/" + name));
    EXPECT_EQ(read_file(closed + "/" + name), read_file(shown + "/" + name));
  }
  EXPECT_GT(read_file(closed + "/varexp.int").size(), 0u);
  std::filesystem::remove_all(shown);
  std::filesystem::remove_all(closed);
}

// Started without standard output and error, the outputs are what a run
// started with them leaves: the plain words and the console line (with
// its beeps) go nowhere, not into varexp.int.
TEST(TwingenFaultInjection, StartedWithoutStandardOutputAndError) {
  std::map<std::string, std::string> inputs = project(false);
  inputs.erase("RemoteIP.txt");   // the variables stage stops halfway
  const std::string shown = write_project(inputs), closed = write_project(inputs);
  EXPECT_EQ(test_support::run_program(TWINGEN_BIN, shown).status, 1);
  test_support::StartWith how;
  how.without_output_and_error = true;
  EXPECT_EQ(test_support::run_program_started_with(TWINGEN_BIN, closed, how).status, 1);
  EXPECT_EQ(test_support::list_dir(closed), test_support::list_dir(shown));
  for (const std::string& name : test_support::list_dir(shown)) {
    SCOPED_TRACE(name);
    EXPECT_EQ(read_file(closed + "/" + name), read_file(shown + "/" + name));
  }
  std::filesystem::remove_all(shown);
  std::filesystem::remove_all(closed);
}

#if !defined(__SANITIZE_ADDRESS__)  // the sanitizers' own needs of stack and memory

// Every file of the directory after a run, by name.
std::map<std::string, std::string> files_of(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : test_support::list_dir(dir)) files[name] = read_file(dir + "/" + name);
  return files;
}

// A stack of 16 KiB (ulimit -s 16) is enough, also for the findings
// written as JSON.  Where the stack starts varies from run to run.
TEST(TwingenFaultInjection, SmallStack) {
  const std::map<std::string, std::string> inputs = project(false);
  const std::string clean_dir = write_project(inputs), findings = test_support::make_scratch_dir() + "/f.json";
  ASSERT_EQ(test_support::run_program(TWINGEN_BIN, clean_dir).status, 0);
  const std::map<std::string, std::string> clean = files_of(clean_dir);
  test_support::StartWith how;
  how.stack_limit = 16 * 1024;
  for (int i = 0; i < 30; ++i) {
    const std::string dir = write_project(inputs);
    const std::vector<std::string> args = {"--format", "json", "--findings", findings};
    const test_support::RunResult r = test_support::run_program_started_with(
        TWINGEN_BIN, dir, how, i % 2 == 0 ? std::vector<std::string>() : args);
    ASSERT_EQ(r.status, 0) << "run " << i << ": " << r.err;
    EXPECT_EQ(files_of(dir), clean);
    std::filesystem::remove_all(dir);
  }
  std::filesystem::remove_all(clean_dir);
}

// With too little memory the run ends through the report as error 14 in
// the plain words "out of memory" (not as a line too long), never by a
// crash; the inputs keep their bytes, and every output is a beginning of
// what a run with enough memory writes.
TEST(TwingenFaultInjection, LowMemory) {
  const std::map<std::string, std::string> inputs = project(false);
  const std::string clean_dir = write_project(inputs);
  ASSERT_EQ(test_support::run_program(TWINGEN_BIN, clean_dir).status, 0);
  const std::map<std::string, std::string> clean = files_of(clean_dir);
  int short_runs = 0, whole_runs = 0;
  for (const long limit : test_support::memory_limits_that_start(TWINGEN_BIN)) {
    SCOPED_TRACE(std::to_string(limit) + " bytes of address space");
    const std::string dir = write_project(inputs);
    test_support::StartWith how;
    how.memory_limit = limit;
    const test_support::RunResult r = test_support::run_program_started_with(TWINGEN_BIN, dir, how);
    const std::map<std::string, std::string> left = files_of(dir);
    if (r.status == 0) {
      ++whole_runs;
      EXPECT_EQ(left, clean);
    } else {
      ++short_runs;
      ASSERT_EQ(r.status, 1) << r.err;
      EXPECT_EQ(r.out.substr(0, 28), test_support::console_prefix(14, 0).substr(0, 28)) << r.out;
      // The last line (the records rejected before the fault are listed before it).
      const size_t last = r.err.size() < 2 ? 0 : r.err.rfind('\n', r.err.size() - 2) + 1;
      EXPECT_EQ(r.err.rfind("twingen: out of memory (error 14, line ", last), last) << r.err;
      EXPECT_EQ(r.err.back(), '\n') << r.err;
      for (const auto& [name, bytes] : left) {
        SCOPED_TRACE(name);
        const std::string expected = inputs.count(name) != 0 ? inputs.at(name)
                                    : name == "varexp.OOO"   ? old_output(name)
                                                             : clean.at(name).substr(0, bytes.size());
        EXPECT_EQ(bytes, expected);
      }
    }
    std::filesystem::remove_all(dir);
  }
  EXPECT_GT(short_runs, 0) << "no limit was low enough to fail an allocation";
  EXPECT_GT(whole_runs, 0);
  std::filesystem::remove_all(clean_dir);
}

#endif

}  // namespace
