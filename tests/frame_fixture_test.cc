// Whole runs of frame over the fixture cases in fixtures/frame/.
//
// A case that ends through the error report carries `stdout_prefix`
// instead of `stdout`: the first 42 columns of the console line.  The free
// stack space that follows differs from run to run, so such a case is
// checked here: prefix, the number text, a blank, CR LF and, when the case
// holds a `fatal` marker, the fatal-fault message line after an empty line.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <regex>
#include <string>

#include "test_support.h"

namespace {

using test_support::file_exists;
using test_support::read_file;

std::string quote_regex(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

bool is_report_console(const std::string& out, const std::string& prefix, bool fatal) {
  std::string line = quote_regex(prefix) + "[ -][0-9]+ \r\n";
  if (fatal) line += "\r\n[^\r\n]+\r\n";
  return std::regex_match(out, std::regex(line));
}

// Outputs as check_fixture compares them, for cases it cannot run itself.
std::string compare_files(const std::string& case_dir, const std::string& work) {
  std::string report;
  const std::string expected_dir = case_dir + "/expected", input_dir = case_dir + "/input";
  for (const std::string& name : test_support::list_dir(expected_dir)) {
    if (!file_exists(work + "/" + name)) report += "missing output " + name + "\n";
    else if (read_file(work + "/" + name) != read_file(expected_dir + "/" + name))
      report += name + " differs:\n" + read_file(work + "/" + name) + "\n";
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
  const test_support::RunResult r = test_support::run_program(FRAME_BIN, work);
  std::string report;
  const int want_status = std::atoi(read_file(case_dir + "/status").c_str());
  if (r.status != want_status) report += "exit status " + std::to_string(r.status) + "\n";
  const bool fatal = file_exists(case_dir + "/fatal");
  if (!is_report_console(r.out, read_file(case_dir + "/stdout_prefix"), fatal))
    report += "console: [" + r.out + "]\n";
  report += compare_files(case_dir, work);
  return report.empty() ? report : "case " + case_dir + " (scratch dir " + work + ")\n" + report;
}

class FrameFixture : public testing::TestWithParam<std::string> {};

TEST_P(FrameFixture, OutputsMatch) {
  const std::string& case_dir = GetParam();
  if (file_exists(case_dir + "/stdout_prefix")) {
    EXPECT_EQ(check_error_case(case_dir), "");
  } else {
    EXPECT_EQ(test_support::check_fixture(FRAME_BIN, case_dir), "");
  }
}

std::string case_name(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(info.param.rfind('/') + 1);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(frame, FrameFixture, testing::ValuesIn(test_support::fixture_cases("frame")), case_name);

TEST(frame, FixtureCasesArePresent) { EXPECT_FALSE(test_support::fixture_cases("frame").empty()); }

}  // namespace
