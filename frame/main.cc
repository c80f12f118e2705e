// frame: checks the frame map listing "QX_check.txt" and writes the map
// "QX_Map.csv" beside it, in the current directory or in DIR.
#include "frame/driver.h"
#include "textrec/command_line.h"
#include "textrec/text_output.h"

namespace {

const char kUsage[] =
    "Usage: frame [DIR]\n"
    "Check the frame map listing QX_check.txt of DIR (default: the current\n"
    "directory) and write the frame map QX_Map.csv beside it: every variable's\n"
    "bits and address, the gaps and free space of each frame, and the lookup,\n"
    "range, length, type and overlap faults.\n"
    "\n"
    "Options:\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  the run ended cleanly\n"
    "  1  the run was ended by a fault (error report on the console, a plain\n"
    "     description on standard error, and a last line in QX_Map.csv)\n"
    "  2  usage error: nothing was read or written\n";

const textrec::ProgramInfo kInfo = {"frame", TOOLS_VERSION, kUsage};

}  // namespace

int main(int argc, char** argv) {
  const int action = textrec::parse_command_line(argc, argv, kInfo);
  if (action != textrec::kRunProgram) return action;
  textrec::install_error_report();
  textrec::set_report_program("frame", frame::explain_fault);
  frame::CheckerState state;
  frame::create_checker_state(state);
  try {
    frame::run_checker(state);
    return 0;
  } catch (const textrec::Fault& fault) {
    return textrec::report_fault(fault, frame::write_map_error_report);
  }
}
