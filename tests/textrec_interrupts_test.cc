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
#include <string>
#include <thread>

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

// Starts `binary` in `dir`, whose `pipe_name` is a named pipe; writes
// `head` and then `lines` copies of `line` into it, waits until `output`
// exists, sends `signal_number` and collects the ending.
Interrupted interrupt_run(const char* binary, const std::string& dir, const std::string& pipe_name,
                          const std::string& head, const std::string& line, int lines, const std::string& output,
                          int signal_number) {
  signal(SIGPIPE, SIG_IGN);  // a program that ended early must fail the test, not end it
  const std::string pipe_path = dir + "/" + pipe_name, err_path = make_scratch_dir() + "/err";
  if (mkfifo(pipe_path.c_str(), 0644) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execl(binary, binary, static_cast<char*>(nullptr));
    _exit(127);
  }
  const int fd = open(pipe_path.c_str(), O_WRONLY);  // waits for the program to open it
  std::string bytes = head;
  for (int i = 0; i < lines; ++i) bytes += line;
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  for (int i = 0; i < 500 && !file_exists(dir + "/" + output); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(pid, signal_number);  // the program waits for more of the pipe, its outputs open
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  close(fd);
  Interrupted result;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.err = read_file(err_path);
  return result;
}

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
      r = interrupt_run(c.program, dir, "QX_check.txt",
                        "English\r\nSTART_EQT\r\nPLC1,1,S7\r\nSTART_FRAME\r\nN,P,F,\r\n2,100,X,10,DB WORD,,4#1\r\n\r\n\r\n",
                        "REG,C,Z,P,S,,,,\"P\",N,P,F,I,0,0,16,\r\n", 100000, "QX_Map.csv", c.signal_number);
      EXPECT_EQ(r.err, std::string("frame: stopped by ") + c.name +
                           " while writing QX_Map.csv, which is incomplete; no input was changed\n");
    } else {
      for (const char* name : {"param.dat", "script.dat", "comm.dat"}) write_file(dir + "/" + name, "kept\r\n");
      r = interrupt_run(c.program, dir, "varexp.dat", "", "REG,C,Z,P,,,,,\"d\",0,0,0,0,0,0,0,E,0\r\n", 100000,
                        "varexp.opc", c.signal_number);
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
