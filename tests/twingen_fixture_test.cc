// Whole runs of twingen over the fixture cases in fixtures/twingen/, and a
// missing input at each stage.
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using test_support::file_exists;

class TwingenFixture : public testing::TestWithParam<std::string> {};

TEST_P(TwingenFixture, OutputsMatch) { EXPECT_EQ(test_support::check_fixture(TWINGEN_BIN, GetParam()), ""); }

TEST_P(TwingenFixture, OutputsMatchInAnOutputDirectory) {
  EXPECT_EQ(test_support::check_fixture_in_output_directory(TWINGEN_BIN, GetParam()), "");
}

// The same with every fast path off: the general ways give the same bytes.
TEST_P(TwingenFixture, OutputsMatchWithoutFastPaths) {
  EXPECT_EQ(test_support::check_fixture(TWINGEN_BIN, GetParam(), test_support::kNoFastPaths), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, TwingenFixture, testing::ValuesIn(test_support::fixture_cases("twingen")),
                         [](const auto& param) { return test_support::fixture_case_name(param.param); });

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

TEST(TwingenRun, MissingInputStopsAtItsStage) {
  for (const MissingInput& c : kMissingInputs) {
    SCOPED_TRACE(c.file);
    const std::string work = test_support::make_scratch_dir();
    for (const char* name : {"varexp.dat", "param.dat", "script.dat", "comm.dat"}) {
      if (std::string(name) != c.file) test_support::write_file(work + "/" + name, "");
    }
    const test_support::RunResult r = test_support::run_program(TWINGEN_BIN, work);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(test_support::is_report_console(r.out, test_support::console_prefix(53, c.error_line), "\a\a"))
        << r.out;
    EXPECT_FALSE(file_exists(work + "/" + c.not_created));
    EXPECT_FALSE(file_exists(work + "/varexp.OOO"));
  }
}

}  // namespace
