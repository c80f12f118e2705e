// The directory argument of twingen and the plain-words line of its error report.
#include <gtest/gtest.h>
#include <unistd.h>

#include "test_support.h"

namespace {

using test_support::make_scratch_dir;
using test_support::run_program;
using test_support::write_file;

// A project whose inputs are all empty.
std::string empty_project() {
  const std::string dir = make_scratch_dir();
  for (const char* name : {"varexp.dat", "param.dat", "script.dat", "comm.dat"}) write_file(dir + "/" + name, "");
  return dir;
}

TEST(TwingenMain, DirectoryArgument) {
  const std::string project = empty_project();
  const test_support::RunResult r = run_program(TWINGEN_BIN, "/", {project});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(test_support::file_exists(project + "/varexp.OOO"));
  EXPECT_TRUE(test_support::file_exists(project + "/com_slav.dat"));
  const test_support::RunResult missing = run_program(TWINGEN_BIN, "/", {project + "/none"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot enter this directory"), std::string::npos);
}

TEST(TwingenMain, PlainWordsOnStandardError) {
  struct Case {
    const char* what;
    const char* varexp;   // null: missing
    const char* err;
  } cases[] = {
      {"missing input", nullptr, "twingen: varexp.dat: file not found (error 53, line 6)\n"},
      {"malformed record", "X,1\r\nREG,a,b\r\n",
       "twingen: varexp.dat:2: the variable record has fewer commas than its conversion needs (illegal call) "
       "(error 5, line 360)\n"},
      {"OPC definition without RemoteIP.txt", "OPCDEF,s,n,x,1\r\n",
       "twingen: RemoteIP.txt: file not found: the OPC definitions of varexp.dat need it; write the remote node "
       "address (or EMPTY) into RemoteIP.txt (error 53, line 22)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = empty_project();
    if (c.varexp) write_file(dir + "/varexp.dat", c.varexp);
    else unlink((dir + "/varexp.dat").c_str());
    const test_support::RunResult r = run_program(TWINGEN_BIN, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(TwingenMain, FullDiskIsReported) {
  if (!test_support::file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string dir = empty_project();
  std::string records;
  for (int i = 0; i < 20000; ++i) records += "comment line " + std::to_string(i) + "\r\n";
  write_file(dir + "/varexp.dat", records);
  ASSERT_EQ(symlink("/dev/full", (dir + "/varexp.eqt").c_str()), 0);
  const test_support::RunResult r = run_program(TWINGEN_BIN, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(test_support::is_report_console(r.out, test_support::console_prefix(61, 29), "\a\a")) << r.out;
  EXPECT_EQ(r.err.substr(0, 44), "twingen: varexp.eqt: disk full: the output c");
  // What went to the other outputs before the fault is on disk.
  EXPECT_EQ(test_support::read_file(dir + "/varexp.int").substr(0, 16), "comment line 0\r\n");
  EXPECT_FALSE(test_support::file_exists(dir + "/param.sim"));
}

}  // namespace
