// The cuts and the row text of variable lines whose commas stand at every
// distance from the start, so that they fall in every place of the blocks
// the line is searched in (and in a second and third block of 64 bytes).
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

// A line with `pad` bytes in the first trailing field: the commas after
// it, and the frame part, move one byte further with every step.
std::string variable_line(size_t pad, int offset) {
  return "REG,C,A1,A2,A3,A4,A5,A6," + std::string(pad, 'x') + ",\"q\",NET1,PLC1,FR1,I," + std::to_string(offset) +
         ",0,16,";
}

// The row that line gives: Type, Tag, the name joined with "." and the
// trailing fields less their first byte, with ";" for their commas.
std::string expected_row(size_t pad, int offset) {
  return ";DB WORD " + std::to_string(10 + offset / 2) + ";REG;C;A1.A2.A3.A4.A5.A6;" + std::string(pad - 1, 'x') +
         ";\"q\";NET1";
}

TEST(FrameVariableLine, RowsOfLinesOfEveryLength) {
  std::string check = "English\r\nSTART_NETWORK\r\n7\r\nSTART_EQT\r\nPLC1,1,JBUS\r\n"
                      "START_FRAME\r\nNET1,PLC1,FR1,\r\n2,200,X,10,DB WORD,,4#1\r\n\r\n\r\n";
  for (size_t pad = 1; pad <= 160; ++pad) check += variable_line(pad, static_cast<int>(pad) * 2) + "\r\n";
  const std::string dir = test_support::make_scratch_dir();
  test_support::write_file(dir + "/QX_check.txt", check);
  const test_support::RunResult run = test_support::run_program(FRAME_BIN, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string map = test_support::read_file(dir + "/QX_Map.csv");
  for (size_t pad = 1; pad <= 160; ++pad)
    EXPECT_NE(map.find(expected_row(pad, static_cast<int>(pad) * 2) + "\r\n"), std::string::npos)
        << "line of " << variable_line(pad, 0).size() << " bytes";
}

}  // namespace
