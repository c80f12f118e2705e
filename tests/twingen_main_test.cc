// The directory argument of twingen and the plain-words line of its error report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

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

// Standard error sent where standard output goes, as on a console: the two
// bells follow the console line's line end, and the plain words come after
// them.
TEST(TwingenMain, BellsFollowTheConsoleLineOnOneStream) {
  const std::string dir = empty_project();
  unlink((dir + "/varexp.dat").c_str());
  const test_support::RunResult r = run_program("/bin/sh", dir, {"-c", "exec \"$0\" 2>&1", TWINGEN_BIN});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(test_support::is_report_console(r.out, test_support::console_prefix(53, 6),
                                              "\a\atwingen: varexp.dat: file not found (error 53, line 6)\n"))
      << r.out;
}

// A variable record of 160 fields, with letter in field 17, field30 in
// field 30 and distinct texts elsewhere.
std::string variable_record(const std::string& letter, const std::string& field30 = "f30") {
  std::string line = "REG,C,Area,Pump,,,,,\"d\"";
  for (int field = 10; field <= 160; ++field)
    line += field == 17 ? "," + letter : field == 30 ? "," + field30 : ",f" + std::to_string(field);
  return line + "\r\n";
}

// The verdict line, --strict's status 3 and --quiet: a clean project, one
// with rejected records, and one with a warning only.
TEST(TwingenMain, VerdictStrictAndQuiet) {
  std::string records;
  for (int i = 0; i < 1200; ++i) records += variable_record("E");
  // Field 17 "EX" with a later field exactly "E": rejected.
  const std::string rejected = records + variable_record("EX", "E") + variable_record("EX", "E") + records;
  const std::string reason =
      ": error: the record is rejected into simul.err: its field 17, the source letter, reads \"EX\" and is not the "
      "letter \"E\" alone, while \",E,\" stands further on in the record; look for a comma too many or too few "
      "before field 17 (a quoted text with a comma shifts the fields)\n";
  const std::string verdict = "twingen: varexp.dat:1201" + reason + "twingen: varexp.dat:1202" + reason +
                              "twingen: 2 of 2,402 variable records rejected (simul.err)\n";
  const std::string warning =
      "twingen: simul.err: warning: no record was rejected in this run, so this simul.err is left from an "
      "earlier run and does not describe this one; delete it\n";
  struct Case {
    const char* what;
    std::string varexp;
    bool old_log;
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {"clean", records, false, {}, 0, ""},
      {"clean, strict", records, false, {"--strict"}, 0, ""},
      {"rejections", rejected, false, {}, 0, verdict},
      {"rejections, strict", rejected, false, {"--strict"}, 3, verdict},
      {"rejections, quiet", rejected, false, {"--quiet"}, 0, ""},
      {"rejections, strict and quiet", rejected, false, {"-q", "--strict"}, 3, ""},
      {"a warning", records, true, {}, 0, warning},
      {"a warning, strict", records, true, {"--strict"}, 3, warning},
      {"a warning, quiet", records, true, {"-q"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = empty_project();
    write_file(dir + "/varexp.dat", c.varexp);
    if (c.old_log) write_file(dir + "/simul.err", "\r\nold\r\n");
    const test_support::RunResult r = run_program(TWINGEN_BIN, dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
}

// Two runs in one directory over a project without OPC variables: the
// second stops at the rename with error 58 and names --replace; with it,
// the old varexp.OOO is replaced.
TEST(TwingenMain, SecondRunWithReplace) {
  const std::string dir = empty_project();
  write_file(dir + "/varexp.dat", "first\r\n");
  ASSERT_EQ(run_program(TWINGEN_BIN, dir).status, 0);
  write_file(dir + "/varexp.dat", "second\r\n");
  const test_support::RunResult again = run_program(TWINGEN_BIN, dir);
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err,
            "twingen: varexp.OOO: file already exists: it is left from an earlier run, so varexp.opc keeps its "
            "name; run with --replace to replace it (error 58, line 1400)\n");
  EXPECT_EQ(test_support::read_file(dir + "/varexp.OOO"), "first\r\n");
  const test_support::RunResult replaced = run_program(TWINGEN_BIN, dir, {"--replace"});
  EXPECT_EQ(replaced.status, 0);
  EXPECT_EQ(replaced.err, "");
  EXPECT_EQ(test_support::read_file(dir + "/varexp.OOO"), "second\r\n");
  EXPECT_FALSE(test_support::file_exists(dir + "/varexp.opc"));
  // With an OPC variable varexp.opc keeps its name: the old varexp.OOO
  // stays with a warning (which --strict counts), and --replace removes it.
  write_file(dir + "/varexp.dat", variable_record("O"));
  write_file(dir + "/RemoteIP.txt", "10.0.0.1\r\n");
  const test_support::RunResult stale = run_program(TWINGEN_BIN, dir, {"--strict"});
  EXPECT_EQ(stale.status, 3);
  EXPECT_EQ(stale.err,
            "twingen: varexp.OOO: warning: this run has OPC variables and keeps its list as varexp.opc, so this "
            "varexp.OOO is left from an earlier run without them and does not describe this one; delete it, or run "
            "with --replace, which removes it\n");
  EXPECT_EQ(test_support::read_file(dir + "/varexp.OOO"), "second\r\n");
  const std::string opc = test_support::read_file(dir + "/varexp.opc");
  EXPECT_EQ(run_program(TWINGEN_BIN, dir, {"--replace"}).err, "");
  EXPECT_FALSE(test_support::file_exists(dir + "/varexp.OOO"));
  EXPECT_EQ(test_support::read_file(dir + "/varexp.opc"), opc);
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

namespace {

// varexp.dat named instead of its directory stands for the directory; a
// varexp.OOO that is a directory stops the rename of --replace with error
// 5 in words that say so.
TEST(TwingenMain, VarexpNamedForItsDirectoryAndARenameOntoADirectory) {
  const std::string dir = empty_project();
  const std::string parent = dir.substr(0, dir.rfind('/')), name = dir.substr(dir.rfind('/') + 1);
  ASSERT_EQ(mkdir((dir + "/varexp.OOO").c_str(), 0755), 0);
  const test_support::RunResult r = run_program(TWINGEN_BIN, parent, {"--replace", name + "/varexp.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "twingen: " + name +
                       "/varexp.OOO: this is a directory, and a rename cannot replace a directory (illegal function "
                       "call); remove or rename that directory and run again (error 5, line 1400)\n");
  EXPECT_TRUE(test_support::file_exists(dir + "/varexp.opc"));
}

}  // namespace
