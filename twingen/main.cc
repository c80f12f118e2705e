// twingen: writes the simulation variant of an exported project from the
// fixed-name files of the current directory or of DIR.
#include <new>

#include "textrec/command_line.h"
#include "textrec/platform.h"
#include "textrec/text_output.h"
#include "textrec/warnings.h"
#include "twingen/driver.h"
#include "twingen/verdict.h"

namespace {

const char kUsage[] =
    "Usage: twingen [--replace] [--strict] [-q] [-o OUT] [DIR]\n"
    "Write the simulation variant of the SCADA project exported in DIR (default:\n"
    "the current directory).\n"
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
    "  -q, --quiet    write no warnings and no verdict line (faults are still\n"
    "                 reported)\n"
    "  -o, --output-dir OUT\n"
    "                 write every output into the directory OUT, which must\n"
    "                 exist (the rename to varexp.OOO and the look for an old\n"
    "                 simul.err happen there); the inputs are read from DIR\n"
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
    "meant (line ends of LF alone, a byte-order mark, an early end-of-file byte,\n"
    "a quoted text with a comma, a simul.err left from an earlier run); after a\n"
    "run that rejected records one verdict line counts them.  Neither changes\n"
    "an output.\n";

const textrec::ProgramInfo kInfo = {"twingen", TOOLS_VERSION, kUsage};

// The generator's own part of the error report: two beeps after the
// console line.
void twingen_report_steps(const textrec::Fault&) {
  textrec::beep();
  textrec::beep();
}

int run_twingen(int argc, char** argv) {
  // Installed first, so that even a failed allocation while the command
  // line is read ends through the report.
  textrec::install_error_report();
  textrec::set_report_program("twingen", twingen::explain_fault);
  try {
    bool replace = false, strict = false, quiet = false;
    const int action = textrec::parse_command_line(
        argc, argv, kInfo, {},
        {{"--replace", nullptr, &replace}, {"--strict", nullptr, &strict}, {"--quiet", "-q", &quiet}});
    if (action != textrec::kRunProgram) return action;
    textrec::begin_messages("twingen", quiet);
    twingen::GeneratorState state;
    state.replace_old_opc = replace;
    twingen::run(state);
    textrec::flush_warnings();
    const textrec::Text verdict = twingen::run_verdict(state);
    if (!verdict.empty()) textrec::write_verdict(verdict);
    return strict && (textrec::warnings_given() > 0 || !verdict.empty()) ? 3 : 0;
  } catch (const textrec::Fault& fault) {
    textrec::flush_warnings();
    return textrec::report_fault(fault, twingen_report_steps);
  } catch (const std::bad_alloc&) {
    textrec::flush_warnings();
    return textrec::report_fault(textrec::out_of_memory_fault(), twingen_report_steps);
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
