// Helpers shared by the tests: scratch directories, whole-file reads and
// writes, running a program, and fixture directories.
//
// A fixture case is a directory holding:
//   input/     files copied into a fresh scratch directory before the run
//   expected/  files that must exist after the run, byte for byte
//   stdout     (optional) the exact console output; absent means empty
//   stdout_prefix, stdout_tail
//              (optional, instead of stdout) a console that ends through
//              the error report: the first 42 columns of its console line,
//              then the free stack space (which differs between runs) as a
//              number text and a blank, CR LF, then exactly stdout_tail
//   stderr     (optional) the exact standard error; absent means not checked
//   status     (optional) the exit status as decimal text; absent means 0
//   args       (optional) one command-line argument per line
// After the run every file of the scratch directory must be either in
// expected/ (same bytes) or in input/ (unchanged); nothing else may appear.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace test_support {

std::string make_scratch_dir();
std::string read_file(const std::string& path);   // throws when missing
bool file_exists(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
void copy_dir(const std::string& from, const std::string& to);
std::vector<std::string> list_dir(const std::string& dir);   // sorted names of plain files

// The build that replaces `binary` (TOOLS_EXE_<name>, the Windows .exe),
// or the empty text when the program runs as built here; and the words of
// the command that runs it (TOOLS_RUNNER, default "wine").
std::string other_build(const std::string& binary);
std::vector<std::string> runner_command();

struct RunResult {
  int status = -1;       // exit status, or 128 + signal
  std::string out;       // standard output
  std::string err;       // standard error
};
// Runs binary with args in directory dir, standard input empty; with
// `fast_paths` not empty, TOOLS_FAST_PATHS set to it (the mask of the fast
// paths left on, textrec/fast_paths.h).
RunResult run_program(const std::string& binary, const std::string& dir,
                      const std::vector<std::string>& args = {}, const std::string& fast_paths = "");

// The mask that leaves no fast path on.
inline const std::string kNoFastPaths = "0";

// Runs binary over a copy of the files (name, bytes) twice, with every
// fast path on and with every one off, and returns what differs between
// the two runs: exit status, standard output (all of it but the free stack
// space of an error report), standard error and every file.  Empty when
// nothing does.
std::string differences_between_ways(const std::string& binary,
                                     const std::vector<std::pair<std::string, std::string>>& files,
                                     const std::vector<std::string>& args = {});
// The same over a copy of a directory's files.
std::string differences_between_ways(const std::string& binary, const std::string& input_dir,
                                     const std::vector<std::string>& args = {});

// How a program is started besides: without standard output and error
// (descriptors 1 and 2 closed), with signals set to be ignored, with a
// small stack or little memory (limits in bytes, 0 for the test's own).
struct StartWith {
  bool without_output_and_error = false;
  std::vector<int> ignored_signals;
  long stack_limit = 0;
  long memory_limit = 0;   // of its address space
  std::string fast_paths;  // not empty: TOOLS_FAST_PATHS (see run_program)
};
// Runs binary in dir started so; `out` and `err` stay empty without them.
// With a stack limit it is started with an empty environment, which would
// otherwise take its room on the same stack.
RunResult run_program_started_with(const std::string& binary, const std::string& dir, const StartWith& how,
                                   const std::vector<std::string>& args = {});

// The limits of the address space, from 1 MB to 4 MB, with which `binary`
// starts at all (its --version works): below them the C library cannot
// start, before any of the program's code has run.
std::vector<long> memory_limits_that_start(const std::string& binary);

// The same with standard output a pipe whose reading end is already
// closed, as when the program's output goes to a reader that has ended;
// `out` stays empty.
RunResult run_program_console_closed(const std::string& binary, const std::string& dir);

// The first 42 columns of the error report's console line: "erreur", the
// error number and the error line number, each padded to the next zone.
std::string console_prefix(int error_number, int error_line);
// True when `out` is that console line (with any free stack space), CR LF,
// then exactly `tail`.
bool is_report_console(const std::string& out, const std::string& prefix, const std::string& tail);

// Names of the case directories under FIXTURE_DIR/<group>, sorted.
std::vector<std::string> fixture_cases(const std::string& group);
// Runs one fixture case; returns the empty text when everything matches,
// otherwise a description of every difference.
std::string check_fixture(const std::string& binary, const std::string& case_dir, const std::string& fast_paths = "");
// The same run with its inputs in one directory (made read-only) and its
// outputs in another, given with -o: the same status, console and output
// bytes, the outputs in the output directory (with any file of input/ that
// is an output of an earlier run), nothing new beside the inputs.
std::string check_fixture_in_output_directory(const std::string& binary, const std::string& case_dir);
// A gtest parameter name for a case directory: its last part.
std::string fixture_case_name(const std::string& case_dir);

// The problems tests/tools/check_findings.py finds in a findings file of
// `format` ("json" or "sarif"), empty when none.  The SARIF check needs the
// schema: sarif_schema() is its path, or empty text when ../shared (beside
// the repository) is absent, and the check is then to be skipped.
std::string findings_file_problems(const std::string& format, const std::string& path);
std::string sarif_schema();

}  // namespace test_support
