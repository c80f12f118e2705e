// Number texts, PrintWriter zones and line ends, replace_all, the error report.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>

#include "test_support.h"
#include "textrec/text_output.h"

using namespace textrec;
using test_support::make_scratch_dir;
using test_support::read_file;

namespace {

// Compares the text that numbers, items and lines become, byte for byte, with literal expected
// strings. Channels are addressed by number and keep their column and buffer between calls, so a
// test opens its channel, prints, queries the column or buffer room, and closes the file before
// reading it back. Console tests capture standard output instead. The last tests throw or build a
// Fault, pass it to report_fault, and check both the printed line and what happens when the report
// itself meets a fault.
TEST(NumberText, Integers) {
  EXPECT_EQ(number_text(int16_t{7}), " 7");
  EXPECT_EQ(number_text(int16_t{0}), " 0");
  EXPECT_EQ(number_text(int16_t{-7}), "-7");
  EXPECT_EQ(number_text(int16_t{32767}), " 32767");
  EXPECT_EQ(number_text(int16_t{-32768}), "-32768");
  // Written as a subtraction because 2147483648 does not fit a 32-bit int literal; this is the
  // lowest value, whose magnitude has no positive int32_t counterpart.
  EXPECT_EQ(number_text(int32_t{-2147483647 - 1}), "-2147483648");
  EXPECT_EQ(trimmed_number_text(int16_t{0}), "0");
  EXPECT_EQ(trimmed_number_text(int32_t{-7}), "-7");
  EXPECT_EQ(trimmed_number_text(int32_t{-2147483647 - 1}), "-2147483648");
  EXPECT_EQ(trimmed_number_text(int32_t{2147483647}), "2147483647");
  EXPECT_EQ(trimmed_number_text(7.5), "7.5");
}

TEST(NumberText, Reals) {
  // Texts carry at most 16 significant digits, and a value needing more places than that moves to
  // the D form: 1e15 still fits, 1e16 does not; 1e-16 fits, 1e-17 does not. 1234567890123456.5 is
  // held exactly and its half rounds up to ...457, where rounding to even would give ...456.
  // 9999999999999999.0 has no double of its own and is already 1e16 when the literal is read.
  struct Case { double value; const char* text; } cases[] = {
      {16, " 16"},
      {1500, " 1500"},
      {1.5, " 1.5"},
      {0.5, " .5"},
      {0.001, " .001"},
      {-2.25, "-2.25"},
      {0, " 0"},
      {-0.0, " 0"},
      {1e15, " 1000000000000000"},
      {1e16, " 1D+16"},
      {0.1, " .1"},
      {0.3, " .3"},
      {1e-16, " .0000000000000001"},
      {1e-17, " 1D-17"},
      {1.5e-17, " 1.5D-17"},
      {1.25e100, " 1.25D+100"},
      {-1e300, "-1D+300"},
      {1234567890123456.5, " 1234567890123457"},
      {9999999999999999.0, " 1D+16"},
      {123456789.125, " 123456789.125"},
      {1.0 / 3, " .3333333333333333"},
      {2.0 / 3, " .6666666666666666"},  // exact value ...66662965...
      {0.7, " .7"},
      {100.25, " 100.25"},
      {5e-324, " 4.940656458412465D-324"},
      {1.7976931348623157e308, " 1.797693134862316D+308"},
      {12345678901234567890.0, " 1.234567890123457D+19"},
  };
  for (const Case& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

TEST(NumberText, Hex) {
  EXPECT_EQ(hex_text(0), "0");
  EXPECT_EQ(hex_text(10), "A");
  EXPECT_EQ(hex_text(255), "FF");
  EXPECT_EQ(hex_text(4096), "1000");
  EXPECT_EQ(hex_text(65535), "FFFF");
  // Negative values show their 32-bit two's complement form, so -32768 gives FFFF8000 and not
  // 8000.
  EXPECT_EQ(hex_text(-1), "FFFFFFFF");
  EXPECT_EQ(hex_text(-32768), "FFFF8000");
}

TEST(ReplaceAll, Cases) {
  EXPECT_EQ(replace_all("a,b,,c", ',', ";"), "a;b;;c");
  EXPECT_EQ(replace_all("", ',', "."), "");
  EXPECT_EQ(replace_all("abc", ',', "."), "abc");
  EXPECT_EQ(replace_all(",x,", ',', " "), " x ");
  EXPECT_EQ(replace_all("a,b", ',', ""), "ab");
  try {
    // Each of the 20000 commas becomes two bytes, so the result would be 40000 bytes long; the
    // call must raise error 5 rather than return a text.
    replace_all(std::string(20000, ','), ',', "ab");
    FAIL() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.error_number, 5);
  }
}

class FileOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = make_scratch_dir() + "/out.txt";
    open_text_file(path_, 9, FileMode::output);
  }
  void TearDown() override { close_all_files_quietly(); }
  // Closes channel 9 first, since printed bytes may still sit in its buffer and be absent from the
  // disk. Nothing can be printed to the channel afterwards, so call this last.
  std::string written() {
    close_file(9);
    return read_file(path_);
  }
  std::string path_;
};

// A comma pads with blanks to the next multiple of 14. An item that ends exactly on a zone
// boundary still gets a whole empty zone: 14 bytes, then 14 blanks, then the bar at column 28.
// Numbers bring a trailing blank as well as their sign place, hence the two blanks between -7 and
// 12.
TEST_F(FileOutput, NumbersAndZones) {
  print_item(9, int16_t{5}, Sep::line_end);
  print_item(9, "ab", Sep::comma);
  print_item(9, "c", Sep::line_end);
  print_item(9, "exactly14bytes", Sep::comma);
  print_item(9, "|", Sep::line_end);
  print_item(9, int16_t{-7}, Sep::semicolon);
  print_item(9, int32_t{12}, Sep::semicolon);
  print_item(9, 2.5, Sep::line_end);
  print_item(9, "", Sep::line_end);
  EXPECT_EQ(written(),
            " 5 \r\n"
            "ab            c\r\n"
            "exactly14bytes              |\r\n"
            "-7  12  2.5 \r\n"
            "\r\n");
}

TEST_F(FileOutput, ColumnCountsPrintableBytesAndWraps) {
  print_item(9, std::string(75, 'x'), Sep::comma);  // no line width on files
  EXPECT_EQ(output_column(9), 84);
  print_item(9, "ab\rc", Sep::comma);  // a carriage return resets the column
  // The two letters before the carriage return are forgotten; c stands at column 1 and 13 blanks
  // lead to 14.
  EXPECT_EQ(output_column(9), 14);
  print_item(9, "\t\n", Sep::semicolon);  // control bytes do not count
  EXPECT_EQ(output_column(9), 14);
  print_item(9, std::string(242, 'y'), Sep::semicolon);
  EXPECT_EQ(output_column(9), 0);  // 256 wraps to 0
  print_item(9, "z", Sep::comma);
  EXPECT_EQ(output_column(9), 14);
  // Long items mix printable, control and high bytes.
  print_item(9, "ab\tcd\x01" "ef\xE9gh\nijkl\x1Fmn" "\x7Fopq\x80rs", Sep::semicolon);
  // 19 printable bytes plus E9, 7F and 80 make 22, and 14 + 22 = 36. Only the bytes below 20h
  // (tab, 01, line feed, 1F) are left out.
  EXPECT_EQ(output_column(9), 36);
  std::string text = written();
  EXPECT_EQ(text.substr(75, 9), std::string(9, ' '));
  EXPECT_EQ(text.substr(84, 17), "ab\rc" + std::string(13, ' '));
}

TEST_F(FileOutput, LinesWrittenAsTheyStand) {
  EXPECT_EQ(room_before_write(9), 256u * 1024u);
  print_item(9, "ab", Sep::semicolon);
  EXPECT_EQ(room_before_write(9), 256u * 1024u - 2u);
  // The text goes straight after the unfinished "ab", with no line end put between them and none
  // added at the end.
  print_lines(9, "cd\r\n; Gap = 2\r\n");
  EXPECT_EQ(output_column(9), 0);  // the zones start again after them
  print_item(9, "x", Sep::comma);
  print_item(9, "y", Sep::line_end);
  EXPECT_EQ(room_before_write(kConsole), 0u);
  EXPECT_EQ(written(), "abcd\r\n; Gap = 2\r\nx             y\r\n");
}

// Lines going past the buffer's room are written out in the same pieces,
// and a write fault arises at the same moment, as line by line.
TEST(FileOutputBuffer, LinesPastTheRoomAsLineByLine) {
  const std::string dir = make_scratch_dir();
  const std::string line(1000, 'r');
  for (const bool as_block : {false, true}) {
    open_text_file(dir + (as_block ? "/block.txt" : "/lines.txt"), 9, FileMode::output);
    std::string block;
    for (int i = 0; i < 300; ++i) block += line + "\r\n";
    if (as_block) print_lines(9, block);
    else
      for (int i = 0; i < 300; ++i) print_line(9, line);
    // 300 lines of 1002 bytes are 300600 bytes, 38456 more than the buffer holds. One full buffer
    // has gone out and the 38456 bytes are waiting, whichever way the lines were printed.
    EXPECT_EQ(room_before_write(9), 256u * 1024u - (300u * 1002u - 256u * 1024u));
    close_file(9);
  }
  EXPECT_EQ(read_file(dir + "/block.txt"), read_file(dir + "/lines.txt"));
  open_text_file("/dev/full", 9, FileMode::output);
  // 262142 bytes plus CR LF fill the 262144 exactly. A full buffer is not written until more bytes
  // arrive, so the fault belongs to the next call.
  print_lines(9, std::string(256 * 1024 - 2, 'f') + "\r\n");  // fills the buffer, nothing written yet
  EXPECT_EQ(room_before_write(9), 0u);
  try {
    print_lines(9, "g\r\n");
    // Does not leave the test as FAIL would, so the files are still closed below and channel 9 is
    // free for later tests.
    ADD_FAILURE() << "no fault when the full buffer was written out";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.error_number, 61);
  }
  close_all_files_quietly();
}

TEST_F(FileOutput, WritesToWrongChannelsFail) {
  // Gives the error number of the fault that f raises, or 0 when it raises none.
  auto fault_of = [](const std::function<void()>& f) {
    try { f(); } catch (const Fault& fault) { return static_cast<int>(fault.error_number); }
    return 0;
  };
  EXPECT_EQ(fault_of([] { print_item(10, "x", Sep::line_end); }), 52);
  // Opening for output and closing creates the empty file that the input open below needs.
  open_text_file(path_ + ".in", 11, FileMode::output);
  close_file(11);
  open_text_file(path_ + ".in", 11, FileMode::input);
  EXPECT_EQ(fault_of([] { print_item(11, "x", Sep::line_end); }), 54);
}

TEST(ConsoleOutput, ZonesAndWidth) {
  testing::internal::CaptureStdout();
  print_item(kConsole, "ab", Sep::comma);
  print_item(kConsole, "c", Sep::line_end);
  // The fifth z starts at column 56. Its comma ends the line at once, without trailing blanks, and
  // the sixth z begins the next line.
  for (int i = 0; i < 6; ++i) print_item(kConsole, "z", Sep::comma);  // the zone at 70 is never reached
  print_item(kConsole, "end", Sep::line_end);
  print_item(kConsole, std::string(70, 'a'), Sep::semicolon);
  // 70 + 11 = 81 columns, so the item moves whole to a new line instead of being split.
  print_item(kConsole, "0123456789X", Sep::line_end);  // does not fit: new line first
  beep();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "ab            c\r\n"
            "z             z             z             z             z\r\n"
            "z             end\r\n" +
                std::string(70, 'a') + "\r\n0123456789X\r\n\a");
}

TEST(ErrorReport, ConsoleLineColumnsAndSection) {
  install_error_report();
  Fault fault;
  try {
    SectionScope outer(10);
    {
      SectionScope inner(72);
      raise_fault(62);
    }
  } catch (const Fault& f) {
    fault = f;
  }
  EXPECT_EQ(fault.error_number, 62);
  // The innermost section open at the raise gives the line. Both scopes have ended by the time the
  // fault is caught, so the number has to travel in the fault.
  EXPECT_EQ(fault.error_line, 72);
  testing::internal::CaptureStdout();
  EXPECT_EQ(report_fault(fault, nullptr), 1);
  std::string out = testing::internal::GetCapturedStdout();
  // The blank counts follow from the zones: 8 to fill the zone after "erreur" plus the sign place
  // make 9; the trailing blank of 62, 10 of padding and the next sign place make 12. The last
  // number is matched only as digits.
  EXPECT_TRUE(std::regex_match(out, std::regex("erreur {9}62 {12}72 {12}[0-9]+ \r\n"))) << out;
  EXPECT_GT(free_stack_space(), 0);
}

TEST(ErrorReport, FaultInsideReportGivesFatalMessage) {
  install_error_report();
  Fault fault;
  fault.error_number = 53;
  fault.error_line = 6;
  testing::internal::CaptureStdout();
  // Channel 2 is not open, so the callback itself raises error 52. The line for fault 53 must
  // already be out by then, the fatal message follows it, and the status stays 1.
  int status = report_fault(fault, [](const Fault& f) { print_item(2, "Internal Error Number ", Sep::comma);
                                                         print_item(2, f.error_number, Sep::line_end); });
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(std::regex_match(out, std::regex("erreur {9}53 {12}6 {13}[0-9]+ \r\n"
                                               "\r\nFatal fault: error 52 .*\r\n"))) << out;
}

// Closing the files is part of the report: a last buffer that the disk
// cannot take is a fault inside it, unless writing that file is the fault
// being reported.  Either way every file ends up closed.
TEST(ErrorReport, ClosingAFileOnAFullDisk) {
  if (!test_support::file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  install_error_report();
  // Returns the console text of one report. A single line of 102 bytes stays in the buffer, so the
  // full disk is met only when the report closes the file. 3000 lines are 306000 bytes, more than
  // the 262144 of the buffer, so the loop itself faults and that fault replaces the prepared 62.
  const auto report_with_full_map = [](bool write_past_the_buffer) {
    open_text_file("/dev/full", 2, FileMode::output);
    Fault fault;
    fault.error_number = 62;
    fault.error_line = 72;
    try {
      for (int i = 0; i < (write_past_the_buffer ? 3000 : 1); ++i) print_line(2, std::string(100, 'm'));
    } catch (const Fault& f) {
      fault = f;
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(report_fault(fault, nullptr), 1);
    EXPECT_EQ(file_name_of(2), "") << "the map must be closed";
    return testing::internal::GetCapturedStdout();
  };
  const std::string after_other_fault = report_with_full_map(false);
  EXPECT_TRUE(std::regex_match(after_other_fault, std::regex("erreur {9}62 {12}72 {12}[0-9]+ \r\n"
                                                             "\r\nFatal fault: error 61 .*\r\n")))
      << after_other_fault;
  const std::string after_its_own_fault = report_with_full_map(true);
  // Error 61 is reported once, with no fatal message after it. Its line is 0 because no section
  // was open while the file was being written.
  EXPECT_TRUE(std::regex_match(after_its_own_fault, std::regex("erreur {9}61 {12}0 {13}[0-9]+ \r\n")))
      << after_its_own_fault;
}

}  // namespace
