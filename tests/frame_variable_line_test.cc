// The cuts and the row text of variable lines whose commas stand at every
// distance from the start, so that they fall in every place of the blocks
// the line is searched in (and in a second and third block of 64 bytes),
// and the search for the frame key among texts that look like it.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

// A line with `pad` bytes in the first trailing field: the commas after
// it, and the frame part, move one byte further with every step.  The
// quoted text that ends the row text stands before the frame part, or
// (quote_last) after it, at the end of the line, where the last bytes are
// searched.
std::string variable_line(size_t pad, int offset, bool quote_last = false) {
  const std::string frame_part = "NET1,PLC1,FR1,I," + std::to_string(offset) + ",0,16,";
  const std::string head = "REG,C,A1,A2,A3,A4,A5,A6," + std::string(pad, 'x') + ",";
  return quote_last ? head + frame_part + "\"d\",e," : head + "\"q\"," + frame_part;
}

// The row that line gives: Type, Tag, the name joined with "." and the
// trailing fields less their first byte, with ";" for their commas, up to
// the second comma after the quote.
std::string expected_row(size_t pad, int offset, bool quote_last = false) {
  const std::string start = ";DB WORD " + std::to_string(10 + offset / 2) + ";REG;C;A1.A2.A3.A4.A5.A6;" +
                            std::string(pad - 1, 'x');
  return quote_last ? start + ";NET1;PLC1;FR1;I;" + std::to_string(offset) + ";0;16;\"d\";e" : start + ";\"q\";NET1";
}

TEST(FrameVariableLine, RowsOfLinesOfEveryLength) {
  const std::string frame = "START_FRAME\r\nNET1,PLC1,FR1,\r\n2,200,X,10,DB WORD,,4#1\r\n\r\n\r\n";
  std::string check = "English\r\nSTART_NETWORK\r\n7\r\nSTART_EQT\r\nPLC1,1,JBUS\r\n";
  for (const bool quote_last : {false, true}) {
    check += frame;
    for (size_t pad = 1; pad <= 160; ++pad)
      check += variable_line(pad, static_cast<int>(pad) * 2, quote_last) + "\r\n";
  }
  const std::string dir = test_support::make_scratch_dir();
  test_support::write_file(dir + "/QX_check.txt", check);
  const test_support::RunResult run = test_support::run_program(FRAME_BIN, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string map = test_support::read_file(dir + "/QX_Map.csv");
  EXPECT_EQ(test_support::differences_between_ways(FRAME_BIN, {{"QX_check.txt", check}}, {"--html", "page.html"}), "");
  for (const bool quote_last : {false, true})
    for (size_t pad = 1; pad <= 160; ++pad) {
      const int offset = static_cast<int>(pad) * 2;
      EXPECT_NE(map.find(expected_row(pad, offset, quote_last) + "\r\n"), std::string::npos)
          << "line of " << variable_line(pad, offset, quote_last).size() << " bytes";
    }
}

// The key is found where it first stands, in any letter case, and only
// there: not where other texts have its commas at the same distances.  A
// key without commas is found too.  Each line's offset shows which
// occurrence its cuts were taken after (address = 10 + offset / 2).
TEST(FrameVariableLine, FrameKeyFoundWhereItFirstStands) {
  const std::string frame = "START_FRAME\r\nNET1,PLC1,FR1,\r\n2,200,X,10,DB WORD,,4#1\r\n\r\n\r\n";
  const std::string check =
      "English\r\nSTART_NETWORK\r\n7\r\nSTART_EQT\r\nPLC1,1,JBUS\r\n" + frame +
      "REG,C,Z,P,S,,,,\"NET1,PLC1,FR2,\",NET1,PLC1,FR1,I,4,0,16,\r\n"          // look-alike first
      "REG,C,Z,P,S,,,,\"net1,plc1,fr1,I,8,0,16,\",NET1,PLC1,FR1,I,12,0,16,\r\n"  // first in the text
      "NET1,PLC1,FR1,I,20,0,16,A,B,C,\r\n"                                     // at the start
      "REG,NET1,PLC1,FR1X,NET1,PLC1,FR1,I,24,0,16,\r\n"                         // a longer look-alike
      "REG,C,Z,P,S,,,,\"d\",NET1,PLC1,FR3,I,0,0,16,\r\n"                         // not there
      "START_FRAME\r\nFRAMEKEY\r\n2,200,X,10,DB WORD,,4#1\r\n\r\n\r\n"
      "REG,C,Z,P,S,,,,\"d\",framekeyI,30,0,16,\r\n";
  const std::string dir = test_support::make_scratch_dir();
  test_support::write_file(dir + "/QX_check.txt", check);
  const test_support::RunResult run = test_support::run_program(FRAME_BIN, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string map = test_support::read_file(dir + "/QX_Map.csv");
  EXPECT_EQ(test_support::differences_between_ways(FRAME_BIN, {{"QX_check.txt", check}}, {"--html", "page.html"}), "");
  for (const char* address : {";DB WORD 12;", ";DB WORD 14;", ";DB WORD 20;", ";DB WORD 22;", ";DB WORD 25;"})
    EXPECT_NE(map.find(address), std::string::npos) << address << " in\n" << map;
  EXPECT_EQ(map.find(";DB WORD 16;"), std::string::npos) << map;
  size_t not_found = 0;
  for (size_t at = map.find("Cannot find  NET1,PLC1,FR1, "); at != std::string::npos;
       at = map.find("Cannot find  NET1,PLC1,FR1, ", at + 1))
    ++not_found;
  EXPECT_EQ(not_found, 1u) << map;
}

// The rules the fast paths must keep, on a nine-line check file read with
// every fast path on and with every one off: upper-casing changes 'a' to
// 'z' and nothing else (the key line's "plcz", the variable line's "netz";
// not the Latin letters C1h and E1h, so that PLCZ followed by E1h E1h is
// not the key), a field of five decimal digits is read whole (offset 00016),
// and an item keeps its tabs but for those before it (the data type).
TEST(FrameVariableLine, FoldDigitsAndItemsTheSameEveryWay) {
  const std::string check =
      "English\r\nSTART_EQT\r\nPLC1,1,JBUS\r\nSTART_FRAME\r\nNETZ,plcz\xC1\xE1,FRAME1,\r\n\t2,200,X,10,WORD\t,,\r\n"
      "skipped\r\nskipped\r\n"
      "REG,C,Z,P,S,,,,\"d\",netz,PLCZ\xE1\xE1,frame1,I,4,0,16,,netz,PLCZ\xC1\xE1,frame1,I,00016,0,16,\r\n";
  const std::string expected =
      "** Equipment :PLC1 Type JBUS\r\n"
      ";*            Frame :NETZ PLCZ\xC1\xE1 FRAME1  Type  WORD\t Start: 10  Len= 200\r\n"
      "  ; Adress ; Type ; Tag ; Variable \r\n"
      "; Gap = 8\r\n"
      ";WORD\t 18;REG;C;Z.P.S;d\";netz\r\n"
      "; Gap = 191\r\n";
  for (const std::string& fast_paths : {std::string(), test_support::kNoFastPaths}) {
    const std::string dir = test_support::make_scratch_dir();
    test_support::write_file(dir + "/QX_check.txt", check);
    const test_support::RunResult run = test_support::run_program(FRAME_BIN, dir, {}, fast_paths);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test_support::read_file(dir + "/QX_Map.csv"), expected) << "fast paths " << fast_paths;
  }
}

}  // namespace
