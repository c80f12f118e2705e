// The command line both programs share: --help, --version and usage errors.
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

struct Program {
  const char* name;
  const char* binary;
  const char* input;   // one input it reads, so that a run would write something
};

class CommandLine : public testing::TestWithParam<Program> {};

TEST_P(CommandLine, HelpVersionAndUsageErrors) {
  const Program& p = GetParam();
  const std::string name = p.name;
  const std::string dir = test_support::make_scratch_dir();
  test_support::write_file(dir + "/" + p.input, "English\r\n");
  const std::string hint = "Try '" + name + " --help' for more information.\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_start;
    std::string err;
  } cases[] = {
      {{"--help"}, 0, "Usage: " + name + " [", ""},
      {{"--version"}, 0, name + " 1.0.0\n", ""},
      {{"--bogus"}, 2, "", name + ": unknown option '--bogus'\n" + hint},
      {{"-x"}, 2, "", name + ": unknown option '-x'\n" + hint},
      {{"a", "b"}, 2, "", name + ": more than one directory given ('a' and 'b')\n" + hint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(name + " " + c.args[0]);
    const test_support::RunResult r = test_support::run_program(p.binary, dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out.substr(0, c.out_start.size()), c.out_start);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(test_support::list_dir(dir), std::vector<std::string>{p.input}) << "nothing may be written";
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLine,
                         testing::Values(Program{"twingen", TWINGEN_BIN, "varexp.dat"},
                                         Program{"frame", FRAME_BIN, "QX_check.txt"}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
