// The command line both programs share: --help, --version and their short
// forms, usage errors, and directories named in any script.  With
// TOOLS_EXE_<name> set the same cases run on the Windows build under Wine,
// and then also through cmd.exe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "test_support.h"

namespace {

using test_support::RunResult;

struct Program {
  const char* name;
  const char* binary;
  const char* input;     // one input it reads, so that a run would write something
  const char* fixture;   // a fixture case of a run without faults, without arguments
  const char* verdict;   // what that run writes on standard error
};

bool windows_build(const Program& p) { return !test_support::other_build(p.binary).empty(); }

// Windows writes standard error in text mode: CR LF where POSIX writes LF.
std::string lf_lines(std::string text) {
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

// The differences between what a run left in `dir` and the fixture case:
// every expected output with the same bytes, the inputs untouched, nothing
// else.
std::string fixture_differences(const std::string& case_dir, const std::string& dir) {
  std::string report;
  std::vector<std::string> want = test_support::list_dir(case_dir + "/expected");
  for (const std::string& name : want) {
    if (!test_support::file_exists(dir + "/" + name)) report += "missing " + name + "\n";
    else if (test_support::read_file(dir + "/" + name) != test_support::read_file(case_dir + "/expected/" + name))
      report += "differs: " + name + "\n";
  }
  for (const std::string& name : test_support::list_dir(case_dir + "/input"))
    if (std::find(want.begin(), want.end(), name) == want.end()) want.push_back(name);
  std::sort(want.begin(), want.end());
  if (test_support::list_dir(dir) != want) report += "the directory holds other files than expected\n";
  return report;
}

// A fresh directory `name` (its parts separated by '/') under a scratch
// directory, holding the inputs of the fixture case; returns the scratch
// directory.
std::string project_named(const Program& p, const std::string& name) {
  const std::string base = test_support::make_scratch_dir();
  for (size_t slash = 0; (slash = name.find('/', slash + 1)) != std::string::npos;)
    mkdir((base + "/" + name.substr(0, slash)).c_str(), 0755);
  mkdir((base + "/" + name).c_str(), 0755);
  test_support::copy_dir(std::string(FIXTURE_DIR) + "/" + p.fixture + "/input", base + "/" + name);
  return base;
}

// Every finding of standard error names its file under `shown`, the
// directory as given (and a separator), and the verdict names the map or
// log under `outputs_shown` (the same, without an output directory).
void expect_named_under(const Program& p, const std::string& standard_error, const std::string& shown,
                        const std::string& outputs_shown) {
  std::string verdict = p.verdict;
  verdict.insert(verdict.rfind('(') + 1, outputs_shown);
  const std::string err = lf_lines(standard_error);
  ASSERT_TRUE(err.ends_with(verdict)) << err;
  for (size_t at = 0; at < err.size() - verdict.size(); at = err.find('\n', at) + 1)
    EXPECT_EQ(err.substr(at, std::strlen(p.name) + 2 + shown.size()), std::string(p.name) + ": " + shown) << err;
}

class CommandLine : public testing::TestWithParam<Program> {};

TEST_P(CommandLine, HelpVersionAndUsageErrors) {
  const Program& p = GetParam();
  const std::string name = p.name;
  const std::string dir = test_support::make_scratch_dir();
  test_support::write_file(dir + "/" + p.input, "English\r\n");
  const std::string usage = "Usage: " + name + " [";
  const std::string version = name + " " TOOLS_VERSION "\n";
  const std::string hint = "Try '" + name + " --help' for more information.\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_start;
    std::string err;
  };
  std::vector<Case> cases = {
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--version"}, 0, version, ""},
      {{"-V"}, 0, version, ""},
      {{"--bogus"}, 2, "", name + ": unknown option '--bogus'\n" + hint},
      {{"-x"}, 2, "", name + ": unknown option '-x'\n" + hint},
      {{"a", "b"}, 2, "", name + ": more than one directory given ('a' and 'b')\n" + hint},
      {{"-v"}, 2, "", name + ": unknown option '-v'\n" + hint},
  };
  // "/?" asks for the usage on Windows; elsewhere it names a directory.
  // On Windows an argument that starts with "/" and is no directory is an
  // option; elsewhere it names a directory.
  if (windows_build(p)) {
    cases.push_back({{"/?"}, 0, usage, ""});
    cases.push_back({{"/x"}, 2, "", name + ": unknown option '/x'\n" + hint});
  } else {
    cases.push_back({{"/?"}, 2, "", name + ": /?: cannot enter this directory: No such file or directory\n"});
    cases.push_back({{"/x"}, 2, "", name + ": /x: cannot enter this directory: No such file or directory\n"});
  }
  if (name == "frame") {
    const std::string twice = "frame: option '--html' given more than once\n" + hint;
    cases.push_back({{"--html", "a.html", "--html", "b.html"}, 2, "", twice});
    cases.push_back({{"--html=a.html", "--html", "a.html"}, 2, "", twice});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(name + " " + c.args[0]);
    const RunResult r = test_support::run_program(p.binary, dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(lf_lines(r.out).substr(0, c.out_start.size()), c.out_start);
    EXPECT_EQ(lf_lines(r.err), c.err);
    EXPECT_EQ(test_support::list_dir(dir), std::vector<std::string>{p.input}) << "nothing may be written";
  }
  // An argument that starts with "/" and names a directory is that
  // directory everywhere.
  const RunResult in_dir = test_support::run_program(p.binary, "/", {dir});
  EXPECT_NE(in_dir.status, 2) << in_dir.err;
  EXPECT_EQ(in_dir.err.find("unknown option"), std::string::npos) << in_dir.err;
}

// The directory argument, relative to where the program starts, in the
// scripts that a console code page cannot all hold; the outputs are those
// of the fixture case byte for byte.
TEST_P(CommandLine, DirectoryNamedInAnyScript) {
  const Program& p = GetParam();
  const std::string case_dir = std::string(FIXTURE_DIR) + "/" + p.fixture;
  for (const std::string name : {"Станция №2", "水处理", "Chaufferie été", "My Projects/Boiler house 2"}) {
    SCOPED_TRACE(name);
    const std::string base = project_named(p, name);
    std::vector<std::string> args = {name};
    // frame's page, named in Cyrillic, goes to the directory it started in.
    const std::string page = "карта " + std::string(p.name) + ".html";
    if (std::string(p.name) == "frame") args = {"--html", page, name};
    const RunResult r = test_support::run_program(p.binary, base, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // The system's separator after the directory as given.
    const std::string shown = name + (windows_build(p) ? "\\" : "/");
    expect_named_under(p, r.err, shown, shown);
    EXPECT_EQ(fixture_differences(case_dir, base + "/" + name), "");
    if (args.size() > 1) {
      EXPECT_TRUE(test_support::file_exists(base + "/" + page));
    }
  }
  const RunResult missing = test_support::run_program(p.binary, "/", {"Станция №3"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(lf_lines(missing.err),
            std::string(p.name) + ": Станция №3: cannot enter this directory: No such file or directory\n");
}

// The output directory named in another script and with a blank, relative
// to where the program starts, and DIR beside it: the outputs land there
// byte for byte, the inputs stay alone, and the verdict names the output
// with the directory as given and the system's separator.
TEST_P(CommandLine, OutputDirectoryNamedAsGiven) {
  const Program& p = GetParam();
  const std::string case_dir = std::string(FIXTURE_DIR) + "/" + p.fixture;
  const std::string base = project_named(p, "Станция №2"), out = "сборка 1";
  mkdir((base + "/" + out).c_str(), 0755);
  const RunResult r = test_support::run_program(p.binary, base, {"-o", out, "Станция №2"});
  EXPECT_EQ(r.status, 0);
  const std::string separator = windows_build(p) ? "\\" : "/";
  expect_named_under(p, r.err, "Станция №2" + separator, out + separator);
  EXPECT_EQ(test_support::list_dir(base + "/" + out), test_support::list_dir(case_dir + "/expected"));
  for (const std::string& name : test_support::list_dir(case_dir + "/expected"))
    EXPECT_TRUE(test_support::read_file(base + "/" + out + "/" + name) ==
                test_support::read_file(case_dir + "/expected/" + name))
        << name;
  EXPECT_EQ(test_support::list_dir(base + "/Станция №2"), test_support::list_dir(case_dir + "/input"));
}

// On Windows, through cmd.exe as a user types it: a relative directory in
// quotes with a closing backslash reaches the program as a quote, and
// names outside every code page come from the environment of a batch file.
TEST_P(CommandLine, ThroughCmdOnWindows) {
  const Program& p = GetParam();
  const std::string exe = test_support::other_build(p.binary);
  if (exe.empty()) GTEST_SKIP() << "runs on the Windows build (TOOLS_EXE_" << p.name << ")";
  std::string windows_exe = "Z:" + exe;
  std::replace(windows_exe.begin(), windows_exe.end(), '/', '\\');
  const std::string case_dir = std::string(FIXTURE_DIR) + "/" + p.fixture;
  struct Case {
    std::string name;
    std::string argument;   // as written in the batch file
    std::string shown;      // as the messages show it
  } cases[] = {
      {"My Projects/Boiler house 2", "\"My Projects\\Boiler house 2\\\"", "My Projects\\Boiler house 2\\"},
      {"Boiler house 2", "\"%TOOLS_DIR%\\\"", "Boiler house 2\\"},
      {"Станция №2", "\"%TOOLS_DIR%\\\"", "Станция №2\\"},
      {"水处理", "%TOOLS_DIR%", "水处理\\"},
      {"水处理", ".\\%TOOLS_DIR%\\", ".\\水处理\\"},
  };
  // The environment reaches cmd.exe in UTF-16 by the locale's character set.
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("TOOLS_EXE", windows_exe.c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " as " + c.argument);
    const std::string base = project_named(p, c.name);
    test_support::write_file(base + "/run.bat", "@\"%TOOLS_EXE%\" " + c.argument + "\r\n");
    setenv("TOOLS_DIR", c.name.c_str(), 1);
    std::vector<std::string> command = test_support::runner_command();
    command.insert(command.end(), {"cmd", "/c", "run.bat"});
    const RunResult r = test_support::run_program(command[0], base, {command.begin() + 1, command.end()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    expect_named_under(p, r.err, c.shown, c.shown);
    EXPECT_EQ(fixture_differences(case_dir, base + "/" + c.name), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, CommandLine,
    testing::Values(Program{"twingen", TWINGEN_BIN, "varexp.dat", "twingen/variables_rejected_records",
                            "twingen: 2 of 4 variable records rejected (simul.err)\n"},
                    Program{"frame", FRAME_BIN, "QX_check.txt", "frame/french_faults_and_conflict",
                            "frame: 1 conflict and 3 fault lines among 2 variables in 1 frame (QX_Map.csv)\n"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
