// frame under injected faults: the map on a full disk when it is closed,
// and a directory where the check file or the map should be.  The report
// cannot then write its line to the map, so the fatal message ends the run;
// the check file and an old map stay as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "test_support.h"

namespace {

using test_support::file_exists;
using test_support::read_file;
using test_support::write_file;

const char kCheck[] =
    "English\r\nSTART_EQT\r\nPLC1,1,JBUS\r\nSTART_FRAME\r\nNET1,PLC1,FR1,\r\n2,10,X,100,WORD,,\r\n\r\n\r\n"
    "REG,C,ZONE1,PUMP,SPEED,,,,\"Pump speed\",NET1,PLC1,FR1,I,0,0,16,\r\n";
const char kOldMap[] = "left by an earlier run\r\n";

enum class Fault { map_on_full_disk, check_file_is_directory, map_is_directory };

struct Case {
  const char* what;
  Fault fault;
  int error_number;
  int error_line;
};

// A small map reaches the disk only when the run closes it.
const Case kFullDisk = {"map on a full disk", Fault::map_on_full_disk, 61, 14};
const Case kDirectories[] = {
    {"check file is a directory", Fault::check_file_is_directory, 75, 6},
    {"map is a directory", Fault::map_is_directory, 75, 10},
};

void run_case(const Case& c) {
  SCOPED_TRACE(c.what);
  const std::string dir = test_support::make_scratch_dir();
  const std::string check = dir + "/QX_check.txt", map = dir + "/QX_Map.csv";
  if (c.fault == Fault::check_file_is_directory) {
    ASSERT_EQ(mkdir(check.c_str(), 0755), 0);
    write_file(map, kOldMap);
  } else {
    write_file(check, kCheck);
  }
  if (c.fault == Fault::map_on_full_disk) {
    ASSERT_EQ(symlink("/dev/full", map.c_str()), 0);
  }
  if (c.fault == Fault::map_is_directory) {
    ASSERT_EQ(mkdir(map.c_str(), 0755), 0);
  }

  const test_support::RunResult r = test_support::run_program(FRAME_BIN, dir);
  EXPECT_EQ(r.status, 1);
  const std::string prefix = test_support::console_prefix(c.error_number, c.error_line);
  EXPECT_EQ(r.out.substr(0, prefix.size()), prefix) << r.out;
  EXPECT_NE(r.out.find("\r\n\r\nFatal fault: error "), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("frame: "), 0u) << r.err;

  if (c.fault == Fault::check_file_is_directory) {
    EXPECT_EQ(read_file(map), kOldMap);
  } else {
    EXPECT_EQ(read_file(check), kCheck);
  }
  if (c.fault == Fault::map_is_directory) {
    struct stat st;
    EXPECT_TRUE(stat(map.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  }
  EXPECT_EQ(test_support::list_dir(dir).size(), 1u) << "no other file may appear";
  std::filesystem::remove_all(dir);
}

TEST(FrameFaultInjection, MapOnAFullDisk) {
  if (!file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  run_case(kFullDisk);
}

// A run that ends through the report with the map still in its buffer: the
// report's line goes into it, and closing it on a full disk is a fault
// inside the report, which the fatal message tells.
TEST(FrameFaultInjection, MapOnAFullDiskClosedByTheReport) {
  if (!file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string dir = test_support::make_scratch_dir();
  write_file(dir + "/QX_check.txt", std::string(kCheck) + "START_EQT\r\n");
  ASSERT_EQ(symlink("/dev/full", (dir + "/QX_Map.csv").c_str()), 0);
  const test_support::RunResult r = test_support::run_program(FRAME_BIN, dir);
  EXPECT_EQ(r.status, 1);
  const std::string prefix = test_support::console_prefix(62, 72);
  EXPECT_EQ(r.out.substr(0, prefix.size()), prefix) << r.out;
  EXPECT_NE(r.out.find(" \r\n\r\nFatal fault: error 61 "), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("frame: "), 0u) << r.err;
  std::filesystem::remove_all(dir);
}

TEST(FrameFaultInjection, DirectoryInPlaceOfAFile) {
  for (const Case& c : kDirectories) run_case(c);
}

// A console that cannot take the error report (its reader has ended) must
// not cost the map what was written before the fault; at most the report's
// own last line may be missing.
TEST(FrameFaultInjection, ConsoleThatCannotBeWritten) {
  const std::string check = std::string(kCheck) + "START_EQT\r\n";
  const std::string shown = test_support::make_scratch_dir(), closed = test_support::make_scratch_dir();
  write_file(shown + "/QX_check.txt", check);
  write_file(closed + "/QX_check.txt", check);
  EXPECT_EQ(test_support::run_program(FRAME_BIN, shown).status, 1);
  const test_support::RunResult r = test_support::run_program_console_closed(FRAME_BIN, closed);
  EXPECT_EQ(r.status, 1) << "128 + signal number when killed";
  const std::string full = read_file(shown + "/QX_Map.csv");
  const size_t report_line = full.rfind("Internal Error Number ");
  ASSERT_NE(report_line, std::string::npos);
  ASSERT_TRUE(file_exists(closed + "/QX_Map.csv"));
  const std::string map = read_file(closed + "/QX_Map.csv");
  EXPECT_TRUE(map == full || map == full.substr(0, report_line)) << map;
  std::filesystem::remove_all(shown);
  std::filesystem::remove_all(closed);
}

}  // namespace
