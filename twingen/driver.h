// The generator's run: four stages in a fixed order, then the rename.
//
// Each stage opens its input, creates its outputs, hands every line to its
// handler and closes all files.  When no variable was converted with source
// letter "O", "varexp.opc" is renamed "varexp.OOO" at the end.  Faults are
// not caught here; they reach the caller as textrec::Fault.
#pragma once

#include "textrec/fault.h"
#include "twingen/generator_state.h"

namespace twingen {

void run_variables_stage(GeneratorState& state);
void run_parameter_stage(GeneratorState& state);
void run_script_stage(GeneratorState& state);
void run_communication_stage(GeneratorState& state);
// Closes the last stage's files and sets "varexp.opc" aside when unused.
void finish_run(const GeneratorState& state);

// All of the above in order.
void run(GeneratorState& state);

// Plain words for a fault of the generator, when better ones than the
// error number's can be given from where it arose; null otherwise.
const char* explain_fault(const textrec::Fault& fault);

}  // namespace twingen
