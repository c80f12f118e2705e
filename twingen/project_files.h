// Parameter and script files: "param.dat" to "param.sim" (with the program
// stub "prog.sim") and "script.dat" to "script.sim".
//
// The parameter stage declares the simulation library and context after
// the first "LIBRARY," record and points the "PROG," record at the
// simulation program; the script stage registers the "Simulation.bas"
// module.
#pragma once

#include "twingen/generator_state.h"

namespace twingen {

// Handler for every line of "param.dat"; writes "param.sim".
void convert_parameter_line(const Text& line, GeneratorState& state);

// Rewrites a "PROG," record in place and writes "prog.sim" anew: the
// program argument (third quoted text) becomes "simulation/simulation.prg"
// and is called from the stub; an empty program name gives the fixed record.
void rewrite_prog_record(Text& line);

// Handler for every line of "script.dat": copies it to "script.sim" and
// notes a "[MODULES]" header (compared upper-cased).
void convert_script_line(const Text& line, GeneratorState& state);

// Closing lines of "script.sim": the modules header when none was seen,
// the module entry and an empty line.
void finish_script_file(GeneratorState& state);

}  // namespace twingen
