// twingen: writes the simulation variant of an exported project from the
// fixed-name files of the current directory or of DIR.
#include <new>

#include "textrec/command_line.h"
#include "textrec/platform.h"
#include "textrec/text_output.h"
#include "twingen/driver.h"

namespace {

const char kUsage[] =
    "Usage: twingen [DIR]\n"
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
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  the run ended cleanly\n"
    "  1  the run was ended by a fault (error report on the console and a\n"
    "     plain description on standard error)\n"
    "  2  usage error: nothing was read or written\n";

const textrec::ProgramInfo kInfo = {"twingen", TOOLS_VERSION, kUsage};

// The generator's own part of the error report: two beeps after the
// console line.
void twingen_report_steps(const textrec::Fault&) {
  textrec::beep();
  textrec::beep();
}

int run_twingen(int argc, char** argv) {
  const int action = textrec::parse_command_line(argc, argv, kInfo);
  if (action != textrec::kRunProgram) return action;
  textrec::install_error_report();
  textrec::set_report_program("twingen", twingen::explain_fault);
  twingen::GeneratorState state;
  try {
    twingen::run(state);
    return 0;
  } catch (const textrec::Fault& fault) {
    return textrec::report_fault(fault, twingen_report_steps);
  } catch (const std::bad_alloc&) {
    return textrec::report_fault(textrec::make_fault(14), twingen_report_steps);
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
