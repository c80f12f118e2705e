// Equipment and frame headers over a whole run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support.h"

namespace {

using test_support::read_file;
using test_support::run_program;
using test_support::write_file;

// The map frame writes for a check file, after a clean run.
std::string map_of(const std::string& check) {
  const std::string dir = test_support::make_scratch_dir();
  write_file(dir + "/QX_check.txt", check);
  const test_support::RunResult r = run_program(FRAME_BIN, dir);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  const std::string map = read_file(dir + "/QX_Map.csv");
  std::filesystem::remove_all(dir);
  return map;
}

// More equipment sections than a 16-bit count holds: the run goes on, and
// every section after the first still writes the summary of the frame
// before it, so a frame read after the 32768th section ends as it does
// after the first.
TEST(FrameHeaders, EquipmentSectionsBeyondTheSixteenBitCount) {
  const std::string frame_part =
      "START_FRAME\r\nNET1,PLC1,FR1,\r\n2,10,X,100,WORD,,\r\n\r\n\r\n"
      "REG,C,ZONE1,PUMP,SPEED,,,,\"Pump speed\",NET1,PLC1,FR1,I,0,0,16,\r\n"
      "START_EQT\r\nLAST,2,JBUS\r\n";
  std::string many = "English\r\n";
  std::string many_lines;
  const int sections = 40000;
  for (int i = 1; i < sections; ++i) {
    many += "START_EQT\r\nPLC" + std::to_string(i) + ",1,JBUS\r\n";
    many_lines += "** Equipment :PLC" + std::to_string(i) + " Type JBUS\r\n";
  }
  const std::string one = map_of("English\r\nSTART_EQT\r\nPLC" + std::to_string(sections) + ",1,JBUS\r\n" + frame_part);
  ASSERT_NE(one.find("Pump speed"), std::string::npos) << one;
  EXPECT_EQ(map_of(many + "START_EQT\r\nPLC" + std::to_string(sections) + ",1,JBUS\r\n" + frame_part),
            many_lines + one);
}

}  // namespace
