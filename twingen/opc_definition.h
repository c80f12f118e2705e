// OPC definition records ("OPCDEF" lines of "varexp.dat").
//
// Every definition is pointed at the OPC DA server "QX.OPCDAServer.1" on the
// remote node named by the first item of "RemoteIP.txt" ("EMPTY" for no
// node) and written to "varexp.opc" only.
#pragma once

#include "twingen/generator_state.h"

namespace twingen {

// Replaces fields 3 and 4 of the definition by the quoted node and server
// name.  The first call of a run reads "RemoteIP.txt"; later calls reuse it.
void rewrite_opc_definition(const VariableRecord& line, GeneratorState& state);

}  // namespace twingen
