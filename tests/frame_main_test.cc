// The directory argument of frame and the plain-words line of its error report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using test_support::make_scratch_dir;
using test_support::run_program;
using test_support::write_file;

std::string check_dir(const std::string& check) {
  const std::string dir = make_scratch_dir();
  write_file(dir + "/QX_check.txt", check);
  return dir;
}

TEST(FrameMain, DirectoryArgument) {
  const std::string dir = check_dir("English\r\nSTART_EQT\r\nPlc1,3,Mod 984\r\n");
  const test_support::RunResult r = run_program(FRAME_BIN, "/", {dir});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(test_support::read_file(dir + "/QX_Map.csv"), "** Equipment :Plc1 Type MOD 984\r\n");
}

TEST(FrameMain, PlainWordsOnStandardError) {
  // A row of more than 32767 bytes: a long data type is put before every
  // address, and the line is as long as a line may be.
  const std::string long_row = "English\r\nSTART_EQT\r\nP,1,plain\r\nSTART_FRAME\r\nN,P,F,\r\n2,10,x,0," +
                               std::string(100, 'D') + ",,\r\n-\r\n-\r\nR,C," + std::string(32767 - 30, 'N') +
                               ",,,,,,\"a\",N,P,F,I,0,0,16,\r\n";
  struct Case {
    const char* what;
    const char* check;   // null: missing
    const char* err;
  } cases[] = {
      {"missing check file", nullptr, "frame: QX_check.txt: file not found (error 53, line 6)\n"},
      {"frame items end early", "English\r\nSTART_FRAME\r\nA,B\r\n2,10\r\n",
       "frame: QX_check.txt:4: the file ended before the frame's seven items were read (error 62, line 112)\n"},
      {"variable line without commas", "English\r\nB,1,2,3,\r\nREG,a\r\nB,1\r\n",
       "frame: QX_check.txt:3: the variable line lacks a comma needed to cut its fields (illegal call) "
       "(error 5, line 25)\n"},
      {"row too long", long_row.c_str(),
       "frame: QX_check.txt:9: the row of the variable line would be longer than 32767 bytes (illegal call) "
       "(error 5, line 35)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = make_scratch_dir();
    if (c.check) write_file(dir + "/QX_check.txt", c.check);
    const test_support::RunResult r = run_program(FRAME_BIN, dir);
    EXPECT_EQ(r.status, 1);
    // (A fault line before the fault is listed before its words.)
    EXPECT_TRUE(r.err.ends_with(c.err)) << r.err;
  }
}

// The verdict line after a run that ended normally, --strict's status 3
// and --quiet, on a clean check file, one with conflicts and fault lines,
// and one with a warning only.
TEST(FrameMain, VerdictStrictAndQuiet) {
  const std::string frame =
      "English\r\nSTART_EQT\r\nPLC1,1,S7\r\nSTART_FRAME\r\nN,P,F,\r\n2,250,X,10,DB WORD,,4#1\r\n\r\n\r\n";
  const std::string variable = "REG,C,Z,V,,,,,\"V\",N,P,F,I,0,0,16,\r\n";
  const std::string conflict =
      ": error: bit 0 (address DB WORD -10) is held by line 9: not placed; move one of the two variables, or remove a line "
      "given twice\n";
  const std::string verdict =
      "frame: QX_check.txt:10" + conflict + "frame: QX_check.txt:11" + conflict +
      "frame: QX_check.txt:217: error: the type designator is not one of the known types (type designator \"Q\") in "
      "frame \"N P F\", so the variable is not placed; correct the type designator\n"
      "frame: 2 conflicts and 1 fault line among 202 variables in 2 frames (QX_Map.csv)\n";
  std::string many;
  for (int i = 0; i < 200; ++i) many += "REG,C,Z,V" + std::to_string(i) + ",,,,,\"V\",N,P,F,I," + std::to_string(2 * i) + ",0,16,\r\n";
  // Two conflicts in the first frame; in the second 200 variables and one of an unknown type (placed, and
  // reported with a fault line).
  const std::string faulty = frame + variable + variable + variable + frame.substr(frame.find("START_FRAME")) + many +
                             "REG,C,Z,V,,,,,\"V\",N,P,F,Q,450,0,16,\r\n";
  const std::string warning =
      "frame: QX_check.txt:1: warning: the language line \"English \" is not exactly English, so the map is in "
      "French; write English alone on the first line, without blanks\n";
  struct Case {
    const char* what;
    std::string check;
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {"clean", frame + variable, {}, 0, ""},
      {"clean, strict", frame + variable, {"--strict"}, 0, ""},
      {"conflicts and a fault line", faulty, {}, 0, verdict},
      {"conflicts and a fault line, strict", faulty, {"--strict"}, 3, verdict},
      {"conflicts and a fault line, quiet", faulty, {"-q"}, 0, ""},
      {"conflicts and a fault line, strict and quiet", faulty, {"--quiet", "--strict"}, 3, ""},
      {"a warning", "English \r\n", {}, 0, warning},
      {"a warning, strict", "English \r\n", {"--strict"}, 3, warning},
      {"a warning, quiet", "English \r\n", {"-q"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = check_dir(c.check);
    const test_support::RunResult r = run_program(FRAME_BIN, dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
  // A fault still ends with 1 and its words, quiet or not.
  const test_support::RunResult fault = run_program(FRAME_BIN, check_dir(frame + "START_EQT\r\n"), {"-q", "--strict"});
  EXPECT_EQ(fault.status, 1);
  EXPECT_EQ(fault.err.substr(0, 23), "frame: QX_check.txt:9: ");
}

TEST(FrameMain, FullDiskIsReported) {
  if (!test_support::file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string check = "English\r\nSTART_FRAME\r\nK\r\n0,1,x,0,W,,\r\n\r\n\r\n";
  for (int i = 0; i < 20000; ++i) check += "line " + std::to_string(i) + "\r\n";
  const std::string dir = check_dir(check);
  ASSERT_EQ(symlink("/dev/full", (dir + "/QX_Map.csv").c_str()), 0);
  const test_support::RunResult r = run_program(FRAME_BIN, dir);
  EXPECT_EQ(r.status, 1);
  // The report's own line to the map fails as well: the fatal message ends the run.
  EXPECT_TRUE(test_support::is_report_console(
      r.out, test_support::console_prefix(61, 20),
      "\r\nFatal fault: error 61 at line 20 in the report of error 61 at line 20\r\n"))
      << r.out;
  EXPECT_TRUE(r.err.ends_with("\nframe: QX_Map.csv: disk full: the output could not be written (error 61, line 20)\n"))
      << r.err;
}

// Under a limit on address space (ulimit -v) frame writes the same map:
// it needs little memory and asks for no more as the input grows.
TEST(FrameMain, SameMapUnderAnAddressSpaceLimit) {
  std::string check = "English\r\nSTART_EQT\r\nPLC1,1,S7\r\n";
  for (int f = 0; f < 400; ++f) {
    check += "START_FRAME\r\nNET1,PLC1,FR" + std::to_string(f) + ",\r\n2,100,X,10,DB WORD,,4#1\r\n\r\n\r\n";
    for (int i = 0; i < 40; ++i)
      check += "REG,C,Z,P" + std::to_string(i) + ",S,,,,\"P\",NET1,PLC1,FR" + std::to_string(f) + ",I," +
               std::to_string(2 * i) + ",0,16,\r\n";
  }
  const std::string dir = check_dir(check);
  auto run_limited = [&](const char* kilobytes, const char* option) {
    return run_program("/bin/sh", dir,
                       {"-c", std::string("ulimit -v ") + kilobytes + " && exec \"$0\" $1", FRAME_BIN, option});
  };
  // A sanitizer's build reserves far more address space than any of these.
  if (run_limited("40000", "--version").status != 0) GTEST_SKIP() << "the build cannot start under ulimit -v";
  ASSERT_EQ(run_program(FRAME_BIN, dir).status, 0);
  const std::string map = test_support::read_file(dir + "/QX_Map.csv");
  for (const char* kilobytes : {"40000", "80000", "150000", "400000", "900000"}) {
    SCOPED_TRACE(std::string("ulimit -v ") + kilobytes);
    const test_support::RunResult r = run_limited(kilobytes, "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(test_support::read_file(dir + "/QX_Map.csv") == map);
  }
}

}  // namespace

namespace {

// The check file named instead of its directory stands for the directory:
// the same map, and messages that name the file as under its directory.
TEST(FrameMain, TheCheckFileNamedForItsDirectory) {
  const std::string dir = check_dir("English \r\nSTART_EQT\r\nPlc1,3,Mod 984\r\n");
  const std::string parent = dir.substr(0, dir.rfind('/')), name = dir.substr(dir.rfind('/') + 1);
  for (const std::string& arg : {name + "/QX_check.txt", name + "/qx_CHECK.txt", dir + "/QX_check.txt"}) {
    SCOPED_TRACE(arg);
    unlink((dir + "/QX_Map.csv").c_str());
    const test_support::RunResult r = run_program(FRAME_BIN, parent, {arg});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(test_support::read_file(dir + "/QX_Map.csv"), "** Equipement :Plc1 Type MOD 984\r\n");
    const std::string shown = arg.substr(0, arg.rfind('/')) + "/QX_check.txt:1: warning: the language line";
    EXPECT_EQ(r.err.substr(0, 7 + shown.size()), "frame: " + shown) << r.err;
  }
  // Alone, it is the current directory; another file is no directory.
  EXPECT_EQ(run_program(FRAME_BIN, dir, {"QX_check.txt"}).err.substr(0, 36), "frame: QX_check.txt:1: warning: the ");
  const test_support::RunResult other = run_program(FRAME_BIN, parent, {name + "/QX_Map.csv"});
  EXPECT_EQ(other.status, 2);
}

}  // namespace
