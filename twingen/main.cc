// twingen: writes the simulation variant of an exported project from the
// fixed-name files of the current directory.  No arguments, no console
// input; the console is written only by the error report.
#include "textrec/text_output.h"
#include "twingen/driver.h"

namespace {

// The generator's own part of the error report: two beeps after the
// console line.
void twingen_report_steps(const textrec::Fault&) {
  textrec::beep();
  textrec::beep();
}

}  // namespace

int main() {
  textrec::install_error_report();
  twingen::GeneratorState state;
  try {
    twingen::run(state);
    return 0;
  } catch (const textrec::Fault& fault) {
    return textrec::report_fault(fault, twingen_report_steps);
  }
}
