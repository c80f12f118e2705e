// frame: checks the frame map listing "QX_check.txt" and writes the map
// "QX_Map.csv" beside it, in the current directory or in DIR.
#include <cstdio>
#include <new>

#include "frame/driver.h"
#include "frame/map_report.h"
#include "frame/page/html_page.h"
#include "textrec/command_line.h"
#include "textrec/fast_paths.h"
#include "textrec/platform.h"
#include "textrec/text_output.h"
#include "textrec/warnings.h"

namespace {

const char kUsage[] =
    "Usage: frame [--html FILE] [--strict] [-q] [-o OUT] [--format FORMAT]\n"
    "             [--findings FILE] [DIR]\n"
    "Check the frame map listing QX_check.txt of DIR (default: the current\n"
    "directory) and write the frame map QX_Map.csv beside it: every variable's\n"
    "bits and address, the gaps and free space of each frame, and the lookup,\n"
    "range, length, type and overlap faults.  DIR may also name the check file\n"
    "itself (DIR/QX_check.txt), which stands for its directory.\n"
    "\n"
    "Options:\n"
    "  --html FILE    also write FILE, a self-contained HTML page with a picture\n"
    "                 of every frame's bits (QX_Map.csv is written as without\n"
    "                 it); a relative FILE is taken from the directory frame\n"
    "                 was started in, and FILE without a directory goes into\n"
    "                 OUT with -o\n"
    "  --strict       end with status 3 when the run gave a warning or wrote a\n"
    "                 conflict or fault line\n"
    "  -q, --quiet    write no warnings and no verdict line on standard error\n"
    "                 (faults are still reported)\n"
    "  -o, --output-dir OUT\n"
    "                 write QX_Map.csv into the directory OUT, which must exist;\n"
    "                 the check file is read from DIR\n"
    "  --format FORMAT  how the findings (warnings, conflicts, fault lines, the\n"
    "                 fault that ended a run) are written: text (the default),\n"
    "                 json (JSON Lines), sarif (SARIF 2.1.0) or github (GitHub\n"
    "                 Actions workflow commands)\n"
    "  --findings FILE  write them in that format to FILE instead of standard\n"
    "                 error, which then gets the text; a relative FILE is taken\n"
    "                 from the directory frame was started in, and FILE\n"
    "                 without a directory goes into OUT with -o\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  the run ended cleanly\n"
    "  1  the run was ended by a fault (error report on the console, a plain\n"
    "     description on standard error, and a last line in QX_Map.csv)\n"
    "  2  usage error: nothing was read or written\n"
    "  3  with --strict: the run ended normally, but gave a warning or wrote a\n"
    "     conflict or fault line into QX_Map.csv\n"
    "  129, 130, 143  stopped by SIGHUP, SIGINT or SIGTERM: the outputs being\n"
    "     written are incomplete (standard error names them)\n"
    "\n"
    "Warnings on standard error point at input that is most likely not what was\n"
    "meant (line ends of LF alone or mixed with CR LF, a byte-order mark, an\n"
    "early end-of-file byte, a language line or section word with blanks, in\n"
    "another letter case or padded with commas by a spreadsheet, an empty line,\n"
    "a quoted text with a comma), each with what it costs and how to fix it;\n"
    "conflicts and fault lines are listed, and one verdict line sums them up.\n"
    "Neither changes QX_Map.csv.\n";

const textrec::ProgramInfo kInfo = {"frame", TOOLS_VERSION, kUsage, "QX_check.txt"};

// No argument can hold a NUL byte, so this value of the --html path means
// that the option was not given.
const textrec::Text kNotGiven(1, '\0');

int usage_error(const char* message) {
  std::fprintf(stderr, "frame: %s\nTry 'frame --help' for more information.\n", message);
  return 2;
}

// The page, when there is one, ends with the fault's plain words; then the
// error report.
int report(frame::CheckerState& state, const textrec::Fault& fault) {
  textrec::flush_findings();
  if (state.page != nullptr) {
    textrec::Text words;
    try {
      words = textrec::describe_fault("frame", fault, frame::explain_fault);
    } catch (const std::bad_alloc&) {
    }
    frame::end_map_report_after_fault(state, words);
  }
  return textrec::finish_findings({textrec::report_fault(fault, frame::report_internal_error), false, {}});
}

int run_frame(int argc, char** argv) {
  // Installed first, so that even a failed allocation while the command
  // line is read ends through the report.
  textrec::install_error_report();
  textrec::take_fast_paths_from_environment();
  textrec::set_report_program("frame", frame::explain_fault);
  // The run's records, not on the stack: the run must go through with a
  // small one.
  static frame::CheckerState state;
  static frame::PageState page;
  try {
    textrec::Text html_path = kNotGiven, format, findings_file;
    textrec::DirectoryGiven directory;
    bool strict = false, quiet = false;
    const int action = textrec::parse_command_line(
        argc, argv, kInfo, {{"--html", &html_path}, {"--format", &format}, {"--findings", &findings_file}},
        {{"--strict", nullptr, &strict}, {"--quiet", "-q", &quiet}}, &directory);
    if (action != textrec::kRunProgram) return action;
    textrec::FindingsChoice choice;
    textrec::Text problem;
    if (!textrec::choose_findings(format, findings_file, quiet, choice, problem))
      return textrec::usage_error(kInfo, problem);
    if (html_path != kNotGiven) {
      if (html_path.empty()) return usage_error("option '--html' needs a file name");
      page.path = textrec::path_of_named_output(html_path);
      page.check_file_name = frame::check_file_name(directory.text, directory.given);
      if (frame::page_would_replace_own_file(page.path))
        return usage_error("the --html page must not replace QX_check.txt or QX_Map.csv");
      state.page = &page;
    }
    // The findings file is an output like the others: the guard looks at it
    // before it is created.
    if (choice.to_file) frame::refuse_outputs_over_inputs(state, choice.file_path, choice.file_shown);
    if (!textrec::begin_messages("frame", choice, directory.given, directory.text)) return 2;
    frame::listen_to_findings(state);
    frame::create_checker_state(state);
    frame::run_checker(state);
    const int status = strict && textrec::findings_recorded() > 0 ? 3 : 0;
    const textrec::Text verdict = frame::run_verdict(state);
    return textrec::finish_findings({status, true, verdict});
  } catch (const textrec::Fault& fault) {
    return report(state, fault);
  } catch (const std::bad_alloc&) {
    return report(state, textrec::out_of_memory_fault());
  }
}

}  // namespace

#ifdef _WIN32
// The UTF-16 arguments, so that a directory named outside the console's
// code page reaches the program.
int wmain(int argc, wchar_t** argv) { return textrec::platform::run_with_utf8_arguments(argc, argv, run_frame); }
#else
int main(int argc, char** argv) { return run_frame(argc, argv); }
#endif
