// The warnings on standard error, each kind once through the program that
// meets it, and exports that get none; then the count of a warning that
// repeats, and the words of a name that two files match but for case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>

#include "test_support.h"

namespace {

using test_support::make_scratch_dir;
using test_support::read_file;
using test_support::run_program;
using test_support::write_file;

using Files = std::map<std::string, std::string>;

// A variable record of 160 fields with `description` in field 9 and
// distinct texts elsewhere, so that shifted fields pass the letter check.
std::string record_with_description(const std::string& description) {
  // The five commas after Pump leave fields 5 to 8 empty, so the description becomes field 9,
  // counting from 1. It goes in unescaped: a caller that wants a quoted text passes the quotes
  // too, and a comma inside them adds one more cut. "Feed water flow, main line" fills fields 9
  // and 10 and pushes f10 to field 11.
  std::string line = "REG,C,Area,Pump,,,,," + description;
  // Each filler carries its own field number, f10 up to f160, so a value that lands in the wrong
  // place can be recognised.
  for (int field = 10; field <= 160; ++field) line += ",f" + std::to_string(field);
  // The closing CR LF lets callers join records by plain concatenation, one line each.
  return line + "\r\n";
}

// A project of empty inputs, with `files` over them.
std::string project(const Files& files) {
  const std::string dir = make_scratch_dir();
  // These four must exist, because a missing input ends a run with status 1. RemoteIP.txt is left
  // out: it is opened only at the first OPC definition, so a case with an OPCDEF record brings its
  // own.
  for (const char* name : {"varexp.dat", "param.dat", "script.dat", "comm.dat"}) write_file(dir + "/" + name, "");
  // This runs after the empty files are written, so an entry with the same name replaces the empty
  // one, and any other name, such as simul.err, is added.
  for (const auto& [name, bytes] : files) write_file(dir + "/" + name, bytes);
  return dir;
}

const std::string kFrameCheck =
    "English\r\nSTART_EQT\r\nPLC1,1,S7\r\nSTART_FRAME\r\nNET1,PLC1,FR1,\r\n2,100,X,10,DB WORD,,4#1\r\n\r\n\r\n";

// One table drives both programs. The first two cases expect silence; each of the others triggers
// one kind of warning and expects its full text, except the UTF-8 mark, which also spoils the
// language line and so gives two. Numbers in the texts follow from the bytes of the case: in
// "a\r\nb\x1ajunk\r\n" the end-of-file byte is byte 5 of the file, counted from 1, and junk with
// its CR LF makes the 6 bytes after it.
TEST(Warnings, EachKindOnceAndNoneOnACleanExport) {
  struct Case {
    const char* what;
    // Also decides which directory the case starts from, see the loop below.
    const char* program;
    // Written before the run and compared again after it. Bytes that contain zeros need the
    // std::string constructor with a length, as in the UTF-16 case with its 12 bytes; a plain
    // literal would end at the first zero.
    Files files;
    // The whole of standard error, not a part of it; an empty string demands a silent run.
    std::string err;
  } cases[] = {
      {"clean project", TWINGEN_BIN,
       {{"varexp.dat", record_with_description("\"Feed water flow\"") + "OPCDEF,s,n,x,1\r\n"},
        {"RemoteIP.txt", "10.0.0.1\n"},  // read as an item: its line end does not matter
        {"comm.dat", "NETWORK,a,b,c,263,\"x\"\r\n\x1a"}},  // an end-of-file byte as the last byte
       ""},
      {"clean check file", FRAME_BIN,
       {{"QX_check.txt", "english" + kFrameCheck.substr(7) + "REG,C,Z,V,,,,,\"Valve\",NET1,PLC1,FR1,I,0,0,16,\r\n"}},
       ""},
      {"line feeds alone", TWINGEN_BIN, {{"varexp.dat", "a,1\nb,2\n"}},
       "twingen: varexp.dat:1: warning: the lines of this file end with LF alone, but a line ends only at CR "
       "here (CR LF or CR), so the file is read as one line that holds the line feeds: it is one record, copied "
       "whole into varexp.int, varexp.eqt and varexp.opc, or cut as one record when it starts with a converted "
       "kind (mostly error 5); convert it to CR LF line ends; on Linux: sed -i 's/\\r*$/\\r/' 'varexp.dat'; in "
       "PowerShell: $f='varexp.dat'; $e=[Text.Encoding]::GetEncoding(28591); [IO.File]::WriteAllText((Resolve-Path "
       "$f), ([IO.File]::ReadAllText((Resolve-Path $f), $e) -replace \"\\r?\\n\", \"`r`n\"), $e)\n"},
      {"line feeds alone in the check file", FRAME_BIN, {{"QX_check.txt", "English\nSTART_EQT\n"}},
       "frame: QX_check.txt:1: warning: the lines of this file end with LF alone, but a line ends only at CR here "
       "(CR LF or CR), so the file is read as one line that holds the line feeds: QX_Map.csv will be empty; "
       "convert it to CR LF line ends; on Linux: sed -i 's/\\r*$/\\r/' 'QX_check.txt'; in PowerShell: "
       "$f='QX_check.txt'; $e=[Text.Encoding]::GetEncoding(28591); [IO.File]::WriteAllText((Resolve-Path $f), "
       "([IO.File]::ReadAllText((Resolve-Path $f), $e) -replace \"\\r?\\n\", \"`r`n\"), $e)\n"},
      {"UTF-8 mark on the check file", FRAME_BIN, {{"QX_check.txt", "\xEF\xBB\xBF" + kFrameCheck}},
       "frame: QX_check.txt:1: warning: the file starts with a UTF-8 byte-order mark <EF BB BF>, which is read "
       "as three bytes of its first line, so the language line is not exactly English and the map is in French; "
       "remove the mark (save the file as ANSI text, or as UTF-8 without BOM); on Linux: sed -i "
       "'1s/^\\xEF\\xBB\\xBF//' 'QX_check.txt'; in PowerShell: $f='QX_check.txt'; "
       "$e=[Text.Encoding]::GetEncoding(28591); [IO.File]::WriteAllText((Resolve-Path $f), "
       "([IO.File]::ReadAllText((Resolve-Path $f), $e) -replace '^\\u00EF\\u00BB\\u00BF',''), $e)\n"
       "frame: QX_check.txt:1: warning: the language line \"<EF BB BF>English\" is not exactly English (it starts "
       "with the byte-order mark), so the map is in French; remove the byte-order mark from the file (see the "
       "warning about it)\n"},
      {"UTF-16 mark on RemoteIP.txt", TWINGEN_BIN,
       {{"varexp.dat", "OPCDEF,s,n,x,1\r\n"}, {"RemoteIP.txt", std::string("\xFF\xFE" "1\0.\0" "2\0\r\0\n\0", 12)}},
       "twingen: RemoteIP.txt:1: warning: the file starts with the UTF-16 byte-order mark <FF FE>: it is UTF-16 "
       "text, but files are read here byte by byte as single-byte text, and the mark goes into every OPC node: "
       "the remote node of every OPC definition in varexp.opc; save it as ANSI text; on Linux: iconv -f UTF-16 "
       "-t WINDOWS-1252 'RemoteIP.txt' > new && mv new 'RemoteIP.txt'; in PowerShell: $f='RemoteIP.txt'; "
       "[IO.File]::WriteAllText((Resolve-Path $f), [IO.File]::ReadAllText((Resolve-Path $f)), "
       "[Text.Encoding]::GetEncoding(1252))\n"},
      {"end-of-file byte with bytes after it", TWINGEN_BIN, {{"param.dat", "a\r\nb\x1ajunk\r\n"}},
       "twingen: param.dat:2: warning: an end-of-file byte (1Ah) at byte 5 ends the input here, and the 6 bytes "
       "after it are ignored; remove that byte if the rest belongs to the file\n"},
      {"language line with a blank", FRAME_BIN, {{"QX_check.txt", "English \r\n"}},
       "frame: QX_check.txt:1: warning: the language line \"English \" is not exactly English, so the map is in "
       "French; write English alone on the first line, without blanks\n"},
      {"section word with a blank", FRAME_BIN, {{"QX_check.txt", "English\r\nSTART_EQT \r\n"}},
       "frame: QX_check.txt:2: warning: the line \"START_EQT \" is not the section word START_EQT (blanks or "
       "letter case differ), so it is read as a variable line; write the word exactly, alone on its line\n"},
      {"section word in lower case", FRAME_BIN, {{"QX_check.txt", "English\r\nstart_network\r\n"}},
       "frame: QX_check.txt:2: warning: the line \"start_network\" is not the section word START_NETWORK "
       "(blanks or letter case differ), so it is read as a variable line; write the word exactly, alone on its "
       "line\n"},
      {"quoted comma in a variable record", TWINGEN_BIN,
       {{"varexp.dat", "x\r\n" + record_with_description("\"Feed water flow, main line\"")}},
       "twingen: varexp.dat:2: warning: the double-quoted text \"Feed water flow, main line\" holds a comma, but "
       "fields are cut at every comma, quoted or not, so the fields after it are shifted; remove the comma "
       "from the text\n"},
      {"quoted comma in a variable line", FRAME_BIN,
       {{"QX_check.txt", kFrameCheck + "REG,C,Z,V,,,,,\"Feed, main\",NET1,PLC1,FR1,I,0,0,16,\r\n"}},
       "frame: QX_check.txt:9: warning: the double-quoted text \"Feed, main\" holds a comma, but fields are cut "
       "at every comma, quoted or not, so the fields after it are shifted; remove the comma from the text\n"},
      {"simul.err of an earlier run", TWINGEN_BIN, {{"simul.err", "\r\nREG,old\r\n"}},
       "twingen: simul.err: warning: no record was rejected in this run, so this simul.err is left from an "
       "earlier run and does not describe this one; delete it\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The comparison goes through std::string because comparing two char pointers would compare
    // addresses. The frame cases list every file they need and start from an empty directory,
    // while the twingen cases need the empty inputs underneath.
    const std::string dir = std::string(c.program) == FRAME_BIN ? make_scratch_dir() : project({});
    for (const auto& [name, bytes] : c.files) write_file(dir + "/" + name, bytes);
    const test_support::RunResult r = run_program(c.program, dir);
    // A warning alone leaves the exit status at 0.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // Exact equality also catches an extra warning, a repeated one or a changed order.
    EXPECT_EQ(r.err, c.err);
    // The run must not alter what it was given. For the simul.err case this also shows that the
    // old file is reported but neither deleted nor emptied.
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(read_file(dir + "/" + name), bytes) << name;
  }
}

// Later lines of the same kind in the same file are counted, not repeated;
// the same kind in another file is a warning of its own.
TEST(Warnings, OneOfAKindPerFileWithACount) {
  const std::string quoted = record_with_description("\"a, b\"");
  const std::string dir = project({{"varexp.dat", quoted + quoted + quoted},
                                   {"comm.dat", "NETWORK,\"x, y\",b,c,263\r\n"}});
  const test_support::RunResult r = run_program(TWINGEN_BIN, dir);
  EXPECT_EQ(r.status, 0);
  // The one warning for varexp.dat is placed at the first line concerned and lists all three at
  // its end. The one for comm.dat has no count, since nothing repeats there. The order is fixed as
  // well: varexp.dat before comm.dat.
  EXPECT_EQ(r.err,
            "twingen: varexp.dat:1: warning: the double-quoted text \"a, b\" holds a comma, but fields are cut at "
            "every comma, quoted or not, so the fields after it are shifted; remove the comma from the text (3 "
            "lines like this in the file: 1, 2 and 3)\n"
            "twingen: comm.dat:1: warning: the double-quoted text \"x, y\" holds a comma, but fields are cut at "
            "every comma, quoted or not, so the fields after it are shifted; remove the comma from the text\n");
}

// A warning that explains a fault comes before the fault's words (an LF
// file over the text limit), or before the verdict that counts the fault
// lines it explains (a section word with a blank, cut as a variable line).
TEST(Warnings, ComeBeforeTheFaultTheyExplain) {
  const std::string dir = project({{"varexp.dat", std::string(40000, 'x') + "\n"}});
  std::string big;
  // The 4000 short lines come to 38890 bytes. Without a CR they count as a single line, which is
  // over the limit of 32767 bytes, though each is far below it.
  for (int i = 0; i < 4000; ++i) big += "line " + std::to_string(i) + "\n";
  write_file(dir + "/varexp.dat", big);
  const test_support::RunResult r = run_program(TWINGEN_BIN, dir);
  // Unlike the warnings, the overlong line ends the run with a failure.
  EXPECT_EQ(r.status, 1);
  // The compared text is exactly 50 characters long and is taken from position 0, so nothing may
  // be printed ahead of the warning.
  EXPECT_EQ(r.err.substr(0, 50), "twingen: varexp.dat:1: warning: the lines of this ");
  // The leading line feed in the search text means the fault has to start a line of its own after
  // an earlier one. Together with the check above, this proves the order.
  EXPECT_NE(r.err.find("\ntwingen: varexp.dat:1: a line or text is longer than 32767 bytes"), std::string::npos)
      << r.err;

  const std::string check = make_scratch_dir();
  write_file(check + "/QX_check.txt", kFrameCheck + "START_FRAME \r\nREG,a\r\n");
  const test_support::RunResult f = run_program(FRAME_BIN, check);
  // Lines that cannot be placed are reported as errors, yet the frame program still ends with 0.
  EXPECT_EQ(f.status, 0);
  // Comparing everything at once fixes the order: warning, the two errors, then the verdict. It
  // counts 2 fault lines, 0 variables because neither line was placed, and 1 frame because the
  // misspelt section word opened no second one.
  EXPECT_EQ(f.err,
            "frame: QX_check.txt:9: warning: the line \"START_FRAME \" is not the section word START_FRAME (blanks "
            "or letter case differ), so it is read as a variable line; write the word exactly, alone on its line\n"
            "frame: QX_check.txt:9: error: the variable line does not hold the key of its frame (key "
            "\"NET1,PLC1,FR1,\") in frame \"NET1 PLC1 FR1\", so the variable is not placed; write the line under "
            "its frame, or correct the key in it\n"
            "frame: QX_check.txt:10: error: the variable line does not hold the key of its frame (key "
            "\"NET1,PLC1,FR1,\") in frame \"NET1 PLC1 FR1\", so the variable is not placed; write the line under "
            "its frame, or correct the key in it\n"
            "frame: 2 fault lines among 0 variables in 1 frame (QX_Map.csv)\n");
}

// An input that is not there under its own name but under two other
// spellings: both are named, and the run stops before writing anything.
TEST(Warnings, TwoSpellingsOfAnInputAreNamed) {
  const std::string dir = project({{"VAREXP.DAT", "a\r\n"}, {"Varexp.dat", "b\r\n"}});
  // The helper has just created an empty varexp.dat; while it exists, the exact name would be
  // found and the other spellings would not matter. The test relies on a file system that tells
  // letter case apart, where the three names are three files.
  unlink((dir + "/varexp.dat").c_str());
  const test_support::RunResult r = run_program(TWINGEN_BIN, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "twingen: varexp.dat: no file has exactly this name, and 2 differ from it only in letter case "
            "(VAREXP.DAT and Varexp.dat); rename or remove the ones not meant, so that one is left (error 53, "
            "line 6)\n");
  // varexp.int belongs to the first stage, so its absence shows that the run stopped before that
  // stage created it.
  EXPECT_FALSE(test_support::file_exists(dir + "/varexp.int"));
}

}  // namespace
