// The guard that keeps a run's outputs off its inputs: an output that is
// a symbolic or hard link to an input stops the run before anything is
// created or emptied, and the input keeps its bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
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

const char kCheck[] =
    "English\r\nSTART_EQT\r\nPLC1,1,JBUS\r\nSTART_FRAME\r\nNET1,PLC1,FR1,\r\n2,10,X,100,WORD,,\r\n\r\n\r\n"
    "REG,C,ZONE1,PUMP,SPEED,,,,\"Pump speed\",NET1,PLC1,FR1,I,0,0,16,\r\n";

// Every name in dir, links (dangling or not) and directories included.
std::vector<std::string> all_names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Two outputs of one frame run that are or would be one file: the map and
// the page, through a link that dangles before the first run, that leads
// to an existing file, through a chain, an absolute target or the reverse
// link, and with DIR.  The run stops before either is created, and the
// message names the link to remove.
TEST(FileGuard, TheMapAndThePageThatAreOneFileStopTheRun) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> links;   // name, target ("@" + name: absolute)
    const char* html;             // as given; relative to the directory frame was started in
    bool map_exists, from_above;  // an earlier map; frame started above the directory, given DIR
    const char* words;            // after "frame: "
  } cases[] = {
      {"the page a dangling link to the map", {{"p.html", "QX_Map.csv"}}, "p.html", false, false,
       "p.html: this output is a link that leads to the output QX_Map.csv"},
      {"the page a link to an earlier map", {{"p.html", "QX_Map.csv"}}, "p.html", true, false,
       "p.html: this output is a link that leads to the output QX_Map.csv"},
      {"through a chain", {{"p.html", "a"}, {"a", "b"}, {"b", "QX_Map.csv"}}, "p.html", false, false,
       "p.html: this output is a link that leads to the output QX_Map.csv"},
      {"an absolute target", {{"p.html", "@QX_Map.csv"}}, "p.html", false, false,
       "p.html: this output is a link that leads to the output QX_Map.csv"},
      {"the map a link to the page", {{"QX_Map.csv", "p.html"}}, "p.html", false, false,
       "QX_Map.csv: this output is a link that leads to the output p.html"},
      {"both links to one path", {{"QX_Map.csv", "sub/../x"}, {"p.html", "x"}}, "p.html", false, false,
       "p.html: this output and the output QX_Map.csv are links that lead to one file, @x"},
      {"through a link to the directory", {{"here", "."}, {"p.html", "here/QX_Map.csv"}}, "p.html", false, false,
       "p.html: this output is a link that leads to the output QX_Map.csv"},
      {"with DIR", {{"p.html", "QX_Map.csv"}}, "d/p.html", false, true,
       "d/p.html: this output is a link that leads to the output d/QX_Map.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string top = make_scratch_dir(), dir = top + "/d";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    write_file(dir + "/QX_check.txt", kCheck);
    if (c.map_exists) write_file(dir + "/QX_Map.csv", "left by an earlier run\r\n");
    const auto in_dir = [&](std::string text) {
      for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir + "/");
      return text;
    };
    for (const auto& [name, target] : c.links)
      ASSERT_EQ(symlink(in_dir(target).c_str(), (dir + "/" + name).c_str()), 0);
    const std::vector<std::string> before = all_names(dir);
    const test_support::RunResult r =
        c.from_above ? test_support::run_program(FRAME_BIN, top, {"--html", c.html, "d"})
                     : test_support::run_program(FRAME_BIN, dir, {"--html", c.html});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.substr(0, 42), test_support::console_prefix(75, 10));
    EXPECT_EQ(r.err.substr(0, 7 + in_dir(c.words).size()), "frame: " + in_dir(c.words)) << r.err;
    EXPECT_NE(r.err.find(", so the one written last would replace the other; nothing was written: remove the link "),
              std::string::npos) << r.err;
    EXPECT_EQ(all_names(dir), before) << "nothing may be created";
    if (c.map_exists) {
      EXPECT_EQ(read_file(dir + "/QX_Map.csv"), "left by an earlier run\r\n");
    }
    EXPECT_EQ(read_file(dir + "/QX_check.txt"), kCheck);
    std::filesystem::remove_all(top);
  }
}

// The file of --findings is an output like the others: a link between it
// and another output stops the run before either is created.
TEST(FileGuard, TheFindingsFileAndAnotherOutputThatAreOneFileStopTheRun) {
  struct Case {
    const char* program;
    const char* link;
    const char* target;
    const char* words;   // after "PROGRAM: "; the findings file named as it was given
  } cases[] = {
      {FRAME_BIN, "f.json", "QX_Map.csv", "f.json: this output is a link that leads to the output QX_Map.csv"},
      {TWINGEN_BIN, "varexp.int", "f.json", "varexp.int: this output is a link that leads to the output f.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const std::string dir = make_scratch_dir();
    for (const char* name : {"QX_check.txt", "varexp.dat", "param.dat", "script.dat", "comm.dat"})
      write_file(dir + "/" + name, name == std::string("QX_check.txt") ? kCheck : "");
    ASSERT_EQ(symlink(c.target, (dir + "/" + c.link).c_str()), 0);
    const std::vector<std::string> before = all_names(dir);
    const test_support::RunResult r = test_support::run_program(c.program, dir, {"--format", "json", "--findings", "f.json"});
    EXPECT_EQ(r.status, 1);
    const std::string words = c.words;
    const std::string program = std::string(c.program) == FRAME_BIN ? "frame: " : "twingen: ";
    EXPECT_EQ(r.err.substr(0, program.size() + words.size()), program + words) << r.err;
    EXPECT_EQ(all_names(dir), before) << "nothing may be created";
    std::filesystem::remove_all(dir);
  }
}

// An output that is a link to a file that is no other output of the run
// is written through it.
TEST(FileGuard, AnOutputLinkedElsewhereIsWrittenThroughTheLink) {
  const std::string dir = make_scratch_dir();
  ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
  write_file(dir + "/QX_check.txt", kCheck);
  ASSERT_EQ(symlink("sub/page.html", (dir + "/p.html").c_str()), 0);
  ASSERT_EQ(symlink("sub/map.csv", (dir + "/QX_Map.csv").c_str()), 0);
  const test_support::RunResult r = test_support::run_program(FRAME_BIN, dir, {"--html", "p.html"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir + "/sub/page.html").substr(0, 15), "<!DOCTYPE html>");
  EXPECT_EQ(read_file(dir + "/sub/map.csv").substr(0, 3), "** ");
  std::filesystem::remove_all(dir);
}

// twingen's outputs, every one a link to every other (dangling, as before
// the first run), and one a hard link to another that an earlier run left.
TEST(FileGuard, TwingenOutputsThatAreOneFileStopTheRun) {
  const char* const outputs[] = {"varexp.int", "varexp.eqt", "varexp.opc", "simul.err",
                                 "param.sim",  "prog.sim",   "script.sim", "com_slav.dat"};
  const std::vector<std::string> inputs = {"comm.dat", "param.dat", "script.dat", "varexp.dat"};
  const auto project = [&] {
    const std::string dir = make_scratch_dir();
    for (const std::string& name : inputs) write_file(dir + "/" + name, "REG,C,Z,P,,,,,\"d\",0,0,0,0,0,0,0,E,0\r\n");
    return dir;
  };
  for (const char* target : outputs) {
    for (const char* link_name : outputs) {
      if (link_name == target) continue;
      SCOPED_TRACE(std::string(link_name) + " -> " + target);
      const std::string dir = project();
      ASSERT_EQ(symlink(target, (dir + "/" + link_name).c_str()), 0);
      const test_support::RunResult r = test_support::run_program(TWINGEN_BIN, dir);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out.substr(0, 42), test_support::console_prefix(75, 6));
      EXPECT_EQ(r.err, "twingen: " + std::string(link_name) + ": this output is a link that leads to the output " +
                           target + ", so the one written last would replace the other; nothing was written: "
                           "remove the link " + link_name + " and run again (error 75, line 6)\n");
      std::vector<std::string> names = inputs;
      names.push_back(link_name);
      std::sort(names.begin(), names.end());
      EXPECT_EQ(all_names(dir), names) << "nothing may be created";
      std::filesystem::remove_all(dir);
    }
  }
  const std::string dir = project();
  write_file(dir + "/param.sim", "left by an earlier run\r\n");
  ASSERT_EQ(link((dir + "/param.sim").c_str(), (dir + "/script.sim").c_str()), 0);
  const test_support::RunResult r = test_support::run_program(TWINGEN_BIN, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "twingen: script.sim: this output is the same file as the output param.sim (a hard link to it), "
                   "so the one written last would replace the other; nothing was written: remove script.sim and run "
                   "again (error 75, line 6)\n");
  EXPECT_EQ(read_file(dir + "/param.sim"), "left by an earlier run\r\n");
  std::filesystem::remove_all(dir);
}

// The page of frame --html shares the guard's test of names: the check
// file and the map in any letter case are refused as the option's value;
// links to them are the guard's to refuse, with the run's other outputs.
TEST(FileGuard, WouldReplace) {
  const std::string dir = make_scratch_dir();
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  write_file("QX_check.txt", "x");
  ASSERT_EQ(symlink("QX_check.txt", "page.html"), 0);
  ASSERT_EQ(mkdir("sub", 0755), 0);
  EXPECT_TRUE(textrec::would_replace("QX_check.txt", "QX_check.txt"));
  EXPECT_FALSE(textrec::would_replace("page.html", "QX_check.txt"));
  EXPECT_TRUE(textrec::would_replace("qx_map.CSV", "QX_Map.csv"));  // not there yet
  EXPECT_TRUE(textrec::would_replace(dir + "/QX_MAP.csv", "QX_Map.csv"));
  EXPECT_TRUE(textrec::would_replace("sub/../QX_Map.csv", "QX_Map.csv"));
  EXPECT_FALSE(textrec::would_replace("sub/QX_Map.csv", "QX_Map.csv"));
  EXPECT_FALSE(textrec::would_replace("QX_Map.csv.html", "QX_Map.csv"));
  EXPECT_FALSE(textrec::same_file("QX_check.txt", "missing"));
  ASSERT_EQ(chdir(saved), 0);
}

}  // namespace
