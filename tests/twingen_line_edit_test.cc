// The generator's own line edits and counters.
#include <gtest/gtest.h>

#include "twingen/line_edit.h"

namespace {

// Positions count from 1: in the five bytes of "EQT,1", 5 is the last and 0 and 6 lie just
// outside.
TEST(LineEdit, OverwriteByteInsideTheLineOnly) {
  textrec::Text line = "EQT,1";
  twingen::overwrite_byte(line, 5, '2');
  EXPECT_EQ(line, "EQT,2");
  for (int position : {0, 6}) {
    try {
      twingen::overwrite_byte(line, position, 'x');
      ADD_FAILURE() << position;
    } catch (const textrec::Fault& f) {
      EXPECT_EQ(f.error_number, 5);
    }
  }
}

// 32767 is the largest int16_t, so the second call must leave it unchanged.
TEST(LineEdit, CountersStopAtTheTopInsteadOfOverflowing) {
  int16_t counter = 32766;
  twingen::count_up(counter);
  EXPECT_EQ(counter, 32767);
  twingen::count_up(counter);
  EXPECT_EQ(counter, 32767);
}

}  // namespace
