// The bits a frame's variables took are all free again in the next frame,
// whatever their length and wherever a conflict stopped them; the summary
// is the same whatever the order of the variable lines.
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
  EXPECT_EQ(test_support::differences_between_ways(FRAME_BIN, {{"QX_check.txt", check}}, {"--html", "page.html"}), "");
}

// The map's lines after the first column header (the same, page and all,
// with every fast path off).
std::string summary_of(const std::string& check) {
  EXPECT_EQ(test_support::differences_between_ways(FRAME_BIN, {{"QX_check.txt", check}}, {"--html", "page.html"}), "");
  const std::string dir = test_support::make_scratch_dir();
  test_support::write_file(dir + "/QX_check.txt", check);
  const test_support::RunResult run = test_support::run_program(FRAME_BIN, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string map = test_support::read_file(dir + "/QX_Map.csv");
  const size_t header = map.find("Variable \r\n");
  return header == std::string::npos ? map : map.substr(header + 11);
}

TEST(FrameOccupancyMap, SummaryDoesNotDependOnTheOrderOfTheLines) {
  const std::string start =
      "English\r\nSTART_NETWORK\r\n7\r\nSTART_EQT\r\nPLC1,1,JBUS\r\n"
      "START_FRAME\r\nNET1,PLC1,FR1,\r\n2,200,X,10,DB WORD,,4#1\r\n\r\n\r\n";
  // Bits 0, 32, 80 and 240, sixteen each: gaps of one, two and nine words.
  const std::vector<int> offsets = {0, 4, 10, 30};
  const std::string expected_gaps = "; Gap = 1\r\n; Gap = 2\r\n; Gap = 9\r\n; Gap = 184\r\n";
  std::string in_order;
  for (int offset : offsets) in_order += text_variable(offset, 16);
  const std::string sorted = summary_of(start + in_order);
  std::string gaps;
  for (size_t at = sorted.find("; Gap"); at != std::string::npos; at = sorted.find("; Gap", at + 1))
    gaps += sorted.substr(at, sorted.find("\r\n", at) + 2 - at);
  EXPECT_EQ(gaps, expected_gaps) << sorted;
  const std::vector<std::vector<int>> orders = {{3, 2, 1, 0}, {0, 2, 1, 3}, {1, 0, 2, 3}, {0, 1, 3, 2}};
  for (const std::vector<int>& order : orders) {
    std::string lines;
    for (int i : order) lines += text_variable(offsets[static_cast<size_t>(i)], 16);
    EXPECT_EQ(summary_of(start + lines), sorted) << order[0] << order[1] << order[2] << order[3];
  }
  // The first equipment section does not end a frame before it but
  // clears its unit size: its summary, written at the next frame, has no
  // gap line.
  const std::string frame_first = start.substr(start.find("START_FRAME"));
  const std::string after_equipment = summary_of("English\r\n" + frame_first + in_order +
                                                 "START_EQT\r\nPLC2,2,JBUS\r\n" + frame_first);
  EXPECT_EQ(after_equipment.find("; Gap"), std::string::npos) << after_equipment;
  std::string rows;  // the rows of the sorted summary, without its gap lines
  for (size_t at = 0; at < sorted.size();) {
    const size_t end = sorted.find("\r\n", at) + 2;
    if (sorted.compare(at, 5, "; Gap") != 0) rows += sorted.substr(at, end - at);
    at = end;
  }
  // (The summary comes after the equipment line, before the next title.)
  const size_t from = after_equipment.find("JBUS\r\n") + 6;
  EXPECT_EQ(after_equipment.substr(from, after_equipment.find(";*") - from), rows) << after_equipment;
}

}  // namespace
