// frame under injected faults: the map on a full disk when it is closed,
// and a directory where the check file or the map should be.  The report
// cannot then write its line to the map, so the fatal message ends the run;
// the check file and an old map stay as they were.  Then the ways a run
// may be started: without standard output and error, with a small stack,
// with little memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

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

// Started without standard output and error, a run that ends through the
// report leaves the same map as one started with them: the plain words
// and the console line go nowhere, not into the map.
TEST(FrameFaultInjection, StartedWithoutStandardOutputAndError) {
  const std::string check = std::string(kCheck) + "START_EQT\r\n";
  const std::string shown = test_support::make_scratch_dir(), closed = test_support::make_scratch_dir();
  write_file(shown + "/QX_check.txt", check);
  write_file(closed + "/QX_check.txt", check);
  EXPECT_EQ(test_support::run_program(FRAME_BIN, shown).status, 1);
  test_support::StartWith how;
  how.without_output_and_error = true;
  EXPECT_EQ(test_support::run_program_started_with(FRAME_BIN, closed, how).status, 1);
  EXPECT_EQ(read_file(closed + "/QX_Map.csv"), read_file(shown + "/QX_Map.csv"));
  EXPECT_EQ(read_file(closed + "/QX_check.txt"), check);
  std::filesystem::remove_all(shown);
  std::filesystem::remove_all(closed);
}

#if !defined(__SANITIZE_ADDRESS__)  // the sanitizers' own needs of stack and memory

// The map and the page of the bundled example, as a run without limits
// writes them, in `dir`.
std::string example_run(const std::string& dir) {
  write_file(dir + "/QX_check.txt", read_file(std::string(FIXTURE_DIR) + "/../../examples/QX_check.txt"));
  const test_support::RunResult r = test_support::run_program(FRAME_BIN, dir, {"--html", dir + "/p.html"});
  EXPECT_EQ(r.status, 0) << r.err;
  return read_file(dir + "/QX_Map.csv") + read_file(dir + "/p.html");
}

// A stack of 16 KiB (ulimit -s 16) is enough, also for the findings
// written as SARIF: the run's records and buffers are not on it.  Where
// the stack starts varies from run to run.
TEST(FrameFaultInjection, SmallStack) {
  const std::string dir = test_support::make_scratch_dir(), findings = test_support::make_scratch_dir() + "/f.sarif";
  const std::string clean = example_run(dir);
  test_support::StartWith how;
  how.stack_limit = 16 * 1024;
  for (int i = 0; i < 30; ++i) {
    std::filesystem::remove(dir + "/QX_Map.csv");
    std::filesystem::remove(dir + "/p.html");
    std::vector<std::string> args = {"--html", dir + "/p.html"};
    if (i % 2 == 1) args.insert(args.end(), {"--format", "sarif", "--findings", findings});
    const test_support::RunResult r = test_support::run_program_started_with(FRAME_BIN, dir, how, args);
    ASSERT_EQ(r.status, 0) << "run " << i << ": " << r.err;
    EXPECT_EQ(read_file(dir + "/QX_Map.csv") + read_file(dir + "/p.html"), clean);
  }
  std::filesystem::remove_all(dir);
}

// With too little memory the run ends through the report as error 14 in
// the plain words "out of memory", never by a crash and never in another
// fault's words; with enough it writes what it always writes.
TEST(FrameFaultInjection, LowMemory) {
  const std::string dir = test_support::make_scratch_dir();
  const std::string clean = example_run(dir);
  const std::string check = read_file(dir + "/QX_check.txt");
  int short_runs = 0, whole_runs = 0;
  for (const long limit : test_support::memory_limits_that_start(FRAME_BIN)) {
    SCOPED_TRACE(std::to_string(limit) + " bytes of address space");
    std::filesystem::remove(dir + "/QX_Map.csv");
    std::filesystem::remove(dir + "/p.html");
    test_support::StartWith how;
    how.memory_limit = limit;
    const test_support::RunResult r = test_support::run_program_started_with(FRAME_BIN, dir, how, {"--html", dir + "/p.html"});
    if (r.status == 0) {
      ++whole_runs;
      EXPECT_EQ(read_file(dir + "/QX_Map.csv") + read_file(dir + "/p.html"), clean);
    } else {
      ++short_runs;
      ASSERT_EQ(r.status, 1) << r.err;
      EXPECT_EQ(r.out.substr(0, 14 + 14), test_support::console_prefix(14, 0).substr(0, 28)) << r.out;
      EXPECT_EQ(r.err.rfind("frame: out of memory (error 14, line ", 0), 0u) << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
    EXPECT_EQ(read_file(dir + "/QX_check.txt"), check);
  }
  EXPECT_GT(short_runs, 0) << "no limit was low enough to fail an allocation";
  EXPECT_GT(whole_runs, 0);
  std::filesystem::remove_all(dir);
}

#endif

// The map's buffer first fills during a frame's summary: the disk is full
// when it is written out, and the fault names the summary's line in which
// that happened, a gap line (error line number 360) or a row (70), as the
// summary writes them one by one.  Equipment names of a few lengths move
// the buffer's end over the lines of the summary; the kind of line in which
// it falls is read from the map of a run on a real disk.
TEST(FrameFaultInjection, MapBufferFilledInTheSummaryOnAFullDisk) {
  if (!file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  constexpr size_t kBufferSize = 256 * 1024;
  int gap_lines = 0, rows = 0;
  for (int pad = 0; pad < 80 && (gap_lines == 0 || rows == 0); ++pad) {
    std::string check = "English\r\nSTART_EQT\r\nPLC" + std::string(static_cast<size_t>(pad), 'x') + ",1,JBUS\r\n";
    for (int frame = 0; frame < 3; ++frame) {
      check += "START_FRAME\r\nNET1,PLC1,FR1,\r\n2,4096,X,100,WORD,,\r\n\r\n\r\n";
      // Variables of one bit two bits apart: a gap line before every row.
      for (int bit = 0; bit < 4094; bit += 2)
        check += "REG,C,ZONE1,PUMP,SPEED" + std::to_string(bit) + ",,,,\"Pump speed\",NET1,PLC1,FR1,B," +
                 std::to_string(bit / 8) + "," + std::to_string(bit % 8) + ",1,\r\n";
    }
    const std::string dir = test_support::make_scratch_dir();
    write_file(dir + "/QX_check.txt", check);
    ASSERT_EQ(test_support::run_program(FRAME_BIN, dir).status, 0);
    const std::string map = read_file(dir + "/QX_Map.csv");
    ASSERT_GT(map.size(), kBufferSize);
    // The line that would hold the byte after the buffer's last is the one
    // whose write finds the buffer full.
    const size_t line_start = map.rfind("\r\n", kBufferSize - 2) + 2;
    const bool gap = map.compare(line_start, 7, "; Gap =") == 0;
    const bool row = map.compare(line_start, 5, ";WORD") == 0;
    if (!gap && !row) {
      std::filesystem::remove_all(dir);
      continue;
    }
    (gap ? gap_lines : rows) += 1;
    std::filesystem::remove(dir + "/QX_Map.csv");
    ASSERT_EQ(symlink("/dev/full", (dir + "/QX_Map.csv").c_str()), 0);
    for (const std::string& fast_paths : {std::string(), test_support::kNoFastPaths}) {
      const test_support::RunResult r = test_support::run_program(FRAME_BIN, dir, {}, fast_paths);
      EXPECT_EQ(r.status, 1);
      const std::string prefix = test_support::console_prefix(61, gap ? 360 : 70);
      EXPECT_EQ(r.out.substr(0, prefix.size()), prefix) << "pad " << pad << ": " << r.out;
    }
    std::filesystem::remove_all(dir);
  }
  EXPECT_GT(gap_lines, 0);
  EXPECT_GT(rows, 0);
}

}  // namespace
