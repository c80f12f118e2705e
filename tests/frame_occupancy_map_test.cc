// The bits a frame's variables took are all free again in the next frame,
// whatever their length and wherever a conflict stopped them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

std::string text_variable(int offset, int bits) {
  return "REG,C,Z,P,S,,,,\"d\",NET1,PLC1,FR1,C," + std::to_string(offset) + ",0," + std::to_string(bits) + ",\r\n";
}

TEST(FrameOccupancyMap, BitsTakenAreFreeInTheNextFrame) {
  const std::string frame = "START_FRAME\r\nNET1,PLC1,FR1,\r\n2,200,X,10,DB WORD,,4#1\r\n\r\n\r\n";
  std::string check = "English\r\nSTART_NETWORK\r\n7\r\nSTART_EQT\r\nPLC1,1,JBUS\r\n";
  // For each length: a variable holding bit 24, one from bit 0 that runs
  // into it when longer than 24 bits, and one after it; then a frame whose
  // variable covers all of those bits.
  for (int bits = 1; bits <= 72; ++bits) {
    check += frame + text_variable(3, 1) + text_variable(0, bits) + text_variable(5, bits);
    check += frame + text_variable(0, 150);
  }
  const std::string dir = test_support::make_scratch_dir();
  test_support::write_file(dir + "/QX_check.txt", check);
  const test_support::RunResult run = test_support::run_program(FRAME_BIN, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string map = test_support::read_file(dir + "/QX_Map.csv");
  std::vector<std::string> frames;
  for (size_t at = map.find(";*"); at != std::string::npos;) {
    const size_t next = map.find(";*", at + 2);
    frames.push_back(map.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  ASSERT_EQ(frames.size(), 144u);
  for (int bits = 1; bits <= 72; ++bits) {
    const std::string& first = frames[static_cast<size_t>(2 * (bits - 1))];
    const std::string& second = frames[static_cast<size_t>(2 * (bits - 1) + 1)];
    EXPECT_EQ(first.find("Conflict") != std::string::npos, bits > 24) << bits << " bits:\n" << first;
    EXPECT_EQ(second.find("Conflict"), std::string::npos) << bits << " bits:\n" << second;
  }
}

}  // namespace
