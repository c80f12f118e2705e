// twingen: writes the simulation variant of an exported project from the
// fixed-name files of the current directory or of DIR.
#include <new>

#include "textrec/command_line.h"
#include "textrec/fast_paths.h"
#include "textrec/platform.h"
#include "textrec/text_output.h"
#include "textrec/warnings.h"
#include "twingen/driver.h"
#include "twingen/verdict.h"

namespace {

const char kUsage[] =
    "Usage: twingen [--replace] [--strict] [-q] [-o OUT] [--format FORMAT]\n"
    "               [--findings FILE] [DIR]\n"
    "Write the simulation variant of the SCADA project exported in DIR (default:\n"
    "the current directory).  DIR may also name its varexp.dat (DIR/varexp.dat),\n"
    "which stands for its directory.\n"
    "\n"
    "Reads:   varexp.dat, RemoteIP.txt (for OPC definitions), param.dat,\n"
    "         script.dat, comm.dat\n"
    "Writes:  varexp.int, varexp.eqt, varexp.opc (renamed varexp.OOO when no\n"
    "         variable is served over OPC), simul.err (rejected records),\n"
    "         param.sim, prog.sim, script.sim, com_slav.dat\n"
    "\n"
    "Options:\n"
    "  --replace      let the final rename replace a varexp.OOO left by an earlier\n"
    "                 run (without it that run stops with error 58)\n"
    "  --strict       end with status 3 when the run gave a warning or rejected\n"
    "                 a record\n"
    "  -q, --quiet    write no warnings and no verdict line on standard error\n"
    "                 (faults are still reported)\n"
    "  -o, --output-dir OUT\n"
    "                 write every output into the directory OUT, which must\n"
    "                 exist (the rename to varexp.OOO and the look for an old\n"
    "                 simul.err happen there); the inputs are read from DIR\n"
    "  --format FORMAT  how the findings (warnings, rejected records, the fault\n"
    "                 that ended a run) are written: text (the default), json\n"
    "                 (JSON Lines), sarif (SARIF 2.1.0) or github (GitHub\n"
    "                 Actions workflow commands)\n"
    "  --findings FILE  write them in that format to FILE instead of standard\n"
    "                 error, which then gets the text; a relative FILE is taken\n"
    "                 from the directory twingen was started in, and FILE\n"
    "                 without a directory goes into OUT with -o\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  the run ended cleanly\n"
    "  1  the run was ended by a fault (error report on the console and a\n"
    "     plain description on standard error)\n"
    "  2  usage error: nothing was read or written\n"
    "  3  with --strict: the run ended normally, but gave a warning or rejected\n"
    "     a record into simul.err\n"
    "  129, 130, 143  stopped by SIGHUP, SIGINT or SIGTERM: the outputs being\n"
    "     written are incomplete (standard error names them)\n"
    "\n"
    "To run twice in one directory: a project without OPC variables leaves\n"
    "varexp.OOO, which stops the next run with error 58 at its end; run again\n"
    "with --replace, or remove varexp.OOO first.\n"
    "\n"
    "Warnings on standard error point at input that is most likely not what was\n"
    "meant (line ends of LF alone or mixed with CR LF, a byte-order mark, an\n"
    "early end-of-file byte, a quoted text with a comma, a comment line padded\n"
    "with commas by a spreadsheet, a simul.err or varexp.OOO left from an\n"
    "earlier run), each with what it costs and how to fix it; rejected records\n"
    "are listed with the reason, and one verdict line counts them.  Neither\n"
    "changes an output (but --replace removes an old varexp.OOO).\n";

const textrec::ProgramInfo kInfo = {"twingen", TOOLS_VERSION, kUsage, "varexp.dat"};

// The generator's own part of the error report: two beeps after the
// console line.
void twingen_report_steps(const textrec::Fault&) {
  textrec::beep();
  textrec::beep();
}

// Takes the command line through to an exit status, which main passes on unchanged. The options
// are settled first, then the place for the findings, and only then does the conversion start, so
// an early return leaves the project's outputs untouched. The handlers at the end turn a fault
// from these steps into a report and a status.
int run_twingen(int argc, char** argv) {
  // Installed first, so that even a failed allocation while the command
  // line is read ends through the report.
  textrec::install_error_report();
  textrec::take_fast_paths_from_environment();
  // Registered outside the try block, so that explain_fault is in place for a fault raised as
  // early as the reading of the options.
  textrec::set_report_program("twingen", twingen::explain_fault);
  try {
    bool replace = false, strict = false, quiet = false;
    textrec::Text format, findings_file;
    textrec::DirectoryGiven directory;
    // The parser fills the variables through the pointers given here. A result other than
    // kRunProgram is already the exit status, as after --help or a usage error, and ends the
    // program before the findings stream is started.
    const int action = textrec::parse_command_line(
        argc, argv, kInfo, {{"--format", &format}, {"--findings", &findings_file}},
        {{"--replace", nullptr, &replace}, {"--strict", nullptr, &strict}, {"--quiet", "-q", &quiet}}, &directory);
    if (action != textrec::kRunProgram) return action;
    textrec::FindingsChoice choice;
    textrec::Text problem;
    // On failure problem holds the reason, and the run ends as a usage error before a stage has
    // opened a file.
    if (!textrec::choose_findings(format, findings_file, quiet, choice, problem))
      return textrec::usage_error(kInfo, problem);
    // The findings file is an output like the others: the guard looks at it
    // before it is created.
    if (choice.to_file) twingen::refuse_outputs_over_inputs(choice.file_path, choice.file_shown);
    // Status 2 promises that nothing was read or written, which holds here because no stage has
    // run yet; the reason has already been given on standard error.
    if (!textrec::begin_messages("twingen", choice, directory.given, directory.text)) return 2;
    twingen::GeneratorState state;
    // Must be set before run, since finish_run reads it for the rename at the very end. Without
    // the option an existing varexp.OOO gives error 58 there, after the other outputs have been
    // written.
    state.replace_old_opc = replace;
    twingen::run(state);
    // Findings are counted after the run, when the stages have added theirs. With --strict, two
    // findings give 3 and none gives 0; without it the status is 0 however many there are.
    const int status = strict && textrec::findings_recorded() > 0 ? 3 : 0;
    const textrec::Text verdict = twingen::run_verdict(state);
    // The true marks a run that reached its end and has a verdict to show; the fault paths below
    // pass false and an empty text instead.
    return textrec::finish_findings({status, true, verdict});
  } catch (const textrec::Fault& fault) {
    // Findings gathered up to the fault are flushed first, so they come out ahead of its report.
    // The status then comes from report_fault, and --strict plays no part in it.
    textrec::flush_findings();
    return textrec::finish_findings({textrec::report_fault(fault, twingen_report_steps), false, {}});
  } catch (const std::bad_alloc&) {
    // A failed allocation is not a Fault, so it needs its own handler; out_of_memory_fault
    // supplies one, and the same report and beeps follow.
    textrec::flush_findings();
    return textrec::finish_findings(
        {textrec::report_fault(textrec::out_of_memory_fault(), twingen_report_steps), false, {}});
  }
}

}  // namespace

#ifdef _WIN32
// The UTF-16 arguments, so that a directory named outside the console's
// code page reaches the program.
int wmain(int argc, wchar_t** argv) { return textrec::platform::run_with_utf8_arguments(argc, argv, run_twingen); }
#else
int main(int argc, char** argv) { return run_twingen(argc, argv); }
#endif
