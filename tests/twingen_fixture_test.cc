// Whole runs of twingen over the fixture cases in fixtures/twingen/.
//
// A case that ends through the error report carries `stdout_prefix`
// instead of `stdout`: the first 42 columns of the console line.  The free
// stack space that follows differs from run to run, so such a case is
// checked here rather than by check_fixture.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "test_support.h"

namespace {

using test_support::file_exists;
using test_support::read_file;

// Console line of the error report followed by the two beeps: the prefix,
// the number text of the free stack space (sign blank and digits), a
// blank, CR LF, two bell bytes.
bool is_report_console(const std::string& out, const std::string& prefix) {
  const std::string tail = " \r\n\a\a";
  if (out.size() < prefix.size() + 2 + tail.size()) return false;
  if (out.compare(0, prefix.size(), prefix) != 0) return false;
  if (out.compare(out.size() - tail.size(), tail.size(), tail) != 0) return false;
  const std::string number = out.substr(prefix.size(), out.size() - prefix.size() - tail.size());
  return number[0] == ' ' &&
         number.find_first_not_of("0123456789", 1) == std::string::npos;
}

// Outputs as check_fixture compares them, for cases it cannot run itself.
std::string compare_files(const std::string& case_dir, const std::string& work) {
  std::string report;
  const std::string expected_dir = case_dir + "/expected", input_dir = case_dir + "/input";
  for (const std::string& name : test_support::list_dir(expected_dir)) {
    if (!file_exists(work + "/" + name)) report += "missing output " + name + "\n";
    else if (read_file(work + "/" + name) != read_file(expected_dir + "/" + name)) report += name + " differs\n";
  }
  for (const std::string& name : test_support::list_dir(work)) {
    if (file_exists(expected_dir + "/" + name)) continue;
    if (!file_exists(input_dir + "/" + name)) report += "unexpected file " + name + "\n";
    else if (read_file(work + "/" + name) != read_file(input_dir + "/" + name)) report += name + " changed\n";
  }
  return report;
}

std::string check_error_case(const std::string& case_dir) {
  const std::string work = test_support::make_scratch_dir();
  test_support::copy_dir(case_dir + "/input", work);
  const test_support::RunResult r = test_support::run_program(TWINGEN_BIN, work);
  std::string report;
  const int want_status = file_exists(case_dir + "/status") ? std::atoi(read_file(case_dir + "/status").c_str()) : 0;
  if (r.status != want_status) report += "exit status " + std::to_string(r.status) + "\n";
  if (!is_report_console(r.out, read_file(case_dir + "/stdout_prefix"))) report += "console: [" + r.out + "]\n";
  report += compare_files(case_dir, work);
  return report.empty() ? report : "case " + case_dir + " (scratch dir " + work + ")\n" + report;
}

class TwingenFixture : public testing::TestWithParam<std::string> {};

TEST_P(TwingenFixture, OutputsMatch) {
  const std::string& case_dir = GetParam();
  if (file_exists(case_dir + "/stdout_prefix")) {
    EXPECT_EQ(check_error_case(case_dir), "");
  } else {
    EXPECT_EQ(test_support::check_fixture(TWINGEN_BIN, case_dir), "");
  }
}

std::string case_name(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(info.param.rfind('/') + 1);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, TwingenFixture, testing::ValuesIn(test_support::fixture_cases("twingen")), case_name);

TEST(TwingenFixtureCases, ArePresent) { EXPECT_FALSE(test_support::fixture_cases("twingen").empty()); }

// A missing input stops the run at its stage; that stage's outputs are
// not created.
struct MissingInput {
  const char* file;
  int error_line;
  const char* not_created;
};

const MissingInput kMissingInputs[] = {
    {"varexp.dat", 6, "varexp.int"},
    {"param.dat", 14, "param.sim"},
    {"script.dat", 200, "script.sim"},
    {"comm.dat", 1600, "com_slav.dat"},
};

// "erreur", then the error number and the error line number, each padded
// to the next 14-column zone.
std::string console_prefix(int error, int line) {
  auto zone = [](std::string s) { return s.append(14 - s.size(), ' '); };
  return zone("erreur") + zone(" " + std::to_string(error) + " ") + zone(" " + std::to_string(line) + " ");
}

TEST(TwingenRun, MissingInputStopsAtItsStage) {
  for (const MissingInput& c : kMissingInputs) {
    SCOPED_TRACE(c.file);
    const std::string work = test_support::make_scratch_dir();
    for (const char* name : {"varexp.dat", "param.dat", "script.dat", "comm.dat"}) {
      if (std::string(name) != c.file) test_support::write_file(work + "/" + name, "");
    }
    const test_support::RunResult r = test_support::run_program(TWINGEN_BIN, work);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(is_report_console(r.out, console_prefix(53, c.error_line))) << r.out;
    EXPECT_FALSE(file_exists(work + "/" + c.not_created));
    EXPECT_FALSE(file_exists(work + "/varexp.OOO"));
  }
}

}  // namespace
