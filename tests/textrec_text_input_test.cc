// Files, lines, items and the text primitives of the input side.
#include <gtest/gtest.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"
#include "textrec/text_input.h"
#include "textrec/text_output.h"

using namespace textrec;
using test_support::make_scratch_dir;
using test_support::read_file;
using test_support::write_file;

namespace {

// Runs the action and turns a thrown Fault into its error number, with 0 meaning that no Fault
// came. Any other exception passes through and fails the test. The action's side effects stay, so
// a test can check afterwards what a failed call left behind.
int fault_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const Fault& f) {
    return f.error_number;
  }
  return 0;
}

// Gives each test a scratch directory of its own. The tests name open files by number alone, and
// those numbers outlive a test object, so the fixture must also give them back at the end.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = make_scratch_dir(); }
  // Several tests end with file 1 still open, some of them on purpose after a fault. Without this
  // the next open_bytes would meet a number in use, which is error 55.
  void TearDown() override { close_all_files_quietly(); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Opens a file holding `bytes` as input file 1.
  void open_bytes(const std::string& bytes) {
    write_file(path("in.txt"), bytes);
    open_text_file(path("in.txt"), 1, FileMode::input);
  }
  // Asks for the end before each read, because read_line past the end raises error 62. File 1
  // stays open, so the caller can still test that error and must close the file itself.
  std::vector<std::string> all_lines() {
    std::vector<std::string> lines;
    while (!at_end_of_file(1)) lines.push_back(read_line(1));
    return lines;
  }
  std::string dir_;
};

using Lines = std::vector<std::string>;

// The raw bytes of a file and the lines read_line must make of them.
struct LineCase {
  std::string bytes;
  Lines lines;
};

const std::vector<LineCase>& line_cases() {
  static const std::vector<LineCase> cases = {
      {"a\r\nb", {"a", "b"}},
      {"a\r\n\x1A" "junk", {"a"}},
      {"a\x1A" "b\r\n", {"a"}},
      {"a\rb\r", {"a", "b"}},
      {"a\nb\n", {"a\nb\n"}},
      {"a\r\r\nb\r\n", {"a", "", "b"}},
      {"a\r\n\nb\r\n", {"a", "\nb"}},
      {"a\n\rb\r\n", {"a\n\rb"}},
      {"a\n\r\rb", {"a\n\r", "b"}},
      {std::string("a\0b\r\n", 5), {"ab"}},
      // NUL and 1Ah a line or more after the first line end.
      {std::string("a\r\nb\0c\r\nd\0\0e\r\nf\x1A" "g\r\n", 19), {"a", "bc", "de", "f"}},
      // Runs of NUL bytes, dropped in one step: shorter and longer than a
      // word, across the end of the buffer, at the start of a line and
      // ending the file.
      {std::string(9, '\0') + "a" + std::string(17, '\0') + "b\r\n" + std::string(300000, '\0') + "c\r\n" +
           std::string(7, '\0') + "\r\nd" + std::string(8, '\0'),
       {"ab", "c", "", "d"}},
      {"", {}},
      {"\r\n\r\n", {"", ""}},
  };
  return cases;
}

TEST_F(FileTest, LineEnds) {
  for (const LineCase& c : line_cases()) {
    open_bytes(c.bytes);
    EXPECT_EQ(all_lines(), c.lines) << "bytes: " << c.bytes;
    // The end is an error for a further read, also where 1Ah ended the file with bytes still
    // behind it.
    EXPECT_EQ(fault_of([] { read_line(1); }), 62);
    close_file(1);
  }
}

// Plain lines taken where read_plain_line takes them, by read_line where
// it refuses: the same lines with the same numbers, with a line cut by the
// end of the first buffer and lines of a stop length left to read_line.
TEST_F(FileTest, PlainLinesAreThoseOfReadLine) {
  // A copy, because this test adds its own cases to the shared ones.
  std::vector<LineCase> cases = line_cases();
  // Lines up to three bytes before the end of the 256 KB buffer, so that
  // "ab" CR stands in the first buffer and its LF in the second.
  LineCase cut;
  // 262 lines of 1000 bytes make 262000, and the 139 letters with CR LF bring that to 262141. The
  // buffer holds 262144, so "ab" and its CR are its last three bytes.
  for (int i = 0; i < 262; ++i) {
    cut.bytes += std::string(998, 'f') + "\r\n";
    cut.lines.push_back(std::string(998, 'f'));
  }
  cut.bytes += std::string(139, 'g') + "\r\nab\r\ncd\r\n";
  cut.lines.insert(cut.lines.end(), {std::string(139, 'g'), "ab", "cd"});
  cases.push_back(cut);
  // "STOP" has four characters, the length whose bit is set in the mask given to read_plain_line
  // below.
  cases.push_back({"a\r\nbb\r\nSTOP\r\nc\r\n", {"a", "bb", "STOP", "c"}});
  // Numbered lines over several buffers.
  LineCase counted_lines;
  // The lengths vary with i % 97, so line ends fall at many different places of a block. The whole
  // is about 1.19 MB, more than four buffers of 256 KB.
  for (int i = 0; i < 20000; ++i) {
    counted_lines.lines.push_back("line " + std::to_string(i) + std::string(static_cast<size_t>(i % 97), 'n'));
    counted_lines.bytes += counted_lines.lines.back() + "\r\n";
  }
  cases.push_back(counted_lines);
  // Mixed line ends in blocks of every kind, as read_line reads them.
  uint32_t seed = 12345;
  // A small generator with a fixed start, so a failure comes back with the same bytes in every
  // run. It gives the upper 16 bits, because the low bits of such a generator repeat after a short
  // cycle.
  const auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (int round = 0; round < 6; ++round) {
    LineCase mixed;
    // The order matters: the first three parts are CR LF, so an index below 3 picks nothing else,
    // while an index below 8 reaches the lone, reversed and NUL parts too.
    const std::string_view parts[] = {"\r\n", "\r\n", "\r\n", "\r", "\n", std::string_view("\0", 1), "\t", "\n\r"};
    const int ends = round < 3 ? 8 : 3;  // the later rounds are mostly CR LF lines
    const uint32_t longest = round % 3 == 0 ? 4 : 90;  // short lines put line ends at every block edge
    while (mixed.bytes.size() < 20000) {
      mixed.bytes.append(next() % longest, 'x');
      mixed.bytes.append(parts[next() % ends]);
    }
    // Odd rounds end at 1Ah, so "after" must not show up as a line from either reader.
    if (round % 2 == 1) mixed.bytes += "end\x1A" "after\r\n";
    open_bytes(mixed.bytes);
    // Here read_line itself supplies the expected lines. These cases therefore prove only that
    // both readers agree; what is right is fixed by the hand-written cases.
    mixed.lines = all_lines();
    close_file(1);
    cases.push_back(mixed);
  }
  for (const LineCase& c : cases) {
    open_bytes(c.bytes);
    Lines lines;
    int64_t counted = 0;
    size_t plain = 0;
    while (!at_end_of_file(1)) {
      std::string_view line;
      // Bit n of the mask makes a line of n characters a stop length. With bit 4 set, a
      // four-character line must be refused and left unread, so that read_line gets it whole in
      // the other branch.
      if (read_plain_line(1, uint64_t{1} << 4, line)) {
        EXPECT_NE(line.size(), 4u);
        // Copied at once, because a string_view does not own its bytes.
        lines.emplace_back(line);
        ++plain;
      } else {
        lines.push_back(read_line(1));
      }
      // Each line counts once, whichever reader took it; a refusal that had already counted the
      // line would show here.
      EXPECT_EQ(lines_read(1), ++counted);
    }
    EXPECT_EQ(lines, c.lines) << "bytes: " << c.bytes.substr(0, 40);
    if (c.lines.size() > 100) {
      // Without this a read_plain_line that refused every line would pass, since read_line would
      // do all the work.
      EXPECT_GT(plain, c.lines.size() / 2);  // most lines are plain
    }
    EXPECT_EQ(fault_of([] { read_line(1); }), 62);
    close_file(1);
  }
}

TEST_F(FileTest, LongLinesStreamAcrossBuffers) {
  std::string line(30000, 'x');
  std::string bytes;
  // Each line takes 30002 bytes, so the ninth one crosses the end of the first 262144-byte buffer,
  // and later ones cross further edges.
  for (int i = 0; i < 40; ++i) bytes += line + "\r\n";
  open_bytes(bytes);
  Lines lines = all_lines();
  ASSERT_EQ(lines.size(), 40u);
  for (const std::string& l : lines) EXPECT_EQ(l, line);
  close_file(1);
  // One byte more than the 32767 a text may hold, which is error 14.
  open_bytes(std::string(32768, 'y') + "\r\n");
  EXPECT_EQ(fault_of([] { read_line(1); }), 14);
}

// Blanks around an item are trimmed but inner ones stay, as in "Pump 3". An item that ends at a
// line end takes CR LF with it, so the following read_line starts on the next line.
TEST_F(FileTest, ItemsAcrossLines) {
  open_bytes("Pump 3 , 7 , S7 SERIES \r\nnext\r\n");
  Text name, type;
  int16_t number = 0;
  read_items(1, name, number, type);
  EXPECT_EQ(name, "Pump 3");
  EXPECT_EQ(number, 7);
  EXPECT_EQ(type, "S7 SERIES");
  EXPECT_EQ(read_line(1), "next");
  close_file(1);

  // For a number, a comma, a line end and also a blank end the item: "1 2" is two numbers, though
  // a text would keep that blank. An item without digits, or an empty line, gives 0 and is no
  // error.
  struct Case { std::string bytes; int16_t a, b; } cases[] = {
      {"  -12abc, 5", -12, 5}, {",5", 0, 5}, {"x\r\n7", 0, 7}, {"1 2", 1, 2}, {"3\r\n\r\n4", 3, 0},
  };
  for (const Case& c : cases) {
    open_bytes(c.bytes);
    // Start values that no case expects, so an item that was skipped instead of set to 0 is
    // noticed.
    int16_t a = 99, b = 99;
    read_items(1, a, b);
    EXPECT_EQ(a, c.a) << c.bytes;
    EXPECT_EQ(b, c.b) << c.bytes;
    close_file(1);
  }
}

// Items read the same wherever their end falls in the buffer: at the
// comma, between CR and LF, or past its last byte; and the lines counted
// after them do not depend on it either.
TEST_F(FileTest, ItemsAtTheBufferEnd) {
  // `rest_line` is what read_line finds after both items, and `lines` is the count after that
  // read. "ab\r123\rz" gives 3, one line for each item and one for the rest. The numbers of 15 and
  // 16 digits are below 2^53, so a double holds them exactly and they can be compared with ==.
  struct Case { std::string bytes; Text text; double number; Text rest_line; int64_t lines; } cases[] = {
      {"ab,123,z\r\n", "ab", 123, "z", 1},
      {"ab,123\r\nz\r\n", "ab", 123, "z", 2},
      {"ab\r\n007,z", "ab", 7, "z", 2},
      {"ab\r123\rz", "ab", 123, "z", 3},
      {" \tab \r\n 123 ,z", "ab", 123, "z", 2},
      {"ab\r\n123456789012345,z", "ab", 123456789012345.0, "z", 2},
      {"ab\r\n1234567890123456,z", "ab", 1234567890123456.0, "z", 2},
      {"ab\r\n12\n3,z", "ab", 123, "z", 2},
      {",,z", "", 0, "z", 1},
  };
  for (const Case& c : cases) {
    // The last `before` bytes of the case fall into the second buffer, so the edge moves through
    // the case one byte at a time.
    for (size_t before = 0; before <= 12; ++before) {
      // Lines of blanks before the case that bring its bytes to `before`
      // bytes from the end of the first buffer (none for before 0).
      std::string filler;
      int64_t filler_lines = 0;
      // The size_t arithmetic may wrap and still comes out right: for ",,z" with before 12 the
      // filler is 262144 - (3 - 12) = 262153 bytes, and the whole case starts nine bytes into the
      // second buffer.
      for (size_t left = before == 0 ? 0 : 256 * 1024 - (c.bytes.size() - before); left != 0; ++filler_lines) {
        // Two bytes of each line go to CR LF, so at least two must be left on every pass. 262144
        // is 261 lines of 1002 bytes and 622 more, which leaves some 600 blanks for the last line
        // here.
        const size_t line = left - 2 > 1000 ? 1000 : left - 2;
        filler += std::string(line, ' ') + "\r\n";
        left -= line + 2;
      }
      SCOPED_TRACE(c.bytes + " at " + std::to_string(before));
      open_bytes(filler + c.bytes);
      // The filler is taken as lines first, so that the items start exactly at the case and the
      // line count is already known.
      for (int64_t i = 0; i < filler_lines; ++i) read_line(1);
      Text t = "old";
      double x = -1;
      read_items(1, t, x);
      EXPECT_EQ(t, c.text);
      EXPECT_EQ(x, c.number);
      EXPECT_EQ(read_line(1), c.rest_line);
      EXPECT_EQ(lines_read(1), c.lines + filler_lines);
      close_file(1);
    }
  }
}

TEST_F(FileTest, TextItems) {
  struct Case { std::string bytes; Text first; Text rest_line; } cases[] = {
      {"\"a, b\",x\r\n", "a, b", "x"},
      {"\"a\r\nb\" , tail\r\n", "a\r\nb", " tail"},
      {"\"open", "open", ""},
      {" \tx y  ,z", "x y", "z"},
      {"ab\ncd\r\nz", "abcd", "z"},
      {"ab\n\rcd,z", "abcd", "z"},
      // NUL is dropped inside quotes only; elsewhere it is a byte like others.
      {std::string("\"a\0b\",z", 7), "ab", "z"},
      {"\"a" + std::string(300000, '\0') + std::string("b\0\",z", 5), "ab", "z"},
      {std::string("a\0b,z", 6), std::string("a\0b", 3), "z"},
      {std::string("\0\"q\",z", 7), std::string("\0\"q\"", 4), "z"},
      // Blanks on both sides of a dropped line feed are inner blanks or
      // trailing ones, as if it were not there.
      {"x  \n  y,z", "x    y", "z"},
      {"x \n \n ,z", "x", "z"},
      {" \n\t \n\tx\t,z", "x\t", "z"},
  };
  for (const Case& c : cases) {
    open_bytes(c.bytes);
    Text t;
    read_item(1, t);
    EXPECT_EQ(t, c.first) << c.bytes;
    EXPECT_EQ(at_end_of_file(1) ? Text() : read_line(1), c.rest_line) << c.bytes;
    close_file(1);
  }
  open_bytes("   ");
  Text kept = "old";
  EXPECT_EQ(fault_of([&] { read_item(1, kept); }), 62);
  EXPECT_EQ(kept, "old");
}

// The limit holds for the value an item gives: an unquoted text after its
// trimming, a quoted text and a number as they stand.  The first byte past
// it fails, at once, wherever the item stands in the buffer.
TEST_F(FileTest, ItemsAtTheTextLimit) {
  const std::string most(32767, 'x');
  // A `value_size` of 0 stands for error 14. The first case has 32860 bytes but only 32760 after
  // trimming, so it passes. Blanks between letters count: "x", 32765 blanks and "y" make exactly
  // 32767, and one blank more fails. The items of 300000 bytes are longer than a whole buffer.
  struct Case { std::string item; size_t value_size; } cases[] = {
      {std::string(32760, 'x') + std::string(100, ' '), 32760},
      {most + std::string(300000, ' '), 32767},
      {std::string(40000, '\t') + most + " \n " + std::string(40000, ' '), 32767},
      {"\"" + most + "\"", 32767},
      {"x" + std::string(32765, ' ') + "y", 32767},
      {most + "x", 0},
      {"x" + std::string(32766, ' ') + "y", 0},
      {"x" + std::string(300000, ' ') + "y", 0},
      {"\"" + most + "x\"", 0},
      {std::string(300000, 'x'), 0},
      {std::string(300000, '\0'), 0},
  };
  for (const Case& c : cases) {
    // The second filler starts the item 20000 bytes before the end of the first buffer, so the
    // items near the limit cross that edge.
    for (const size_t filler : {size_t{0}, size_t{256 * 1024 - 20000}}) {
      SCOPED_TRACE(c.item.substr(0, 2) + " of " + std::to_string(c.item.size()) + " bytes after " +
                   std::to_string(filler));
      open_bytes(std::string(filler, ' ') + c.item + ",tail\r\n");
      Text t = "old";
      EXPECT_EQ(fault_of([&] { read_item(1, t); }), c.value_size == 0 ? 14 : 0);
      if (c.value_size == 0) {
        EXPECT_EQ(t, "old");
      } else {
        EXPECT_EQ(t.size(), c.value_size);
        EXPECT_EQ(read_line(1), "tail");
      }
      close_file(1);
    }
  }
  // The size is checked before the value. 32767 digits still fit a text and fail only as a number
  // too large for a real (6); one digit more fails as a text (14).
  for (const std::string& number : {std::string(32767, '1'), std::string(32768, '1'), std::string(300000, '\0')}) {
    open_bytes(number + "\r\n");
    double x = 0;
    EXPECT_EQ(fault_of([&] { read_item(1, x); }), number.size() == 32767 ? 6 : 14);
    close_file(1);
  }
}

TEST_F(FileTest, NumericItems) {
  // Halves round to the even neighbour: 2.5 gives 2 and 13.5 gives 14. &H8000 is taken as a signed
  // 16-bit number, while decimal 32768 overflows. The suffix % demands a whole number, so 5.5% is
  // error 13. A number in quotes gives 0.
  struct Case { std::string item; int16_t value; int error; } cases[] = {
      {"32767", 32767, 0}, {"32768", 0, 6}, {"&H8000", -32768, 0}, {"1E3", 1000, 0},
      {"2.5", 2, 0},       {"-0.5", 0, 0},  {"13.5", 14, 0},       {"12.5", 12, 0},
      {"40000", 0, 6},     {"5%", 5, 0},    {"5.5%", 0, 13},       {"\"7\"", 0, 0},
  };
  for (const Case& c : cases) {
    open_bytes(c.item + "\r\n");
    int16_t v = 1234;
    EXPECT_EQ(fault_of([&] { read_item(1, v); }), c.error) << c.item;
    // A failed read must leave the target as it was.
    EXPECT_EQ(v, c.error ? 1234 : c.value) << c.item;
    close_file(1);
  }
  // The sign of a 16-bit hexadecimal number does not depend on the target: &HFFFF is -1 in a
  // double as well.
  open_bytes("1.25,&HFFFF\r\n");
  double x = 0, y = 0;
  read_items(1, x, y);
  EXPECT_EQ(x, 1.25);
  EXPECT_EQ(y, -1);
  close_file(1);
  // Beyond 16 bits a hexadecimal number keeps its value: a real takes it, a
  // 16-bit target overflows.
  open_bytes("&HFFFFFFFF,&H10000\r\n&HFFFFFFFF\r\n");
  // Takes only the first line; the second stays for the 16-bit read below.
  read_items(1, x, y);
  EXPECT_EQ(x, 4294967295.0);
  EXPECT_EQ(y, 65536);
  int16_t v = 1234;
  EXPECT_EQ(fault_of([&] { read_item(1, v); }), 6);
  EXPECT_EQ(v, 1234);
}

TEST_F(FileTest, OpenModesAndErrors) {
  write_file(path("old.txt"), "content");
  // Opening for output empties the file at once, even if nothing is printed.
  open_text_file(path("old.txt"), 3, FileMode::output);
  close_file(3);
  EXPECT_EQ(read_file(path("old.txt")), "");

  write_file(path("keep.txt"), "content");
  open_text_file(path("keep.txt"), 3, FileMode::append);
  close_file(3);
  EXPECT_EQ(read_file(path("keep.txt")), "content");

  // Appending starts at the 1Ah, not behind the last byte. "XY" replaces the 1Ah and the first z,
  // and the second z stays because the file is not cut. The semicolon keeps print_item from adding
  // a line end.
  write_file(path("eof.txt"), "abc\x1A" "zz");
  open_text_file(path("eof.txt"), 3, FileMode::append);
  print_item(3, "XY", Sep::semicolon);
  close_file(3);
  EXPECT_EQ(read_file(path("eof.txt")), "abcXYz");

  // Error 53 is a missing file, 76 a missing directory on the way, 75 a directory opened as a
  // file, and 52 an empty name or a file number outside 1 to 255.
  EXPECT_EQ(fault_of([&] { open_text_file(path("missing.txt"), 4, FileMode::input); }), 53);
  EXPECT_EQ(fault_of([&] { open_text_file(path("nodir/x.txt"), 4, FileMode::output); }), 76);
  EXPECT_EQ(fault_of([&] { open_text_file(dir_, 4, FileMode::input); }), 75);
  EXPECT_EQ(fault_of([&] { open_text_file("", 4, FileMode::input); }), 52);
  EXPECT_EQ(fault_of([&] { open_text_file(path("a"), 0, FileMode::output); }), 52);
  EXPECT_EQ(fault_of([&] { open_text_file(path("a"), 256, FileMode::output); }), 52);
  // File 5 stays open for the next checks: neither its number nor its path may be opened a second
  // time.
  open_text_file(path("a"), 5, FileMode::output);
  EXPECT_EQ(fault_of([&] { open_text_file(path("b"), 5, FileMode::output); }), 55);
  EXPECT_EQ(fault_of([&] { open_text_file(path("a"), 6, FileMode::output); }), 55);
  // On a file open for output the two calls differ: asking for the end is a wrong mode (54), while
  // reading counts as being past the end (62). A number that is not open gives 52.
  EXPECT_EQ(fault_of([] { at_end_of_file(5); }), 54);
  EXPECT_EQ(fault_of([] { read_line(5); }), 62);
  EXPECT_EQ(fault_of([] { at_end_of_file(7); }), 52);
  close_file(7);  // not open: nothing happens
  close_all_files();
}

// Needs a file system that tells letter cases apart. An exact name wins over one that differs in
// case. If only inexact names exist and more than one fits, none is chosen and the file counts as
// missing (53).
TEST_F(FileTest, InputNameInOtherLetterCase) {
  write_file(path("VarExp.DAT"), "x\r\n");
  open_text_file(path("varexp.dat"), 1, FileMode::input);
  EXPECT_EQ(read_line(1), "x");
  close_file(1);
  write_file(path("varexp.dat"), "exact\r\n");
  open_text_file(path("varexp.dat"), 1, FileMode::input);
  EXPECT_EQ(read_line(1), "exact");
  close_file(1);
  write_file(path("A.txt"), "1");
  write_file(path("a.TXT"), "2");
  EXPECT_EQ(fault_of([&] { open_text_file(path("a.txt"), 1, FileMode::input); }), 53);
}

// An existing target is never replaced: that is error 58, and its bytes stay.
TEST_F(FileTest, Rename) {
  write_file(path("one"), "1");
  write_file(path("two"), "2");
  EXPECT_EQ(fault_of([&] { rename_file(path("one"), path("two")); }), 58);
  EXPECT_EQ(read_file(path("two")), "2");
  EXPECT_EQ(fault_of([&] { rename_file(path("none"), path("three")); }), 53);
  rename_file(path("one"), path("three"));
  EXPECT_EQ(read_file(path("three")), "1");
  EXPECT_FALSE(test_support::file_exists(path("one")));
}

// Positions start at 1, and 0 means not found. An empty search is found at the start position
// itself as long as that lies within the text, so 3 works in "abc" and 4 gives 0. A start below 1
// is error 5.
TEST(TextPrimitives, FindText) {
  EXPECT_EQ(find_text(1, "abc", ""), 1);
  EXPECT_EQ(find_text(3, "abc", ""), 3);
  EXPECT_EQ(find_text(4, "abc", ""), 0);
  EXPECT_EQ(find_text(1, "", ""), 0);
  EXPECT_EQ(find_text(3, "abc", "c"), 3);
  EXPECT_EQ(find_text(4, "abc", "c"), 0);
  EXPECT_EQ(find_text(2, "abcabc", "bc"), 2);
  EXPECT_EQ(find_text(3, "abcabc", "bc"), 5);
  EXPECT_EQ(find_text(6, "abcabc", "bc"), 0);
  EXPECT_EQ(fault_of([] { find_text(0, "abc", "a"); }), 5);
}

// Running out of separators is a step of its own with the result 0, and the next step begins again
// at the front. In "a,b,c" the steps from 0 give 2, 4, 0, 2 and so on.
TEST(TextPrimitives, NthSeparatorWrapsAround) {
  EXPECT_EQ(nth_separator("a,b,c", ',', 0, 2), 4);
  EXPECT_EQ(nth_separator("a,b,c", ',', 2, 1), 4);
  EXPECT_EQ(nth_separator("a,b,c", ',', 0, 3), 0);
  EXPECT_EQ(nth_separator("a,b,c", ',', 0, 4), 2);
  EXPECT_EQ(nth_separator("a,b", ',', 0, 1), 2);
  EXPECT_EQ(nth_separator("a,b", ',', 0, 2), 0);
  EXPECT_EQ(nth_separator("a,b", ',', 0, 3), 2);
  EXPECT_EQ(nth_separator("abc", ',', 0, 5), 0);
}

// Both searches against their plain definitions on texts of commas,
// letters and look-alikes of every length up to several blocks of 16.
TEST(TextPrimitives, SearchesMatchTheirPlainDefinitions) {
  // None of the searches below is empty, so this definition leaves out the rule for an empty
  // search.
  const auto plain_find = [](int start, std::string_view s, std::string_view search) {
    const size_t from = static_cast<size_t>(start) - 1;
    if (s.empty() || from + search.size() > s.size()) return 0;
    const size_t pos = s.find(search, from);
    return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
  };
  const auto plain_nth = [](std::string_view s, char separator, int after, int n) {
    size_t p = static_cast<size_t>(after);
    for (int i = 0; i < n; ++i) {
      size_t j = p;
      while (j < s.size() && s[j] != separator) ++j;
      // j + 1 is both the position of the separator counted from 1 and the index of the character
      // behind it, so the result of one step is the start of the next. A start past the end finds
      // nothing and goes to 0, which uses up one step.
      p = j < s.size() ? j + 1 : 0;
    }
    return static_cast<int>(p);
  };
  uint32_t seed = 7;
  const auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
  const std::string_view searches[] = {",E,", ",,", "E,", ",E", "abcdefghij", ",E,E,E,E,E,", "EE"};
  for (int round = 0; round < 3000; ++round) {
    std::string s;
    const size_t size = next() % 70;
    // Every third round uses commas only, the densest case for both searches; the others mix in E
    // and a, which gives near misses such as ",E" before an a.
    for (size_t i = 0; i < size; ++i) s += ",,Ea"[next() % (round % 3 == 0 ? 2 : 4)];
    // The letters b to j occur nowhere else, so without this the ten-letter search could never
    // succeed.
    if (round % 50 == 0) s += "abcdefghij";
    SCOPED_TRACE(s);
    const std::string_view search = searches[next() % std::size(searches)];
    // Reaches up to two past the generated size, so starts behind the last character are tried as
    // well. `after` does the same from 0, and n may be 0, where the result is `after` itself.
    const int start = 1 + static_cast<int>(next() % (size + 2));
    EXPECT_EQ(find_text(start, s, search), plain_find(start, s, search)) << search << " from " << start;
    const int after = static_cast<int>(next() % (size + 3));
    const int n = static_cast<int>(next() % 60);
    EXPECT_EQ(nth_separator(s, ',', after, n), plain_nth(s, ',', after, n)) << after << ", " << n;
  }
}

// A start or count beyond the text is cut to what is there, but a start below 1 or a negative
// count is error 5.
TEST(TextPrimitives, SliceLeftPartUpperCaseJoin) {
  EXPECT_EQ(slice("abc", 4, 1), "");
  EXPECT_EQ(slice("abc", 5), "");
  EXPECT_EQ(slice("abc", 2, 99), "bc");
  EXPECT_EQ(slice("abc", 2), "bc");
  EXPECT_EQ(fault_of([] { slice("abc", 0, 1); }), 5);
  EXPECT_EQ(fault_of([] { slice("abc", 1, -1); }), 5);
  EXPECT_EQ(fault_of([] { slice("abc", 0); }), 5);
  EXPECT_EQ(left_part("abc", 0), "");
  EXPECT_EQ(left_part("abc", 9), "abc");
  EXPECT_EQ(fault_of([] { left_part("abc", -1); }), 5);
  // Only a to z change. The bytes E9 and C9 stay, and so do "{" and "@", which stand right after z
  // and right before A.
  EXPECT_EQ(upper_case("az\xE9\xC9z{@"), "AZ\xE9\xC9Z{@");
  EXPECT_EQ(join({"ab", "", "c"}), "abc");
  const std::string half(16384, 'x');
  // 16384 + 16383 is exactly the limit of 32767. One byte more is error 5 here, not the 14 that
  // reading gives.
  EXPECT_EQ(join({half, std::string(16383, 'y')}).size(), 32767u);
  EXPECT_EQ(fault_of([&] { join({half, half}); }), 5);
}

// Every byte value at every place of a 16-byte block, an 8-byte word and
// the tail.
TEST(TextPrimitives, UpperCaseIntoMatchesTheByteRule) {
  // 256 byte values and five more, so the length is no multiple of 8 or 16 and a tail remains at
  // shift 0.
  std::string all(256 + 5, 'q');
  for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<char>(i);
  std::string expected = all;
  for (char& c : expected)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  // Kept through all the shifts: each call must replace the former contents, not add to them.
  std::string out = "old text";
  // Dropping bytes from the front moves each value through the places of a block; 24 shifts cover
  // a 16-byte block and an 8-byte word.
  for (size_t shift = 0; shift < 24; ++shift) {
    const std::string_view part = std::string_view(all).substr(shift);
    upper_case_into(part, out);
    EXPECT_EQ(out, std::string_view(expected).substr(shift)) << shift;
    std::string in_place(part);
    upper_case_in_place(in_place);
    EXPECT_EQ(in_place, out) << shift;
  }
}

TEST(Numbers, LeadingNumberOfFieldMatchesLeadingNumber) {
  // Sixteen nines are more than 2^53, so the nearest double has to be the same in both functions.
  // The texts that are not digits alone must give what the general function gives.
  for (const char* text : {"0", "007", "42", "999999999999999", "9999999999999999", "", "1.5", "-3", " 4",
                           "12#", "&H1F"})
    EXPECT_EQ(leading_number_of_field(text), leading_number(text)) << text;
  EXPECT_EQ(fault_of([] { leading_number_of_field("40000%"); }), 13);
}

TEST(Numbers, LeadingNumber) {
  // Blanks between digits are skipped, so "1 000" is 1000, and reading stops at the first
  // character that cannot continue the number. & without H is octal, D is an exponent letter like
  // E, and an exponent without digits counts as none. Up to FFFF a hexadecimal number is signed,
  // so &HFFFF is -1 but &H10000 is 65536.
  struct Case { const char* text; double value; } cases[] = {
      {"", 0},          {"  12.5kg", 12.5}, {"1,5", 1},         {"1 000", 1000},   {"1.2.3", 1.2},
      {"&H1F", 31},     {"&17", 15},        {"&o17", 15},       {"1D2", 100},      {"1E", 1},
      {"-", 0},         {"- 5", -5},        {"+7", 7},          {"&HFFFF", -1},    {"&H10000", 65536},
      {"&HFFFFFFFF", 4294967295.0}, {"&O37777777777", 4294967295.0}, {"&H100000000", 4294967296.0},
      {"1e-2", 0.01},   {".5", 0.5},        {"\t\n3", 3},      {"2.5E+ 1", 25},
      // Line ends and blanks before the sign, as between sign and digits.
      {"\n\r-5", -5},   {"\n\r5", 5},       {" \r\t\n+ 5", 5},  {"\r- \r5", -5},   {"\r&H10", 0},
      {"12#", 12},      {"1.5!", 1.5},      {"0.000123", 0.000123}, {"abc", 0},    {"1\r2", 12},
      {"123456789012345678999", 123456789012345678000.0},
      {"0.1234567890123456789", 0.123456789012345678},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(leading_number(c.text), c.value) << c.text;
  EXPECT_EQ(fault_of([] { leading_number("1E400"); }), 6);
  // A value that does not fit its suffix is error 13, not the overflow 6. 40000 is too large for
  // %, yet fits & below; the suffix also counts after a blank.
  EXPECT_EQ(fault_of([] { leading_number("40000%"); }), 13);
  EXPECT_EQ(fault_of([] { leading_number("1.5 &"); }), 13);
  EXPECT_EQ(leading_number("40000&"), 40000);
}

// Hexadecimal and octal numbers beyond 32 bits keep their value, rounded
// to the nearest real as a whole (a set bit far beyond the kept ones
// still rounds up); beyond the largest real, decimal or not, with any
// suffix, is error 6.
TEST(Numbers, LargeValuesAndTheLargestReal) {
  // 22 octal sevens are 2^66 - 1, which needs 66 bits; the nearest double is 2^66.
  EXPECT_EQ(leading_number("&O" + std::string(22, '7')), 73786976294838206464.0);
  // The leading 1 is worth 2^100, where neighbouring doubles are 2^48 apart, and the 8 is worth
  // 2^47, exactly half of that. The last 1 lifts the value above the half, so it rounds up;
  // without it, in the next check, the tie goes to the even 2^100.
  const std::string above_half = "&H1" + std::string(13, '0') + "8" + std::string(10, '0') + "1";
  EXPECT_EQ(leading_number(above_half), std::ldexp(1 + std::ldexp(1, -52), 100));
  EXPECT_EQ(leading_number("&H1" + std::string(13, '0') + "8" + std::string(11, '0')), std::ldexp(1, 100));
  // Thirteen F and an 8 are 53 one bits, a full double mantissa, at the top of 256 digits or 1024
  // bits.
  const std::string largest_hex = "&HFFFFFFFFFFFFF8" + std::string(242, '0');
  EXPECT_EQ(leading_number(largest_hex), DBL_MAX);
  EXPECT_EQ(leading_number("1.7976931348623157e308"), DBL_MAX);
  EXPECT_EQ(leading_number("-179769313486231570999e288#"), -DBL_MAX);  // digits after the 18th only scale
  // A value just above the largest real is not rounded down to it: a single 1 in the last of 256
  // digits is enough for error 6. The suffix does not matter, since the overflow is found before
  // the suffix could give error 13.
  const std::string beyond[] = {
      "1E400", "1E400%", "1E400&", "1E400#", "-1E400!", "1.79769313486231571e308", "1.79769313486231571e308%",
      "1.7976931348623158e308", "&H" + std::string(256, 'F'), "&H" + std::string(256, 'F') + "%",
      "&HFFFFFFFFFFFFF8" + std::string(241, '0') + "1", "&HFFFFFFFFFFFFF9" + std::string(242, '0') + "&",
  };
  for (const std::string& text : beyond) EXPECT_EQ(fault_of([&] { leading_number(text); }), 6) << text;
  EXPECT_EQ(fault_of([] { leading_number("&HFFFFFFFF&"); }), 13);
  EXPECT_EQ(leading_number("&HFFFFFFFF#"), 4294967295.0);
}

TEST(Numbers, RoundingHalvesToEven) {
  // Every value fits 16 bits, so one table serves both functions.
  struct Case { double x; int32_t value; } cases[] = {
      {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-0.5, 0}, {0.49, 0}, {263.4, 263}, {263.5, 264}, {-32768, -32768},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(round_to_int16(c.x), c.value) << c.x;
    EXPECT_EQ(round_to_int32(c.x), c.value) << c.x;
  }
  // The range is checked after rounding: 32767.5 goes to the even 32768, which no longer fits.
  EXPECT_EQ(fault_of([] { round_to_int16(32767.5); }), 6);
  EXPECT_EQ(fault_of([] { round_to_int16(-32769); }), 6);
  // At the ends of the range, whole and not.
  EXPECT_EQ(round_to_int32(2147483647.0), 2147483647);
  // The fraction is rounded away first, so this value is still in range, while 2147483647.5 below
  // rounds up and out of it.
  EXPECT_EQ(round_to_int32(2147483647.4), 2147483647);
  EXPECT_EQ(round_to_int32(-2147483648.0), INT32_MIN);
  EXPECT_EQ(round_to_int32(-2147483648.4), INT32_MIN);
  EXPECT_EQ(round_to_int32(-0.0), 0);
  EXPECT_EQ(fault_of([] { round_to_int32(2147483647.5); }), 6);
  EXPECT_EQ(fault_of([] { round_to_int32(2147483648.0); }), 6);
  EXPECT_EQ(fault_of([] { round_to_int32(-2147483649.0); }), 6);
  // NaN must be refused as an overflow; it compares false with both ends of the range, so a plain
  // check for too small or too large would let it through.
  EXPECT_EQ(fault_of([] { round_to_int32(std::nan("")); }), 6);
}

}  // namespace
