// The guard that keeps a run's outputs off its inputs: an output that is
// a symbolic or hard link to an input stops the run before anything is
// created or emptied, and the input keeps its bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <string>
#include <vector>

#include "test_support.h"
#include "textrec/file_guard.h"

namespace {

using test_support::list_dir;
using test_support::make_scratch_dir;
using test_support::read_file;
using test_support::write_file;

TEST(FileGuard, OutputThatIsAnInputStopsTheRunBeforeAnythingIsWritten) {
  const std::string check = "English\r\nSTART_EQT\r\nPlc1,3,Mod 984\r\n";
  const std::string varexp = "REG,C,Z,P,,,,,\"d\",0,0,0,0,0,0,0,E,0\r\n";
  struct Case {
    const char* what;
    const char* program;
    const char* input;
    const char* output;    // made a link to the input
    bool hard;
    const char* spelling;  // the input's name on disk
    int error_line;
  } cases[] = {
      {"frame, symbolic", FRAME_BIN, "QX_check.txt", "QX_Map.csv", false, "QX_check.txt", 10},
      {"frame, hard", FRAME_BIN, "QX_check.txt", "QX_Map.csv", true, "QX_check.txt", 10},
      {"frame, input in another case", FRAME_BIN, "QX_check.txt", "QX_Map.csv", false, "qx_CHECK.txt", 10},
      {"twingen, symbolic", TWINGEN_BIN, "varexp.dat", "varexp.int", false, "varexp.dat", 6},
      {"twingen, hard", TWINGEN_BIN, "varexp.dat", "varexp.int", true, "varexp.dat", 6},
      {"twingen, a later stage's output", TWINGEN_BIN, "comm.dat", "param.sim", false, "comm.dat", 6},
      {"twingen, the log", TWINGEN_BIN, "varexp.dat", "simul.err", true, "VAREXP.DAT", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = make_scratch_dir();
    const bool frame = std::string(c.program) == FRAME_BIN;
    std::vector<std::string> inputs;
    if (frame) {
      inputs = {c.spelling};
      write_file(dir + "/" + c.spelling, check);
    } else {
      for (std::string name : {"varexp.dat", "param.dat", "script.dat", "comm.dat"}) {
        if (name == c.input) name = c.spelling;
        inputs.push_back(name);
        write_file(dir + "/" + name, name == c.spelling ? varexp : "");
      }
    }
    const std::string target = dir + "/" + c.spelling, link_path = dir + "/" + c.output;
    ASSERT_EQ(c.hard ? link(target.c_str(), link_path.c_str()) : symlink(c.spelling, link_path.c_str()), 0);
    const std::string before = read_file(target);
    const test_support::RunResult r = test_support::run_program(c.program, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(frame ? "frame" : "twingen") + ": " + c.output +
                         ": this output is the same file as the input " + c.spelling +
                         " (a link to it), and writing it would destroy that input; nothing was written: remove " +
                         c.output + " (the link, not the input) and run again (error 75, line " +
                         std::to_string(c.error_line) + ")\n");
    EXPECT_EQ(read_file(target), before);
    inputs.push_back(c.output);
    std::sort(inputs.begin(), inputs.end());
    EXPECT_EQ(list_dir(dir), inputs) << "no output may be created";
  }
}

// The page of frame --html shares the guard's test of names: the check
// file and the map in any letter case, or through a link, are refused.
TEST(FileGuard, WouldReplace) {
  const std::string dir = make_scratch_dir();
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  write_file("QX_check.txt", "x");
  ASSERT_EQ(symlink("QX_check.txt", "page.html"), 0);
  ASSERT_EQ(mkdir("sub", 0755), 0);
  EXPECT_TRUE(textrec::would_replace("QX_check.txt", "QX_check.txt"));
  EXPECT_TRUE(textrec::would_replace("page.html", "QX_check.txt"));
  EXPECT_TRUE(textrec::would_replace("qx_map.CSV", "QX_Map.csv"));  // not there yet
  EXPECT_TRUE(textrec::would_replace(dir + "/QX_MAP.csv", "QX_Map.csv"));
  EXPECT_TRUE(textrec::would_replace("sub/../QX_Map.csv", "QX_Map.csv"));
  EXPECT_FALSE(textrec::would_replace("sub/QX_Map.csv", "QX_Map.csv"));
  EXPECT_FALSE(textrec::would_replace("QX_Map.csv.html", "QX_Map.csv"));
  EXPECT_FALSE(textrec::same_file("QX_check.txt", "missing"));
  ASSERT_EQ(chdir(saved), 0);
}

}  // namespace
