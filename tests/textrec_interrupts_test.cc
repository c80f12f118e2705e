// Interrupts during a large run: the program says which outputs it leaves
// incomplete, ends with 128 plus the signal's number, and no input changes.
// The input is a named pipe that the test fills, so that the program is
// sure to be in the middle of its run when the signal comes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace {

using test_support::file_exists;
using test_support::make_scratch_dir;
using test_support::read_file;
using test_support::write_file;

struct Interrupted {
  int status = -1;
  std::string err;
};

// How the program is started: as a shell's foreground command, without
// standard output and error, or with SIGHUP and SIGINT ignored (nohup, a
// background job of a script).
enum class Start { usual, without_output_and_error, hangup_and_interrupt_ignored };

pid_t start_program(const char* binary, const std::string& dir, const std::string& err_path, Start start,
                    const std::vector<std::string>& args = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err, 2);
    if (start == Start::without_output_and_error) {
      close(1);
      close(2);
    }
    // Whatever the test runner was started with.
    for (int signal_number : {SIGHUP, SIGINT, SIGTERM}) signal(signal_number, SIG_DFL);
    if (start == Start::hangup_and_interrupt_ignored) {
      signal(SIGHUP, SIG_IGN);
      signal(SIGINT, SIG_IGN);
    }
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv = {const_cast<char*>(binary)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary, argv.data());
    _exit(127);
  }
  return pid;
}

void write_all(int fd, const std::string& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
}

Interrupted ending(pid_t pid, const std::string& err_path) {
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Interrupted result;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.err = read_file(err_path);
  return result;
}

// Starts `binary` in `dir`, whose `pipe_name` is a named pipe; writes
// `head` and then `lines` copies of `line` into it, waits until `output`
// exists, sends each of `signals` and collects the ending.  A program that
// outlives the signals gets the same lines again and the end of the pipe.
Interrupted interrupt_run(const char* binary, const std::string& dir, const std::string& pipe_name,
                          const std::string& head, const std::string& line, int lines, const std::string& output,
                          std::initializer_list<int> signals, Start start = Start::usual,
                          const std::vector<std::string>& args = {}) {
  signal(SIGPIPE, SIG_IGN);  // a program that ended early must fail the test, not end it
  const std::string pipe_path = dir + "/" + pipe_name, err_path = make_scratch_dir() + "/err";
  if (mkfifo(pipe_path.c_str(), 0644) != 0) return {};
  const pid_t pid = start_program(binary, dir, err_path, start, args);
  const int fd = open(pipe_path.c_str(), O_WRONLY);  // waits for the program to open it
  std::string bytes;
  for (int i = 0; i < lines; ++i) bytes += line;
  write_all(fd, head + bytes);
  for (int i = 0; i < 500 && !file_exists(dir + "/" + output); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (int signal_number : signals) kill(pid, signal_number);  // the program waits for more of the pipe
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  write_all(fd, bytes);
  close(fd);
  return ending(pid, err_path);
}

const char kFrameHead[] =
    "English\r\nSTART_EQT\r\nPLC1,1,S7\r\nSTART_FRAME\r\nN,P,F,\r\n2,100,X,10,DB WORD,,4#1\r\n\r\n\r\n";
const char kFrameLine[] = "REG,C,Z,P,S,,,,\"P\",N,P,F,I,0,0,16,\r\n";

TEST(Interrupts, NameTheIncompleteOutputsAndEndWithTheSignalsStatus) {
  struct Case {
    const char* program;
    int signal_number;
    const char* name;
    int status;
  } cases[] = {
      {TWINGEN_BIN, SIGINT, "SIGINT", 130},
      {TWINGEN_BIN, SIGTERM, "SIGTERM", 143},
      {FRAME_BIN, SIGHUP, "SIGHUP", 129},
      {FRAME_BIN, SIGINT, "SIGINT", 130},
  };
  for (const Case& c : cases) {
    const bool frame = std::string(c.program) == FRAME_BIN;
    SCOPED_TRACE(std::string(frame ? "frame " : "twingen ") + c.name);
    const std::string dir = make_scratch_dir();
    Interrupted r;
    if (frame) {
      r = interrupt_run(c.program, dir, "QX_check.txt", kFrameHead, kFrameLine, 100000, "QX_Map.csv",
                        {c.signal_number});
      EXPECT_EQ(r.err, std::string("frame: stopped by ") + c.name +
                           " while writing QX_Map.csv, which is incomplete; no input was changed\n");
    } else {
      for (const char* name : {"param.dat", "script.dat", "comm.dat"}) write_file(dir + "/" + name, "kept\r\n");
      r = interrupt_run(c.program, dir, "varexp.dat", "", "REG,C,Z,P,,,,,\"d\",0,0,0,0,0,0,0,E,0\r\n", 100000,
                        "varexp.opc", {c.signal_number});
      EXPECT_EQ(r.err, std::string("twingen: stopped by ") + c.name +
                           " while writing varexp.int, varexp.eqt and varexp.opc, which are incomplete; no input "
                           "was changed\n");
      for (const char* name : {"param.dat", "script.dat", "comm.dat"}) EXPECT_EQ(read_file(dir + "/" + name), "kept\r\n");
      EXPECT_FALSE(file_exists(dir + "/param.sim"));
    }
    EXPECT_EQ(r.status, c.status);
  }
}

}  // namespace

namespace {

// Started with SIGHUP and SIGINT ignored, the program keeps them ignored
// and ends its run normally; SIGTERM, which was not ignored, still stops it.
TEST(Interrupts, SignalsIgnoredAtTheStartStayIgnored) {
  const std::string dir = make_scratch_dir();
  const Interrupted r = interrupt_run(FRAME_BIN, dir, "QX_check.txt", kFrameHead, kFrameLine, 50000, "QX_Map.csv",
                                      {SIGHUP, SIGINT}, Start::hangup_and_interrupt_ignored);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.ends_with("\nframe: 99,979 more errors not listed here (--format json lists every one)\n"
                              "frame: 99,999 conflicts among 1 variable in 1 frame (QX_Map.csv)\n"))
      << r.err;
  const std::string map = read_file(dir + "/QX_Map.csv");
  EXPECT_EQ(map.substr(map.size() - 2), "\r\n");
  const std::string again = make_scratch_dir();
  const Interrupted stopped = interrupt_run(FRAME_BIN, again, "QX_check.txt", kFrameHead, kFrameLine, 50000,
                                            "QX_Map.csv", {SIGHUP, SIGTERM}, Start::hangup_and_interrupt_ignored);
  EXPECT_EQ(stopped.status, 143);
}

// Started without standard output and error, the program's files do not
// take their descriptors: neither the plain words of a fault nor an
// interrupt's message reach the map.
TEST(Interrupts, WithoutStandardOutputAndErrorNoMessageReachesAnOutput) {
  const std::string dir = make_scratch_dir();
  const Interrupted r = interrupt_run(FRAME_BIN, dir, "QX_check.txt", kFrameHead, kFrameLine, 50000, "QX_Map.csv",
                                      {SIGTERM}, Start::without_output_and_error);
  EXPECT_EQ(r.status, 143);
  const std::string map = read_file(dir + "/QX_Map.csv");
  EXPECT_EQ(map.find("stopped by"), std::string::npos);
  EXPECT_EQ(map.substr(0, 25), "** Equipment :PLC1 Type S");
}

// An interrupt while an output is being opened names it: the system may
// have created it already.  Opening a named pipe for writing waits for a
// reader, which holds the program at that step.
TEST(Interrupts, AnOutputBeingOpenedIsNamed) {
  const std::string dir = make_scratch_dir(), err_path = make_scratch_dir() + "/err";
  write_file(dir + "/QX_check.txt", std::string(kFrameHead) + kFrameLine);
  ASSERT_EQ(mkfifo((dir + "/QX_Map.csv").c_str(), 0644), 0);
  const pid_t pid = start_program(FRAME_BIN, dir, err_path, Start::usual);
  const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
  for (int i = 0; i < 300; ++i) {
    if (file_exists(wchan) && read_file(wchan).find("partner") != std::string::npos) break;  // waits in the open
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  kill(pid, SIGTERM);
  const Interrupted r = ending(pid, err_path);
  EXPECT_EQ(r.status, 143);
  EXPECT_EQ(r.err, "frame: stopped by SIGTERM while writing QX_Map.csv, which is incomplete; no input was changed\n");
}

// A findings file stopped by a signal still says that the run did not
// finish: JSON Lines end with the verdict line of the signal's status, a
// SARIF log is whole and its invocation did not succeed.
TEST(Interrupts, LeaveAFindingsFileThatSaysTheRunDidNotFinish) {
  for (const char* format : {"json", "sarif"}) {
    SCOPED_TRACE(format);
    const std::string dir = make_scratch_dir(), found = make_scratch_dir() + "/found";
    // Every variable line after the first is a conflict: a finding each.
    const Interrupted r = interrupt_run(FRAME_BIN, dir, "QX_check.txt", kFrameHead, kFrameLine, 3000, "QX_Map.csv",
                                        {SIGTERM}, Start::usual, {"--format", format, "--findings", found});
    EXPECT_EQ(r.status, 143);
    const std::string bytes = read_file(found);
    if (std::string(format) == "json") {
      EXPECT_TRUE(bytes.ends_with("\n{\"type\":\"verdict\",\"program\":\"frame\",\"finished\":false,\"status\":143,"
                                  "\"stopped_by\":\"signal\"}\n"))
          << bytes.substr(bytes.size() > 300 ? bytes.size() - 300 : 0);
      EXPECT_EQ(test_support::findings_file_problems("json", found), "");
    } else {
      EXPECT_NE(bytes.find("\"invocations\":[{\"executionSuccessful\":false,\"exitCode\":143}]}]}\n"), std::string::npos);
      if (!test_support::sarif_schema().empty()) {
        EXPECT_EQ(test_support::findings_file_problems("sarif", found), "");
      }
    }
  }
}

}  // namespace
