// Checking with worker threads against checking on one thread: the same
// map file byte for byte, and the same fault (number, section, file and
// input line), whatever the run sizes and however far reading runs ahead.
// Every fixture input is run both ways, with runs cut after every line so
// that each run goes on with the map its predecessor left, and so are
// check files built here for what the fixtures do not show: long files
// with faults near their end, lines that need the reader's full rules,
// sections that do not end a frame, and a frame larger than a run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "frame/driver.h"
#include "frame/shared_work.h"
#include "test_support.h"
#include "textrec/platform.h"
#include "textrec/text_output.h"

namespace {

using namespace std::string_literals;

struct Outcome {
  std::string map;
  std::optional<textrec::Fault> fault;
};

// One in-process run in dir, as main makes it, with the map file's part
// of the error report after a fault.
Outcome run_in(const std::string& dir, const frame::WorkSharing& sharing) {
  char previous[4096];
  if (getcwd(previous, sizeof previous) == nullptr) ADD_FAILURE() << "no working directory";
  if (chdir(dir.c_str()) != 0) ADD_FAILURE() << "cannot enter " << dir;
  struct stat st;
  if (lstat("QX_Map.csv", &st) == 0 && !S_ISLNK(st.st_mode)) unlink("QX_Map.csv");  // a link to /dev/full stays
  Outcome outcome;
  frame::CheckerState state;
  frame::create_checker_state(state);
  state.sharing = sharing;
  try {
    frame::run_checker(state);
  } catch (const textrec::Fault& fault) {
    outcome.fault = fault;
    try {
      frame::write_map_error_report(fault);
    } catch (const textrec::Fault&) {
    }
    textrec::close_all_files_quietly();
  }
  if (lstat("QX_Map.csv", &st) == 0 && S_ISREG(st.st_mode)) outcome.map = test_support::read_file("QX_Map.csv");
  if (chdir(previous) != 0) ADD_FAILURE() << "cannot go back";
  return outcome;
}

std::string describe(const Outcome& o) {
  if (!o.fault) return "clean end";
  return "error " + std::to_string(o.fault->error_number) + " at line " + std::to_string(o.fault->error_line) +
         " in " + o.fault->file_name + " at input line " + std::to_string(o.fault->input_line);
}

const frame::WorkSharing kOneThread = {0, 256 * 1024, 4 << 20, 384};
// Runs cut after every line, reading held back after every piece.
const frame::WorkSharing kSmallRuns = {3, 1, 1, 384};
const frame::WorkSharing kUsualRuns = {4, 256 * 1024, 4 << 20, 384};
// Short runs, no bound on bytes and three pieces in all: reading waits for
// written pieces to reuse.
const frame::WorkSharing kFewPieces = {2, 64, size_t{1} << 40, 3};
// Every frame in a piece of its own.
const frame::WorkSharing kPiecePerFrame = {4, 256 * 1024, 4 << 20, 384, 0};

// Runs the check file every way and expects the same outcome.
void expect_same_outcomes(const std::string& check_file) {
  const std::string dir = test_support::make_scratch_dir();
  test_support::write_file(dir + "/QX_check.txt", check_file);
  const Outcome alone = run_in(dir, kOneThread);
  for (const frame::WorkSharing& sharing : {kSmallRuns, kUsualRuns, kFewPieces, kPiecePerFrame}) {
    SCOPED_TRACE("workers " + std::to_string(sharing.workers) + ", runs of " + std::to_string(sharing.run_bytes) +
                 ", pieces of " + std::to_string(sharing.piece_bytes));
    const Outcome shared = run_in(dir, sharing);
    EXPECT_EQ(describe(shared), describe(alone));
    EXPECT_TRUE(shared.map == alone.map) << "the maps differ; one thread:\n"
                                         << alone.map << "\nworkers:\n"
                                         << shared.map;
  }
}

TEST(FrameSharedWork, FixtureInputsGiveTheSameMapAndFault) {
  int inputs = 0;
  for (const char* group : {"frame", "frame_html"}) {
    for (const std::string& case_dir : test_support::fixture_cases(group)) {
      const std::string input = case_dir + "/input/QX_check.txt";
      if (!test_support::file_exists(input)) continue;
      SCOPED_TRACE(case_dir);
      expect_same_outcomes(test_support::read_file(input));
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 20);
}

const char kHeader[] = "English\r\nSTART_NETWORK\r\n7\r\nSTART_EQT\r\nPLC1,1,S7\r\n";

// A frame of `count` variables: every fourth one overlaps the one before,
// and every seventh has an unknown type.
std::string frame_text(int number, int count) {
  std::string text = "START_FRAME\r\nNET1,PLC1,FR" + std::to_string(number) + ",\r\n2,100,X,10,DB WORD,,4#1\r\n\r\n\r\n";
  for (int i = 0; i < count; ++i) {
    const int offset = i % 4 == 3 ? 2 * i - 1 : 2 * i;
    const char* type = i % 7 == 6 ? "Q" : "I";
    text += "REG,C,ZONE,P" + std::to_string(i) + ",S,,,,\"Pump\",NET1,PLC1,FR" + std::to_string(number) + "," + type +
            "," + std::to_string(offset) + ",0,16,\r\n";
  }
  return text;
}

std::string many_frames(int frames, int per_frame) {
  std::string text = kHeader;
  for (int f = 0; f < frames; ++f) text += frame_text(f, per_frame);
  return text;
}

TEST(FrameSharedWork, LongFilesAndFaultsNearTheirEnd) {
  const std::string body = many_frames(300, 40);
  struct Case {
    const char* what;
    std::string tail;
  };
  const Case cases[] = {
      {"clean end", ""},
      {"variable line overflow (error 6)", "REG,C,Z,P,S,,,,\"P\",NET1,PLC1,FR299,I,99999999999,0,16,\r\n" + frame_text(300, 5)},
      {"row text too long (error 5)",
       "START_FRAME\r\nNET1,PLC1,FRL,\r\n2,100,X,10,DB " + std::string(1000, 'W') + ",,4#1\r\n\r\n\r\nREG,C,Z,P," +
           std::string(32000, 'N') + ",,,,\"P\",NET1,PLC1,FRL,I,8,0,16,\r\n" + frame_text(301, 5)},
      {"file ends inside a frame section (error 62)", "START_FRAME\r\nNET1,PLC1,FR9,\r\n2,100"},
      {"frame length out of range in the summary (error 6)",
       "START_FRAME\r\nNET1,PLC1,FRX,\r\n2,1E300,X,10,DB WORD,,4#1\r\n\r\n\r\n"
       "REG,C,Z,P,S,,,,\"P\",NET1,PLC1,FRX,I,0,0,16,\r\n" + frame_text(302, 5)},
      {"line over the length limit (error 14)", std::string(40000, 'x') + "\r\n" + frame_text(303, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_same_outcomes(body + c.tail);
  }
}

TEST(FrameSharedWork, LinesThatNeedTheFullReadingRules) {
  const std::string frame = frame_text(1, 6);
  const std::string cases[] = {
      // line feeds alone inside lines, NUL bytes, a lone CR, CR LF split by a buffer end
      kHeader + frame + "REG,C,Z,P,S,,,,\"a\nb\",NET1,PLC1,FR1,I,40,0,16,\r\n" + frame_text(2, 3),
      kHeader + frame + "REG,C,Z,P,S\0\0,,,,\"P\",NET1,PLC1,FR1,I,42,0,16,\r\n"s + frame_text(3, 3),
      kHeader + frame + "REG,C,Z,P,S,,,,\"P\",NET1,PLC1,FR1,I,44,0,16,\rREG,C,Z,Q,S,,,,\"P\",NET1,PLC1,FR1,B,46,0,1,\r",
      kHeader + frame + "START_\0FRAME\r\nNET1,PLC1,FR4,\r\n2,10,X,0,W,,\r\n\r\n\r\n"s + frame_text(5, 2),
      kHeader + frame + "\x1A" + "REG,C,Z,P,S,,,,\"P\",NET1,PLC1,FR1,I,48,0,16,\r\n",
      std::string(256 * 1024 - 3, 'y') + "\r\n" + kHeader + frame,
  };
  for (const std::string& check_file : cases) expect_same_outcomes(check_file);
}

TEST(FrameSharedWork, SectionsThatDoNotEndAFrame) {
  const std::string line = "REG,C,Z,P,S,,,,\"P\",NET1,PLC1,FR1,I,";
  expect_same_outcomes(
      // variables before the first equipment, a network section inside a
      // frame, and an equipment section before the first one's frames
      "French\r\n" + line + "0,0,16,\r\n" + line + "0,0,16,\r\nSTART_NETWORK\r\n211\r\n" + line +
      "1,0,16,\r\nSTART_EQT\r\nPLC1,1,FREE\r\n" + line + "2,0,16,\r\n" + frame_text(1, 8) +
      "START_NETWORK\r\n7\r\n" + line + "3,0,16,\r\n" + line + "14,0,16,\r\nSTART_EQT\r\nPLC2,2,984\r\n" +
      frame_text(2, 4));
  // One frame much larger than a run: it is handed over in parts.
  expect_same_outcomes(kHeader + frame_text(1, 20000));
  // Many small frames.
  expect_same_outcomes(many_frames(3000, 2));
}

// The worker of the run a frame section opens works out the frame's
// settings and writes its start lines, while the two lines after the items
// are read: the faults of both must come in the one-thread order.
TEST(FrameSharedWork, FrameSectionsFinishedOnTheWorkers) {
  const std::string s7 = "English\r\nSTART_NETWORK\r\n7\r\nSTART_EQT\r\nPLC1,1,S7 SERIES\r\n";
  const std::string line = "REG,C,Z,P,S,,,,\"P\",NET1,PLC1,FR1,I,";
  const std::string frame = frame_text(1, 4);
  const std::string cases[] = {
      // the file ends after the items: the start lines, then error 62
      s7 + frame + "START_FRAME\r\nNET1,PLC1,FR2,\r\n2,100,X,10,DB WORD,,4#1\r\n",
      // no "#" in the seventh item (error 5), with and without the two lines
      s7 + frame + "START_FRAME\r\nNET1,PLC1,FR2,\r\n2,100,X,10,DB WORD,,41\r\n",
      s7 + frame + "START_FRAME\r\nNET1,PLC1,FR2,\r\n2,100,X,10,DB WORD,,41\r\n\r\n\r\n" + line + "0,0,16,\r\n",
      // a start beyond 32 bits (error 6), then the file ends
      s7 + frame + "START_FRAME\r\nNET1,PLC1,FR2,\r\n2,100,X,1E12,DB WORD,,4#1\r\n",
      // a title over the length limit (error 5), then the file ends
      s7 + frame + "START_FRAME\r\n" + std::string(32760, 'K') + "\r\n2,100,X,10,DB WORD,,4#1\r\n",
      // lines after an equipment change keep the label prefix of their frame
      s7 + frame + "START_EQT\r\nPLC2,2,JBUS\r\n" + line + "20,0,16,\r\n" + line + "22,0,16,\r\n" +
          frame_text(2, 3) + line + "30,0,16,\r\n",
  };
  for (const std::string& check_file : cases) expect_same_outcomes(check_file);
}

TEST(FrameSharedWork, WriteFailureNamesTheSameSection) {
  if (!test_support::file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string dir = test_support::make_scratch_dir();
  test_support::write_file(dir + "/QX_check.txt", many_frames(200, 40));
  ASSERT_EQ(symlink("/dev/full", (dir + "/QX_Map.csv").c_str()), 0);
  const Outcome alone = run_in(dir, kOneThread);
  const Outcome shared = run_in(dir, kUsualRuns);
  ASSERT_TRUE(alone.fault.has_value());
  EXPECT_EQ(alone.fault->error_number, 61);
  EXPECT_EQ(describe(shared), describe(alone));
}

}  // namespace

// One worker fewer than the processors the run may use, not the machine's.
TEST(FrameSharedWork, WorkersFollowTheProcessorsAllowed) {
  const std::vector<int> allowed = textrec::platform::allowed_processors();
  if (allowed.size() < 3) GTEST_SKIP() << "needs three processors and a system that tells which";
  frame::WorkSharing usual;
  usual.workers = -1;
  EXPECT_EQ(frame::worker_count(usual), std::min<int>(10, static_cast<int>(allowed.size()) - 1));
  ASSERT_TRUE(textrec::platform::hold_to_processors(allowed.data(), 3));
  EXPECT_EQ(frame::worker_count(usual), 2);
  ASSERT_TRUE(textrec::platform::hold_to_processors(allowed.data(), 1));
  EXPECT_EQ(frame::worker_count(usual), 0);
  textrec::platform::hold_to_processors(allowed.data(), allowed.size());
}
