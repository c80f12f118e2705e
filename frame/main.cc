// frame: checks the frame map listing "QX_check.txt" of the current
// directory and writes the map "QX_Map.csv" beside it.
#include "frame/driver.h"
#include "textrec/text_output.h"

int main() {
  textrec::install_error_report();
  frame::CheckerState state;
  frame::create_checker_state(state);
  try {
    frame::run_checker(state);
    return 0;
  } catch (const textrec::Fault& fault) {
    return textrec::report_fault(fault, frame::write_map_error_report);
  }
}
