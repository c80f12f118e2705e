// The stream of findings and its writers: each format on fixture cases
// that have findings of every kind (fixtures/findings/<case>/ with the
// program's name in `program`, input/ and the expected files of each
// format in expected/), the same outputs whatever the format, the paths as
// the directory was given, the text's limits, the escaping of each format
// and the findings file as an output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "test_support.h"
#include "textrec/findings.h"
#include "textrec/fast_paths.h"
#include "textrec/findings_writers.h"

namespace {

using test_support::copy_dir;
using test_support::file_exists;
using test_support::list_dir;
using test_support::make_scratch_dir;
using test_support::read_file;
using test_support::run_program;
using test_support::RunResult;
using test_support::write_file;

struct Format {
  const char* word;
  const char* expected;   // its file in expected/
};
constexpr Format kFormats[] = {
    {"text", "findings.txt"}, {"json", "findings.json"}, {"sarif", "findings.sarif"}, {"github", "findings.github"}};

bool windows_build(const std::string& binary) { return !test_support::other_build(binary).empty(); }

std::string lf_lines(std::string text) {
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
}

// What a run wrote, in the form of the expected files: the Windows build
// puts a backslash after the directory (in JSON, escaped), and the tool's
// version stands as VERSION.
std::string comparable(std::string text) {
  replace_all(text, "proj\\\\", "proj/");
  replace_all(text, "proj\\", "proj/");
  replace_all(text, "\"version\":\"" TOOLS_VERSION "\",\"rules\"", "\"version\":\"VERSION\",\"rules\"");
  return lf_lines(text);
}

std::string binary_of(const std::string& case_dir) {
  return read_file(case_dir + "/program").starts_with("frame") ? FRAME_BIN : TWINGEN_BIN;
}

// A copy of the case's inputs as `proj` in a new scratch directory.
std::string project_copy(const std::string& case_dir) {
  const std::string work = make_scratch_dir();
  mkdir((work + "/proj").c_str(), 0755);
  copy_dir(case_dir + "/input", work + "/proj");
  return work;
}

class FindingsFixture : public testing::TestWithParam<std::string> {};

TEST_P(FindingsFixture, EachFormatMatchesAndTheOutputsStayTheSame) {
  const std::string case_dir = GetParam();
  const std::string binary = binary_of(case_dir);
  const std::string plain_dir = project_copy(case_dir);
  const RunResult plain = run_program(binary, plain_dir, {"proj"});
  EXPECT_EQ(comparable(plain.err), read_file(case_dir + "/expected/findings.txt"));
  const std::vector<std::string> outputs = list_dir(plain_dir + "/proj");
  bool schema_skipped = false;
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.word);
    const std::string expected = read_file(case_dir + "/expected/" + f.expected);
    // To the findings file, with the text on standard error.
    const std::string work = project_copy(case_dir);
    const RunResult r = run_program(binary, work, {"--format", f.word, "--findings", "found", "proj"});
    EXPECT_EQ(r.status, plain.status);
    EXPECT_EQ(r.out.substr(0, 42), plain.out.substr(0, 42));
    EXPECT_EQ(r.err, plain.err);
    EXPECT_EQ(comparable(read_file(work + "/found")), expected);
    EXPECT_EQ(list_dir(work + "/proj"), outputs);
    for (const std::string& name : outputs)
      EXPECT_TRUE(read_file(work + "/proj/" + name) == read_file(plain_dir + "/proj/" + name)) << name;
    if (std::string(f.word) == "json") {
      EXPECT_EQ(test_support::findings_file_problems("json", work + "/found"), "");
    }
    if (std::string(f.word) == "sarif") {
      if (test_support::sarif_schema().empty()) {
        schema_skipped = true;
      } else {
        EXPECT_EQ(test_support::findings_file_problems("sarif", work + "/found"), "");
      }
    }
    // Without --findings the format takes the place of the text.
    const std::string alone = project_copy(case_dir);
    const RunResult s = run_program(binary, alone, {"--format", f.word, "proj"});
    EXPECT_EQ(s.status, plain.status);
    EXPECT_EQ(comparable(s.err), expected);
  }
  if (schema_skipped) GTEST_SKIP() << "no ../shared beside the repository: the SARIF logs were not checked against "
                                      "the SARIF 2.1.0 schema (every other check ran)";
}

std::vector<std::string> findings_cases() {
  std::vector<std::string> cases = test_support::fixture_cases("findings");
  return cases;
}

INSTANTIATE_TEST_SUITE_P(findings, FindingsFixture, testing::ValuesIn(findings_cases()),
                         [](const auto& param) { return test_support::fixture_case_name(param.param); });

// DIR given as an absolute path: the findings name their files by it, and
// SARIF's artifact is a file: URI.  (On the Windows build the path of the
// scratch directory is its Z: drive.)
TEST(FindingsFixtureAbsolute, FilesAreNamedByTheAbsoluteDirectory) {
  const std::string case_dir = std::string(FIXTURE_DIR) + "/findings/frame_every_kind";
  const std::string work = project_copy(case_dir);
  std::string dir = work + "/proj", found = work + "/found", shown = dir + "/QX_check.txt";
  std::string uri = "file://" + shown;
  if (windows_build(FRAME_BIN)) {
    dir = "Z:" + dir;
    found = "Z:" + found;
    std::replace(dir.begin(), dir.end(), '/', '\\');
    std::replace(found.begin(), found.end(), '/', '\\');
    shown = dir + "\\QX_check.txt";
    uri = "file:///Z:" + work + "/proj/QX_check.txt";
  }
  std::string json_shown = shown;
  replace_all(json_shown, "\\", "\\\\");
  const RunResult json = run_program(FRAME_BIN, "/", {"--format", "json", "--findings", found, dir});
  EXPECT_EQ(json.status, 0);
  EXPECT_NE(read_file(work + "/found").find("\"file\":\"" + json_shown + "\",\"line\":10,"), std::string::npos);
  EXPECT_NE(lf_lines(json.err).find("frame: " + shown + ":10: warning: "), std::string::npos) << json.err;
  const RunResult sarif = run_program(FRAME_BIN, "/", {"--format", "sarif", "--findings", found, dir});
  EXPECT_EQ(sarif.status, 0);
  EXPECT_NE(read_file(work + "/found").find("\"uri\":\"" + uri + "\""), std::string::npos) << read_file(work + "/found");
}

// A check file with 25 conflicts and 12 quoted texts with a comma: the
// text lists the first 20 errors and counts the rest, and names the first
// ten lines of the repeated warning; JSON lists every one.
TEST(Findings, TextListsTheFirstErrorsAndNamesTheFirstTenLines) {
  std::string check = "English\r\nSTART_EQT\r\nPLC1,1,S7\r\nSTART_FRAME\r\nN,P,F,\r\n2,100,X,10,DB WORD,,4#1\r\n\r\n\r\n";
  for (int i = 0; i < 26; ++i) check += "REG,C,Z,V,,,,,\"V\",N,P,F,I,0,0,16,\r\n";        // lines 9 to 34
  for (int i = 0; i < 12; ++i) check += "REG,C,Z,Q,,,,,\"a, b\",N,P,F,I,40,0,16,\r\n";  // lines 35 to 46
  const std::string dir = make_scratch_dir();
  write_file(dir + "/QX_check.txt", check);
  const RunResult r = run_program(FRAME_BIN, dir, {"--findings", "../found.json", "--format", "json"});
  const std::string err = lf_lines(r.err);
  EXPECT_NE(err.find("remove the comma from the text (12 lines like this in the file; the first ten: 35, 36, 37, 38, "
                     "39, 40, 41, 42, 43, 44)\n"),
            std::string::npos)
      << err;
  // The 25 conflicts and the 11 lines after the first quoted one, which conflict with it.
  EXPECT_NE(err.find("\nframe: QX_check.txt:29: error: bit 0 "), std::string::npos);
  EXPECT_EQ(err.find("QX_check.txt:30: error:"), std::string::npos);
  EXPECT_NE(err.find("\nframe: 16 more errors not listed here (--format json lists every one)\n"
                     "frame: 36 conflicts among 2 variables in 1 frame (QX_Map.csv)\n"),
            std::string::npos)
      << err;
  const std::string json = read_file(dir + "/../found.json");
  EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 36 + 12 + 1);
  EXPECT_EQ(test_support::findings_file_problems("json", dir + "/../found.json"), "");
}

// With -o, a findings file named without a directory goes into the output
// directory beside the other outputs; one with a directory is taken from
// where the program was started.
TEST(Findings, TheFindingsFileWithAnOutputDirectory) {
  const std::string work = project_copy(std::string(FIXTURE_DIR) + "/findings/frame_every_kind");
  mkdir((work + "/out").c_str(), 0755);
  EXPECT_EQ(run_program(FRAME_BIN, work, {"-o", "out", "--format", "json", "--findings", "f.json", "proj"}).status, 0);
  EXPECT_EQ(list_dir(work + "/out"), (std::vector<std::string>{"QX_Map.csv", "f.json"}));
  EXPECT_EQ(run_program(FRAME_BIN, work, {"-o", "out", "--format", "json", "--findings", "./g.json", "proj"}).status, 0);
  EXPECT_TRUE(file_exists(work + "/g.json"));
  EXPECT_EQ(test_support::findings_file_problems("json", work + "/out/f.json"), "");
  // The guard names it there as given.
  const RunResult clash = run_program(FRAME_BIN, work, {"-o", "out", "--findings", "qx_map.csv", "proj"});
  EXPECT_EQ(clash.status, 1);
  EXPECT_EQ(lf_lines(clash.err).find("frame: out/qx_map.csv: the file of --findings would be the output out/QX_Map.csv"),
            0u)
      << clash.err;
}

TEST(Findings, EachFormatEscapesWhatItMust) {
  // GitHub: data escapes %, CR and LF; properties also : and ,.
  EXPECT_EQ(textrec::github_escaped("50% a\r\nb: c, d", false), "50%25 a%0D%0Ab: c, d");
  EXPECT_EQ(textrec::github_escaped("50% a\r\nb: c, d", true), "50%25 a%0D%0Ab%3A c%2C d");
  // JSON: quotes, backslashes and control bytes; UTF-8 kept, other bytes as Latin-1.
  textrec::Text json;
  textrec::append_json_string(json, "\"C:\\x\"\t\x01 caf\xE9 \xC3\xA9 \xE2\x82");
  EXPECT_EQ(json, "\"\\\"C:\\\\x\\\"\\t\\u0001 caf\\u00e9 \xC3\xA9 \\u00e2\\u0082\"");
  // SARIF artifacts: relative as given, or a file: URI; all but plain bytes percent-encoded.
  EXPECT_EQ(textrec::artifact_uri("exports/boiler 2/QX_check.txt"), "exports/boiler%202/QX_check.txt");
  EXPECT_EQ(textrec::artifact_uri("/srv/été/x#1.txt"), "file:///srv/%C3%A9t%C3%A9/x%231.txt");
}

// The scan for bytes to escape goes sixteen or eight bytes at a time, the
// last block taken from the end of the text: one byte to escape at every
// place of texts of every length up to three blocks, with every fast path
// on and with every one off, against the escape written byte by byte.
TEST(Findings, JsonEscapesAtEveryPlaceOfEveryLength) {
  const struct {
    char byte;
    const char* escape;
  } kSpecial[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\x01', "\\u0001"}, {'\x1f', "\\u001f"},
                  {'\x7f', "\\u007f"}, {'\xe9', "\\u00e9"}, {' ', " "}, {'~', "~"}};
  const uint32_t saved = textrec::fast_paths();
  for (const uint32_t mask : {textrec::kAllFastPaths, 0u}) {
    textrec::set_fast_paths(mask);
    for (size_t length = 1; length <= 40; ++length)
      for (size_t at = 0; at < length; ++at)
        for (const auto& special : kSpecial) {
          std::string text(length, 'a');
          text[at] = special.byte;
          const std::string expected =
              "\"" + std::string(at, 'a') + special.escape + std::string(length - at - 1, 'a') + "\"";
          textrec::Text appended;
          textrec::append_json_string(appended, text);
          std::string written(2 + 6 * length, '\0');
          written.resize(static_cast<size_t>(textrec::write_json_string(written.data(), text) - written.data()));
          ASSERT_EQ(appended, expected) << "mask " << mask << ", length " << length << ", at " << at;
          ASSERT_EQ(written, expected) << "mask " << mask << ", length " << length << ", at " << at;
        }
  }
  textrec::set_fast_paths(saved);
}

// A conflict names the line that met it by its Variable column: a
// variable placed short of a held bit (its row kept) and one refused at
// its first bit (its row built but not kept).
TEST(Findings, ConflictNamesTheVariableThatMetIt) {
  const std::string work = make_scratch_dir();
  write_file(work + "/QX_check.txt",
             "English\r\nSTART_EQT\r\nPLC1,1,S7\r\nSTART_FRAME\r\nN,P,F,\r\n2,250,X,10,DB WORD,,4#1\r\n\r\n\r\n"
             "REG,C,Z,V,,,,,\"V\",N,P,F,I,1,0,8,\r\nREG,C,Z,W,,,,,\"W\",N,P,F,I,0,0,16,\r\n"
             "REG,C,Z,Y,,,,,\"Y\",N,P,F,I,0,0,16,\r\n");
  const RunResult r = run_program(FRAME_BIN, work, {"--format", "json"});
  const std::string json = lf_lines(r.err);
  for (const char* line :
       {"\"line\":10,\"message\":\"bit 8 (address DB WORD -10) is held by line 9: placed short of it\",\"hint\":\"move one of the "
        "two variables, or remove a line given twice\",\"related\":{\"line\":9},\"details\":{\"frame\":\"N P F\","
        "\"variable\":\"Z.W\",\"address\":\"DB WORD -10\",\"bit\":8}}\n",
        "\"line\":11,\"message\":\"bit 0 (address DB WORD -10) is held by line 10: not placed\",\"hint\":\"move one of the two "
        "variables, or remove a line given twice\",\"related\":{\"line\":10},\"details\":{\"frame\":\"N P F\","
        "\"variable\":\"Z.Y\",\"address\":\"DB WORD -10\",\"bit\":0}}\n"})
    EXPECT_NE(json.find(line), std::string::npos) << line << "\nin\n" << json;
}

// A line longer than the writer's buffer could be once escaped is put
// piece by piece: the JSON of a 12,000-byte variable line of quotes and
// backslashes, between two lines that are written in place.
TEST(Findings, JsonLineLongerThanTheBuffer) {
  const std::string work = make_scratch_dir();
  const std::string name = std::string(6000, '"') + std::string(6000, '\\');
  const std::string long_line = "REG,C,Z," + name + ",,,,,\"W\",Q,Q,Q,I,0,0,16,";
  write_file(work + "/QX_check.txt",
             "English\r\nSTART_EQT\r\nPLC1,1,S7\r\nSTART_FRAME\r\nN,P,F,\r\n2,250,X,10,DB WORD,,4#1\r\n\r\n\r\n"
             "REG,C,Z,V,,,,,\"V\",N,P,F,I,0,0,16,\r\n" +
                 long_line + "\r\nREG,C,Z,W,,,,,\"W\",N,P,F,I,0,0,16,\r\n");
  const RunResult r = run_program(FRAME_BIN, work, {"--format", "json", "--findings", "f.json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test_support::findings_file_problems("json", work + "/f.json"), "");
  textrec::Text escaped;
  textrec::append_json_string(escaped, long_line);
  const std::string json = lf_lines(read_file(work + "/f.json"));
  EXPECT_NE(json.find(",\"line\":10,\"message\":\"the variable line does not hold the key"), std::string::npos);
  EXPECT_NE(json.find("\"line_text\":" + escaped + "}}\n"), std::string::npos);
  EXPECT_NE(json.find(",\"line\":11,\"message\":\"bit 0 (address DB WORD -10) is held by line 9: not placed\""), std::string::npos);
}

// A directory whose name needs GitHub's property escaping, end to end.
TEST(Findings, GithubNamesAnyDirectory) {
  const std::string work = make_scratch_dir();
  mkdir((work + "/50%,a:b").c_str(), 0755);
  copy_dir(std::string(FIXTURE_DIR) + "/findings/frame_every_kind/input", work + "/50%,a:b");
  const RunResult r = run_program(FRAME_BIN, work, {"--format", "github", "50%,a:b"});
  const std::string sep = windows_build(FRAME_BIN) ? "\\" : "/";
  EXPECT_TRUE(lf_lines(r.err).starts_with("::warning file=50%25%2Ca%3Ab" + sep + "QX_check.txt,line=10,title=frame quoted-comma::"))
      << r.err;
}

// The findings file is an output: it may name no input and no other
// output of the run, nor be a link to one (error 75, as for the other
// outputs), and one that cannot be created is a usage error; nothing is
// written then.  -q silences standard error, not the file.
TEST(Findings, TheFindingsFileIsAnOutput) {
  const std::string own = ", and writing it would destroy that file; nothing was written: name another file (error 75";
  struct Case {
    const char* binary;
    std::vector<std::string> args;
    int status;
    std::string err;   // its start
  } cases[] = {
      {FRAME_BIN, {"--findings", "QX_check.txt"}, 1,
       "frame: QX_check.txt: the file of --findings would be the input QX_check.txt of this run" + own},
      {FRAME_BIN, {"--findings", "qx_map.CSV"}, 1,
       "frame: qx_map.CSV: the file of --findings would be the output QX_Map.csv of this run" + own},
      {FRAME_BIN, {"--html", "p.html", "--findings", "p.html"}, 1, "frame: p.html: the file of --findings would be "},
      {TWINGEN_BIN, {"--findings", "Varexp.dat"}, 1,
       "twingen: Varexp.dat: the file of --findings would be the input varexp.dat of this run" + own},
      {TWINGEN_BIN, {"--findings", "varexp.OOO"}, 1,
       "twingen: varexp.OOO: the file of --findings would be the output varexp.OOO of this run" + own},
      {TWINGEN_BIN, {"--findings", "link.json"}, 1, "twingen: "},  // a link to comm.dat
      {FRAME_BIN, {"--findings", "no/such/dir/f.json"}, 2, "frame: no/such/dir/f.json: cannot create the findings file: "},
      {FRAME_BIN, {"--format", "xml"}, 2, "frame: unknown format 'xml' for --format (text, json, sarif or github)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const std::string dir = make_scratch_dir();
    for (const char* name : {"QX_check.txt", "varexp.dat", "param.dat", "script.dat", "comm.dat"})
      write_file(dir + "/" + name, "English\r\n");
    ASSERT_EQ(symlink("comm.dat", (dir + "/link.json").c_str()), 0);
    const std::vector<std::string> before = list_dir(dir);
    const RunResult r = run_program(c.binary, dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(lf_lines(r.err).substr(0, c.err.size()), c.err);
    EXPECT_EQ(list_dir(dir), before);
    for (const char* name : {"QX_check.txt", "varexp.dat", "comm.dat"}) EXPECT_EQ(read_file(dir + "/" + name), "English\r\n");
  }
  const std::string work = project_copy(std::string(FIXTURE_DIR) + "/findings/frame_every_kind");
  const RunResult quiet = run_program(FRAME_BIN, work, {"-q", "--format", "json", "--findings", "found", "proj"});
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(comparable(read_file(work + "/found")),
            read_file(std::string(FIXTURE_DIR) + "/findings/frame_every_kind/expected/findings.json"));
}

// A sink that runs out of memory loses its findings, and the run ends with
// 1, but the failed allocation never escapes flush and finish, which also
// run on the way to the error report.
TEST(Findings, ASinkOutOfMemoryLosesItsFindingsWithoutEndingTheReport) {
  textrec::begin_findings("frame", false, "");
  textrec::FindingSink sink;
  sink.flush = [](void*) { throw std::bad_alloc(); };
  sink.finish = [](void*, const textrec::RunEnd&) { throw std::bad_alloc(); };
  textrec::add_finding_sink(sink);
  EXPECT_NO_THROW(textrec::flush_findings());
  EXPECT_EQ(textrec::finish_findings({0, true, {}}), 1);
}

}  // namespace
