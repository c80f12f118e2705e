// The output directory (-o, --output-dir): outputs named in it and shown
// as given, and whole runs that read one directory and write another: a
// read-only export, the rename and the stale-file check there, the link
// guard across the two directories, and the usage errors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "textrec/output_directory.h"
#include "textrec/stop_text.h"
#include "textrec/text_input.h"
#include "textrec/warnings.h"

namespace {

using test_support::file_exists;
using test_support::list_dir;
using test_support::make_scratch_dir;
using test_support::read_file;
using test_support::run_program;
using test_support::RunResult;
using test_support::write_file;

TEST(OutputDirectory, NamesAndMessages) {
  EXPECT_EQ(textrec::output_path("varexp.int"), "varexp.int");
  EXPECT_EQ(textrec::path_as_given("varexp.int"), "varexp.int");
  textrec::set_output_directory("/start/build/out", "build/out");
  EXPECT_EQ(textrec::output_path("varexp.int"), "/start/build/out/varexp.int");
  EXPECT_EQ(textrec::output_path("/elsewhere/page.html"), "/elsewhere/page.html");
  EXPECT_EQ(textrec::output_path("sub/page.html"), "sub/page.html");
  EXPECT_EQ(textrec::path_as_given("/start/build/out/varexp.int"), "build/out/varexp.int");
  EXPECT_EQ(textrec::path_as_given("/start/build/out/sub/x"), "/start/build/out/sub/x");
  EXPECT_EQ(textrec::path_as_given("/start/build/outside"), "/start/build/outside");
  EXPECT_EQ(textrec::path_as_given("varexp.dat"), "varexp.dat");
  textrec::set_output_directory("/start/out/", "out/");
  EXPECT_EQ(textrec::output_path("QX_Map.csv"), "/start/out/QX_Map.csv");
  EXPECT_EQ(textrec::path_as_given("/start/out/QX_Map.csv"), "out/QX_Map.csv");
  textrec::set_output_directory("", "");
  EXPECT_EQ(textrec::output_path("QX_Map.csv"), "QX_Map.csv");
  EXPECT_EQ(textrec::path_in_directory("", "a"), "a");
}

// What an interrupt would say while an output of the output directory is
// open: its name with the directory as given.
TEST(OutputDirectory, InterruptNamesTheOutputAsGiven) {
  const std::string out = make_scratch_dir();
  textrec::begin_messages("twingen", textrec::FindingsChoice(), false, "");
  textrec::set_output_directory(out, "build/out");
  textrec::open_text_file(textrec::output_path("varexp.int"), 9, textrec::FileMode::output);
  std::string said;
  textrec::platform::stop_text::write_message("SIGINT", [&](const char* text, size_t size) { said.append(text, size); });
  textrec::close_all_files();
  textrec::set_output_directory("", "");
  EXPECT_EQ(said, "twingen: stopped by SIGINT while writing build/out/varexp.int, which is incomplete; no input was "
                  "changed\n");
  EXPECT_TRUE(file_exists(out + "/varexp.int"));
}

// A scratch directory holding an export in `in/` and an empty `out/`.
struct Place {
  std::string base, in, out;
};

Place two_directories(const std::vector<std::pair<std::string, std::string>>& files) {
  Place p;
  p.base = make_scratch_dir();
  p.in = p.base + "/in";
  p.out = p.base + "/out";
  mkdir(p.in.c_str(), 0755);
  mkdir(p.out.c_str(), 0755);
  for (const auto& [name, bytes] : files) write_file(p.in + "/" + name, bytes);
  return p;
}

const std::vector<std::pair<std::string, std::string>> kEmptyProject = {
    {"varexp.dat", ""}, {"param.dat", ""}, {"script.dat", ""}, {"comm.dat", ""}};
const std::string kCheck = "English\r\nSTART_EQT\r\nPlc1,3,Mod 984\r\n";

// The program run as a user without rights over the export (root's runs
// ignore the mode bits, so root runs it as nobody through setpriv).
RunResult run_without_write_rights(const Place& p, const std::string& binary, const std::vector<std::string>& args) {
  chmod(p.base.c_str(), 0755);
  chmod(p.out.c_str(), 0777);
  chmod(p.in.c_str(), 0555);
  if (geteuid() != 0) return run_program(binary, p.base, args);
  std::vector<std::string> as_nobody = {"--reuid=65534", "--regid=65534", "--clear-groups", binary};
  as_nobody.insert(as_nobody.end(), args.begin(), args.end());
  return run_program("setpriv", p.base, as_nobody);
}

TEST(OutputDirectory, ReadOnlyExport) {
  // (As nobody the programs must still be reachable: a checkout under a
  // home directory of mode 0700 is not.)
  for (const char* program : {TWINGEN_BIN, FRAME_BIN})
    if (geteuid() == 0 &&
        run_program("setpriv", "/", {"--reuid=65534", "--regid=65534", "--clear-groups", program, "--version"})
                .status != 0)
      GTEST_SKIP() << "cannot run " << program << " without root's rights here";
  struct Case {
    const char* program;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> outputs;
  } cases[] = {
      {TWINGEN_BIN, kEmptyProject, {"com_slav.dat", "param.sim", "script.sim", "varexp.OOO", "varexp.eqt", "varexp.int"}},
      {FRAME_BIN, {{"QX_check.txt", kCheck}}, {"QX_Map.csv"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const Place p = two_directories(c.files);
    const RunResult refused = run_without_write_rights(p, c.program, {"in"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("permission denied (error 70"), std::string::npos) << refused.err;
    const RunResult r = run_without_write_rights(p, c.program, {"-o", "out", "in"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(list_dir(p.out), c.outputs);
    EXPECT_EQ(list_dir(p.in).size(), c.files.size());
  }
}

// The rename to varexp.OOO and the check for a simul.err of an earlier run
// happen in the output directory, and the messages name it as given.
TEST(OutputDirectory, RenameAndStaleFilesInTheOutputDirectory) {
  const Place p = two_directories(kEmptyProject);
  write_file(p.in + "/varexp.OOO", "beside the inputs\r\n");
  write_file(p.in + "/simul.err", "beside the inputs\r\n");
  const RunResult first = run_program(TWINGEN_BIN, p.base, {"--output-dir=out", "in"});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.err, "");
  EXPECT_TRUE(file_exists(p.out + "/varexp.OOO"));
  EXPECT_FALSE(file_exists(p.out + "/varexp.opc"));
  write_file(p.out + "/simul.err", "old\r\n");
  const RunResult second = run_program(TWINGEN_BIN, p.base, {"--output-dir", "out", "in"});
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.err,
            "twingen: out/simul.err: warning: no record was rejected in this run, so this out/simul.err is left "
            "from an earlier run and does not describe this one; delete it\n"
            "twingen: out/varexp.OOO: file already exists: it is left from an earlier run, so varexp.opc keeps its "
            "name; run with --replace to replace it (error 58, line 1400)\n");
  EXPECT_TRUE(file_exists(p.out + "/varexp.opc"));
  EXPECT_EQ(run_program(TWINGEN_BIN, p.in, {"-o", "../out", "--replace"}).status, 0);
  EXPECT_FALSE(file_exists(p.out + "/varexp.opc"));
  EXPECT_EQ(read_file(p.in + "/varexp.OOO"), "beside the inputs\r\n");
  EXPECT_EQ(read_file(p.in + "/simul.err"), "beside the inputs\r\n");
  // The verdicts name the output directory too.
  // (Field 17 "EX" with a later field exactly "E": rejected.)
  std::string rejected = "REG,C,Area,Pump,,,,,\"d\"";
  for (int field = 10; field <= 160; ++field) rejected += field == 17 ? ",EX" : field == 30 ? ",E" : ",f";
  write_file(p.in + "/varexp.dat", rejected + "\r\n");
  EXPECT_EQ(run_program(TWINGEN_BIN, p.base, {"-o", "out", "--replace", "in"}).err,
            "twingen: in/varexp.dat:1: error: the record is rejected into simul.err: its field 17, the source letter, "
            "reads \"EX\" and is not the letter \"E\" alone, while \",E,\" stands further on in the record; look for "
            "a comma too many or too few before field 17 (a quoted text with a comma shifts the fields)\n"
            "twingen: 1 of 1 variable record rejected (out/simul.err)\n");
  write_file(p.in + "/QX_check.txt",
             "English\r\nSTART_FRAME\r\nK\r\n0,1,x,0,W,,\r\n\r\n\r\nREG,C,Z,V,,,,,\"V\",N,P,F,I,0,0,16,\r\n");
  EXPECT_EQ(run_program(FRAME_BIN, p.base, {"-o", "out", "in"}).err,
            "frame: in/QX_check.txt:7: error: the variable line does not hold the key of its frame (key \"K\") in "
            "frame \"K\", so the variable is not placed; write the line under its frame, or correct the key in it\n"
            "frame: 1 fault line among 0 variables in 1 frame (out/QX_Map.csv)\n");
}

// The guard compares every output in the output directory with every
// input of the export, and names the output as given.
TEST(OutputDirectory, LinkGuardAcrossTheDirectories) {
  struct Case {
    const char* program;
    const char* input;
    const char* output;
    int error_line;
  } cases[] = {
      {FRAME_BIN, "QX_check.txt", "QX_Map.csv", 10},
      {TWINGEN_BIN, "varexp.dat", "varexp.int", 6},
      {TWINGEN_BIN, "comm.dat", "com_slav.dat", 6},
      {TWINGEN_BIN, "varexp.dat", "simul.err", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.output);
    Place p = two_directories(kEmptyProject);
    write_file(p.in + "/" + c.input, kCheck);
    ASSERT_EQ(symlink((std::string("../in/") + c.input).c_str(), (p.out + "/" + c.output).c_str()), 0);
    const RunResult r = run_program(c.program, p.base, {"-o", "out", "in"});
    EXPECT_EQ(r.status, 1);
    const std::string name = std::string(c.program) == FRAME_BIN ? "frame" : "twingen";
    EXPECT_EQ(r.err, name + ": out/" + c.output + ": this output is the same file as the input in/" + c.input +
                         " (a link to it), and writing it would destroy that input; nothing was written: remove out/" +
                         c.output + " (the link, not the input) and run again (error 75, line " +
                         std::to_string(c.error_line) + ")\n");
    EXPECT_EQ(read_file(p.in + "/" + c.input), kCheck);
    EXPECT_EQ(list_dir(p.out), std::vector<std::string>{c.output});
  }
  // Without -o the outputs beside the inputs are named with DIR as given,
  // as the input is.
  {
    Place p = two_directories({{"QX_check.txt", kCheck}});
    ASSERT_EQ(symlink("QX_check.txt", (p.in + "/QX_Map.csv").c_str()), 0);
    EXPECT_EQ(run_program(FRAME_BIN, p.base, {"in"}).err,
              "frame: in/QX_Map.csv: this output is the same file as the input in/QX_check.txt (a link to it), and "
              "writing it would destroy that input; nothing was written: remove in/QX_Map.csv (the link, not the "
              "input) and run again (error 75, line 10)\n");
  }
  // The page must not replace the map in the output directory.
  Place p = two_directories({{"QX_check.txt", kCheck}});
  const RunResult page = run_program(FRAME_BIN, p.base, {"-o", "out", "--html", "out/qx_map.CSV", "in"});
  EXPECT_EQ(page.status, 2);
  EXPECT_EQ(list_dir(p.out), std::vector<std::string>{});
  EXPECT_EQ(run_program(FRAME_BIN, p.base, {"-o", "out", "--html", "QX_MAP.csv", "in"}).status, 2);
  EXPECT_EQ(list_dir(p.out), std::vector<std::string>{});
  EXPECT_EQ(run_program(FRAME_BIN, p.base, {"-o", "out", "--html", "in/QX_Map.csv", "in"}).status, 0);
}

// A page named without a directory goes beside the map; one named with a
// directory goes where it says, from the directory frame started in.
TEST(OutputDirectory, ThePageOfFrame) {
  const Place p = two_directories({{"QX_check.txt", kCheck}});
  EXPECT_EQ(run_program(FRAME_BIN, p.base, {"-o", "out", "--html", "page.html", "in"}).status, 0);
  EXPECT_EQ(list_dir(p.out), (std::vector<std::string>{"QX_Map.csv", "page.html"}));
  EXPECT_EQ(run_program(FRAME_BIN, p.base, {"-o", "out", "--html", "./here.html", "in"}).status, 0);
  EXPECT_TRUE(file_exists(p.base + "/here.html"));
  EXPECT_EQ(run_program(FRAME_BIN, p.base, {"--html", "there.html", "in"}).status, 0);
  EXPECT_TRUE(file_exists(p.base + "/there.html"));
  EXPECT_EQ(list_dir(p.in), (std::vector<std::string>{"QX_Map.csv", "QX_check.txt"}));
}

// An output directory that is the input directory, by any path, is a run
// as without the option: the same messages, the outputs beside the inputs.
TEST(OutputDirectory, TheInputDirectoryItself) {
  const Place p = two_directories({{"QX_check.txt", "English \r\n"}});
  const std::string warning =
      "frame: in/QX_check.txt:1: warning: the language line \"English \" is not exactly English, so the map is in "
      "French; write English alone on the first line, without blanks\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-o", "in", "in"}, {"-o", "./out/../in/", "in"}, {"-o", p.in, "in"}}) {
    SCOPED_TRACE(args[1]);
    const RunResult r = run_program(FRAME_BIN, p.base, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, warning);
    EXPECT_TRUE(file_exists(p.in + "/QX_Map.csv"));
    EXPECT_EQ(list_dir(p.out), std::vector<std::string>{});
  }
}

TEST(OutputDirectory, UsageErrors) {
  const Place p = two_directories(kEmptyProject);
  write_file(p.base + "/file", "");
  const std::string hint = "Try 'twingen --help' for more information.\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-o", "none", "in"}, "twingen: none: cannot write into this directory: No such file or directory (the "
                             "output directory must exist)\n"},
      {{"--output-dir", "file", "in"}, "twingen: file: cannot write into this directory: Not a directory (the "
                                       "output directory must exist)\n"},
      {{"-o", "out", "--output-dir=out", "in"}, "twingen: option '--output-dir' given more than once\n" + hint},
      {{"in", "-o"}, "twingen: option '-o' needs a value\n" + hint},
      {{"--output-dir=", "in"}, "twingen: option '--output-dir' needs a directory\n" + hint},
      // Relative to the directory the program was started in, not to DIR.
      {{"-o", "../out", "in"}, "twingen: ../out: cannot write into this directory: No such file or directory (the "
                               "output directory must exist)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const RunResult r = run_program(TWINGEN_BIN, p.base, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(list_dir(p.in).size(), 4u) << "nothing may be written";
    EXPECT_EQ(list_dir(p.out), std::vector<std::string>{});
  }
}

}  // namespace
