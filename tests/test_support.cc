/*
 * Runs the programs under test as child processes in scratch directories and compares what they
 * leave behind with recorded fixtures or with a second run. The runners fork, set up descriptors,
 * limits and environment in the child, and give back exit status and captured output as a
 * RunResult. The checkers copy a case's inputs, call a runner, and join the texts of console and
 * file comparisons into one report. An empty report means agreement; otherwise the scratch
 * directories stay on disk and the report names them. Environment variables can swap the tested
 * binary for another build started through a runner command.
 */
#include "test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

// mkdtemp overwrites the six X's in place, so the template is a writable string and is itself the
// result. An empty TMPDIR counts as unset. The caller has to remove the directory.
std::string make_scratch_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/tools_test_XXXXXX";
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return templ;
}

// Binary mode keeps CR LF and high bytes as they are, which the byte comparisons rely on. A file
// that can't be opened throws, so callers test optional files with file_exists first.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// True for a directory too, since it asks only whether stat succeeds.
bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Replaces former contents. The stream closes on return, so a program started afterwards doesn't
// depend on a buffer still held here.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Names without the directory, regular files only. They are sorted because readdir promises no
// order and differences_between_ways compares two such lists directly. A directory that can't be
// opened gives an empty list, so a case may do without input/ or expected/.
std::vector<std::string> list_dir(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

void copy_dir(const std::string& from, const std::string& to) {
  for (const std::string& name : list_dir(from)) write_file(to + "/" + name, read_file(from + "/" + name));
}

// TOOLS_EXE_<name> (for instance TOOLS_EXE_twingen) replaces the program
// by another build of it, run through TOOLS_RUNNER (default "wine"): this is
// how the fixture cases check the Windows build.
std::string other_build(const std::string& binary) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is used:
  // "python3" asks for TOOLS_EXE_python3, "/build/frame" for TOOLS_EXE_frame.
  const std::string name = binary.substr(binary.rfind('/') + 1);
  const char* other = std::getenv(("TOOLS_EXE_" + name).c_str());
  return other ? other : "";
}

// Splits at white space with no quoting: "env A=1 wine" becomes three arguments, but a runner path
// holding a space can't be given.
std::vector<std::string> runner_command() {
  const char* runner = std::getenv("TOOLS_RUNNER");
  std::vector<std::string> command;
  std::istringstream words(runner && *runner ? runner : "wine");
  for (std::string word; words >> word;) command.push_back(word);
  return command;
}

// Command words that come before the test's own arguments: the binary alone, or the runner's words
// followed by the other build.
static std::vector<std::string> command_for(const std::string& binary) {
  const std::string other = other_build(binary);
  if (other.empty()) return {binary};
  std::vector<std::string> command = runner_command();
  command.push_back(other);
  return command;
}

RunResult run_program(const std::string& binary, const std::string& dir,
                      const std::vector<std::string>& args, const std::string& fast_paths) {
  StartWith how;
  how.fast_paths = fast_paths;
  return run_program_started_with(binary, dir, how, args);
}

// Forks, prepares the child by `how`, and waits for it. Output goes to files rather than pipes, so
// a program that writes a lot can't block while the parent sits in waitpid.
RunResult run_program_started_with(const std::string& binary, const std::string& dir, const StartWith& how,
                                   const std::vector<std::string>& args) {
  const std::vector<std::string> command = command_for(binary);
  std::string scratch = make_scratch_dir();
  std::string out_path = scratch + "/out", err_path = scratch + "/err";
  // Both files are made beforehand because read_file throws on a missing one, and a child started
  // without output and error never opens them.
  write_file(out_path, "");
  write_file(err_path, "");
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    // Closed, not sent to /dev/null: writes to 1 and 2 fail, and files the program opens later may
    // be given these numbers.
    if (how.without_output_and_error) {
      close(1);
      close(2);
    } else {
      int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(err, 2);
    }
    // An ignored signal stays ignored across exec, whereas a handler would be reset, so the
    // setting reaches the program.
    for (int signal_number : how.ignored_signals) signal(signal_number, SIG_IGN);
    // Sets soft and hard limit alike, so an unprivileged program can't raise it again. Zero or
    // less leaves the limit alone. The child uses _exit so that it neither flushes stdio buffers
    // copied from the parent nor runs its exit handlers; 125 marks a refused limit, 126 a failed
    // chdir, 127 a failed exec.
    const auto limit = [](int resource, long bytes) {
      const struct rlimit value = {static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
      if (bytes > 0 && setrlimit(resource, &value) != 0) _exit(125);
    };
    limit(RLIMIT_STACK, how.stack_limit);
    // Environment strings lie on the new program's stack and would use up part of a small limit.
    // This has to come before the setenv calls below, or their variables would be lost.
    if (how.stack_limit > 0) clearenv();
    limit(RLIMIT_AS, how.memory_limit);
    if (chdir(dir.c_str()) != 0) _exit(126);
    // Wine turns arguments and file names into UTF-16 by the locale's
    // character set: UTF-8, whatever the test runner has.
    if (command.size() > 1) setenv("LC_ALL", "C.UTF-8", 1);
    // With an empty value the variable isn't touched, so whatever the test runner has set is
    // inherited.
    if (!how.fast_paths.empty()) setenv("TOOLS_FAST_PATHS", how.fast_paths.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& c : command) argv.push_back(const_cast<char*>(c.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Runs after the chdir, so a relative path with a slash is taken from `dir`; a bare name is
    // looked up in PATH.
    execvp(argv[0], argv.data());
    _exit(127);
  }
  RunResult result;
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  // Death by a signal is reported the way a shell does: SIGSEGV, 11, gives 139.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  rmdir(scratch.c_str());
  return result;
}

// Tries 49 address space limits, from 1024 KB to 4096 KB in steps of 64 KB, and returns in bytes
// those under which --version exits with 0. Tests can then use limits at which the program is
// known to start.
std::vector<long> memory_limits_that_start(const std::string& binary) {
  std::vector<long> limits;
  const std::string dir = make_scratch_dir();
  for (long kb = 1024; kb <= 4096; kb += 64) {
    StartWith how;
    how.memory_limit = kb * 1024;
    if (run_program_started_with(binary, dir, how, {"--version"}).status == 0) limits.push_back(how.memory_limit);
  }
  rmdir(dir.c_str());
  return limits;
}

// Standard output is a pipe nobody reads, so the first write to it raises SIGPIPE; a program that
// leaves the default action in place ends with status 128 + 13 = 141. Only standard error is
// captured; `out` stays empty.
RunResult run_program_console_closed(const std::string& binary, const std::string& dir) {
  const std::vector<std::string> command = command_for(binary);
  std::string scratch = make_scratch_dir();
  std::string err_path = scratch + "/err";
  int console[2];
  if (pipe(console) != 0) throw std::runtime_error("pipe failed");
  // Closed before the fork, so that neither process holds a reading end; one left open would let
  // writes succeed until the pipe filled.
  close(console[0]);
  pid_t pid = fork();
  if (pid == 0) {
    // The default action of SIGPIPE, whatever the test runner set.
    signal(SIGPIPE, SIG_DFL);
    int in = open("/dev/null", O_RDONLY);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(console[1], 1);
    dup2(err, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& c : command) argv.push_back(const_cast<char*>(c.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(console[1]);
  RunResult result;
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.err = read_file(err_path);
  unlink(err_path.c_str());
  rmdir(scratch.c_str());
  return result;
}

// Full paths of the group's subdirectories, sorted; plain files and names starting with a dot are
// passed over. A group that can't be opened gives no cases.
std::vector<std::string> fixture_cases(const std::string& group) {
  std::vector<std::string> names;
  std::string dir = std::string(FIXTURE_DIR) + "/" + group;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name[0] == '.') continue;
    struct stat st;
    if (stat((dir + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) names.push_back(dir + "/" + name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// Makes bytes visible in reports: CR LF appears as \r\n followed by a real line break, and byte C1
// as \xC1. The loop variable is unsigned because a negative char would be printed by %02X with its
// sign extension.
static std::string show(const std::string& bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    if (c == '\r') s += "\\r";
    else if (c == '\n') s += "\\n\n";
    else if (c < 0x20 || c >= 0x7f) { char buf[8]; snprintf(buf, sizeof buf, "\\x%02X", c); s += buf; }
    else s += static_cast<char>(c);
  }
  return s;
}

// Empty when equal, so callers can append the result without testing it.
static std::string compare(const std::string& what, const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  return "--- " + what + " differs\nexpected:\n" + show(expected) + "\nactual:\n" + show(actual) + "\n";
}

// Each zone is filled to the next multiple of 14 and always gets at least one blank: "erreur " (7)
// gets 7, " 5 " (3) gets 11. An int with its two blanks takes at most 13 characters, so the prefix
// is always 42 long, the length without_stack_space cuts at.
std::string console_prefix(int error_number, int error_line) {
  auto zone = [](std::string text) { return text.append(14 - text.size() % 14, ' '); };
  return zone("erreur ") + zone(" " + std::to_string(error_number) + " ") + zone(" " + std::to_string(error_line) + " ");
}

// The number after the prefix varies from run to run, so only its form is checked: a blank, one or
// more digits, then blank, CR LF and exactly `tail` up to the end.
bool is_report_console(const std::string& out, const std::string& prefix, const std::string& tail) {
  if (out.compare(0, prefix.size(), prefix) != 0) return false;
  size_t i = prefix.size();
  if (i >= out.size() || out[i] != ' ') return false;
  const size_t digits = ++i;
  while (i < out.size() && out[i] >= '0' && out[i] <= '9') ++i;
  if (i == digits) return false;
  return out.substr(i) == " \r\n" + tail;
}

namespace {

// The outputs of each program by name: a file of a case's input/ with one
// of these names (in any letter case) is left from an earlier run, and in
// a run with an output directory it lies there.
bool is_output_of(const std::string& binary, const std::string& name) {
  // Spelled in lower case, because the name is folded before it is looked up.
  static const char* const kTwingen[] = {"varexp.int", "varexp.eqt", "varexp.opc", "varexp.ooo", "simul.err",
                                         "param.sim",  "prog.sim",   "script.sim", "com_slav.dat"};
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (binary.substr(binary.rfind('/') + 1) == "frame") return lower == "qx_map.csv";
  return std::find(std::begin(kTwingen), std::end(kTwingen), lower) != std::end(kTwingen);
}

// One argument per line, so arguments may hold blanks; an empty line is an empty argument.
std::vector<std::string> case_args(const std::string& case_dir) {
  std::vector<std::string> args;
  if (file_exists(case_dir + "/args")) {
    std::istringstream lines(read_file(case_dir + "/args"));
    for (std::string line; std::getline(lines, line);) args.push_back(line);
  }
  return args;
}

// The status and console of a run against the case's.
std::string check_console(const std::string& case_dir, const RunResult& r, const std::string& err) {
  std::string report;
  // Files that a case leaves out stand for the usual result: status 0 and nothing on standard
  // output.
  std::string want_status = file_exists(case_dir + "/status") ? read_file(case_dir + "/status") : "0";
  if (std::atoi(want_status.c_str()) != r.status)
    report += "--- exit status " + std::to_string(r.status) + ", expected " + want_status + "\n";
  // The presence of stdout_prefix, even an empty one, selects the check by form instead of by
  // exact bytes.
  if (file_exists(case_dir + "/stdout_prefix")) {
    const std::string prefix = read_file(case_dir + "/stdout_prefix");
    const std::string tail = file_exists(case_dir + "/stdout_tail") ? read_file(case_dir + "/stdout_tail") : "";
    if (!is_report_console(r.out, prefix, tail))
      report += "--- stdout is not the error report\nexpected:\n" + show(prefix) + "<free stack space> \\r\\n\n" +
                show(tail) + "\nactual:\n" + show(r.out) + "\n";
  } else {
    std::string want_out = file_exists(case_dir + "/stdout") ? read_file(case_dir + "/stdout") : "";
    report += compare("stdout", want_out, r.out);
  }
  // (Messages end with CR LF on Windows; they never hold a CR of their own.)
  std::string lf_err = err;
  // Erases one character, the CR, and keeps the LF. Each pass shortens the text, so the loop ends.
  for (size_t at; (at = lf_err.find("\r\n")) != std::string::npos;) lf_err.erase(at, 1);
  // A case without a stderr file never fails because of messages; they are added only to help
  // explain a failure already found.
  if (file_exists(case_dir + "/stderr")) report += compare("stderr", read_file(case_dir + "/stderr"), lf_err);
  else if (!report.empty()) report += "--- stderr (not checked)\n" + show(err) + "\n";
  return report;
}

// Every file of `dir` is an expected output with its bytes (when `outputs`)
// or a file of input/ left as it was; `outputs` must all be there.
std::string check_files(const std::string& case_dir, const std::string& dir, bool outputs,
                        const std::vector<std::string>& copied) {
  std::string report;
  const std::string expected_dir = case_dir + "/expected", input_dir = case_dir + "/input";
  if (outputs) {
    for (const std::string& name : list_dir(expected_dir)) {
      if (!file_exists(dir + "/" + name)) { report += "--- missing output " + name + "\n"; continue; }
      report += compare(name, read_file(expected_dir + "/" + name), read_file(dir + "/" + name));
    }
  }
  for (const std::string& name : list_dir(dir)) {
    // Already compared above. This comes before the input test, so a file in both input/ and
    // expected/ is held to its expected bytes, not to its old ones.
    if (outputs && file_exists(expected_dir + "/" + name)) continue;
    if (std::find(copied.begin(), copied.end(), name) != copied.end())
      report += compare(name + " (input, must stay unchanged)", read_file(input_dir + "/" + name), read_file(dir + "/" + name));
    else
      report += "--- unexpected file " + name + (outputs ? "" : " beside the inputs") + "\n";
  }
  return report;
}

// rmdir takes only an empty directory, so the files go first.
void remove_dir(const std::string& dir) {
  for (const std::string& name : list_dir(dir)) unlink((dir + "/" + name).c_str());
  rmdir(dir.c_str());
}

}  // namespace

// Works on a copy of input/, so a run can't alter the fixture through its working directory.
// Returns an empty string when status, console and files all agree.
std::string check_fixture(const std::string& binary, const std::string& case_dir, const std::string& fast_paths) {
  std::string work = make_scratch_dir();
  copy_dir(case_dir + "/input", work);
  RunResult r = run_program(binary, work, case_args(case_dir), fast_paths);
  std::string report = check_console(case_dir, r, r.err);
  report += check_files(case_dir, work, true, list_dir(case_dir + "/input"));
  if (report.empty()) {
    remove_dir(work);
  } else {
    report = "case " + case_dir + " (scratch dir kept: " + work + ")\n" + report;
  }
  return report;
}

// Standard output with the free stack space of an error report's console
// line left out: it tells how deep the run went, which the fast paths
// change.
static std::string without_stack_space(const std::string& out) {
  // Shorter or other output holds no complete console prefix and is compared as it is.
  if (out.rfind("erreur ", 0) != 0 || out.size() < 42) return out;
  size_t end = 42;
  while (end < out.size() && out[end] != '\r') ++end;
  // Keeps the 42 characters of the prefix and the text from the first CR on; what lies between is
  // replaced by fixed text, so that two runs compare equal there.
  return out.substr(0, 42) + "<free stack space>" + out.substr(end);
}

// Runs the program twice on the same files, each time in a directory of its own, so that neither
// run sees the other's outputs. The first run is taken as the expected side of the comparisons.
std::string differences_between_ways(const std::string& binary,
                                     const std::vector<std::pair<std::string, std::string>>& files,
                                     const std::vector<std::string>& args) {
  std::string ways[2], report;
  RunResult runs[2];
  for (int way = 0; way < 2; ++way) {
    ways[way] = make_scratch_dir();
    for (const auto& [name, bytes] : files) write_file(ways[way] + "/" + name, bytes);
    runs[way] = run_program(binary, ways[way], args, way == 0 ? "" : kNoFastPaths);
  }
  const std::string what = "with every fast path off, ";
  if (runs[0].status != runs[1].status)
    report += what + "exit status " + std::to_string(runs[1].status) + " instead of " + std::to_string(runs[0].status) + "\n";
  report += compare(what + "stdout", without_stack_space(runs[0].out), without_stack_space(runs[1].out));
  report += compare(what + "stderr", runs[0].err, runs[1].err);
  const std::vector<std::string> names[2] = {list_dir(ways[0]), list_dir(ways[1])};
  if (names[0] != names[1]) report += what + "other files are written\n";
  // Goes through files present on both sides; a file written by just one run is already reported
  // by the comparison of the name lists.
  for (const std::string& name : names[0])
    if (file_exists(ways[1] + "/" + name))
      report += compare(what + name, read_file(ways[0] + "/" + name), read_file(ways[1] + "/" + name));
  if (!report.empty()) return report + "(scratch dirs kept: " + ways[0] + " and " + ways[1] + ")\n";
  for (const std::string& dir : ways) {
    for (const std::string& name : list_dir(dir)) unlink((dir + "/" + name).c_str());
    rmdir(dir.c_str());
  }
  return "";
}

std::string differences_between_ways(const std::string& binary, const std::string& input_dir,
                                     const std::vector<std::string>& args) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : list_dir(input_dir)) files.emplace_back(name, read_file(input_dir + "/" + name));
  return differences_between_ways(binary, files, args);
}

// Runs a case with inputs and outputs kept apart. Files of input/ that bear an output's name go to
// `out`, where an earlier run with -o would have left them; the rest go to `in`. Nothing new may
// then appear in `in`, and `out` must match expected/.
std::string check_fixture_in_output_directory(const std::string& binary, const std::string& case_dir) {
  const std::string base = make_scratch_dir(), in = base + "/in", out = base + "/out";
  mkdir(in.c_str(), 0755);
  mkdir(out.c_str(), 0755);
  std::vector<std::string> inputs, left;
  for (const std::string& name : list_dir(case_dir + "/input")) {
    const bool output = is_output_of(binary, name);
    write_file((output ? out : in) + "/" + name, read_file(case_dir + "/input/" + name));
    (output ? left : inputs).push_back(name);
  }
  // Relative to `in`, the directory the child changes to, and therefore the same text for any
  // scratch path.
  std::vector<std::string> args = {"-o", "../out/"};
  for (const std::string& a : case_args(case_dir)) args.push_back(a);
  // Without write permission on the directory, creating a file beside the inputs fails. Root isn't
  // held back by the mode, but check_files on `in` still reports a stray file.
  chmod(in.c_str(), 0555);
  RunResult r = run_program(binary, in, args);
  // Needed before remove_dir, as unlinking a file requires write permission on its directory.
  chmod(in.c_str(), 0755);
  // Messages name the outputs with the output directory as it was given.
  std::string err = r.err;
  // Takes out the 7 characters of "../out/" wherever they occur, so the stderr recorded for a
  // plain run serves here too.
  for (size_t at; (at = err.find("../out/")) != std::string::npos;) err.erase(at, 7);
  std::string report = check_console(case_dir, r, err);
  report += check_files(case_dir, in, false, inputs);
  report += check_files(case_dir, out, true, left);
  if (report.empty()) {
    remove_dir(in);
    remove_dir(out);
    rmdir(base.c_str());
  } else {
    report = "case " + case_dir + " with -o (scratch dir kept: " + base + ")\n" + report;
  }
  return report;
}

// Last path component with other characters than letters and digits turned into '_': "a-b.1" gives
// "a_b_1". Cases that differ only in such characters get the same name.
std::string fixture_case_name(const std::string& case_dir) {
  std::string name = case_dir.substr(case_dir.rfind('/') + 1);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Path of the schema, or empty when no file is there; callers can tell from that whether it is
// available.
std::string sarif_schema() {
  const std::string schema = SARIF_SCHEMA;
  return file_exists(schema) ? schema : std::string();
}

// Empty when the script exits with 0, otherwise its whole output. The script runs in "/", so
// `path` has to be absolute. For "sarif" a third argument is always passed, an empty one if the
// schema isn't there.
std::string findings_file_problems(const std::string& format, const std::string& path) {
  std::vector<std::string> args = {std::string(TEST_TOOLS_DIR) + "/check_findings.py", format, path};
  if (format == "sarif") args.push_back(sarif_schema());
  const RunResult r = run_program("python3", "/", args);
  return r.status == 0 ? std::string() : "check_findings.py " + format + ": " + r.out + r.err;
}

}  // namespace test_support
