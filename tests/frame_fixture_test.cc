// Whole runs of frame over the fixture cases in fixtures/frame/.
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

class FrameFixture : public testing::TestWithParam<std::string> {};

// check_fixture answers with an empty string when the outputs match, so a failure prints whatever
// text it returned instead.
TEST_P(FrameFixture, OutputsMatch) { EXPECT_EQ(test_support::check_fixture(FRAME_BIN, GetParam()), ""); }

TEST_P(FrameFixture, OutputsMatchInAnOutputDirectory) {
  EXPECT_EQ(test_support::check_fixture_in_output_directory(FRAME_BIN, GetParam()), "");
}

// The same with every fast path off: the general ways give the same bytes.
TEST_P(FrameFixture, OutputsMatchWithoutFastPaths) {
  EXPECT_EQ(test_support::check_fixture(FRAME_BIN, GetParam(), test_support::kNoFastPaths), "");
}

INSTANTIATE_TEST_SUITE_P(frame, FrameFixture, testing::ValuesIn(test_support::fixture_cases("frame")),
                         [](const auto& param) { return test_support::fixture_case_name(param.param); });

// Without this an empty case list would pass unnoticed, as OutputsMatch would have nothing to run
// on.
TEST(frame, FixtureCasesArePresent) { EXPECT_FALSE(test_support::fixture_cases("frame").empty()); }

}  // namespace
