// The run state of the simulation generator and the fixed file set.
//
// One GeneratorState lives for one run; the driver creates it with every
// field at zero, false or empty and hands it to every stage handler.
#pragma once

#include <cstdint>

#include "textrec/text_input.h"

namespace twingen {

using textrec::Text;

// One line of "varexp.dat" or "comm.dat" exactly as read_line returned it.
using VariableRecord = Text;
using CommRecord = Text;

struct GeneratorState {
  int16_t opc_variable_count = 0;   // variables converted with source letter "O"
  int16_t error_log_entries = 0;    // entries written to "simul.err" in this run
  bool remote_node_loaded = false;  // "RemoteIP.txt" has been read
  Text remote_node;                 // node address written into OPC definitions
  bool library_added = false;       // simulation library and context written
  bool modules_seen = false;        // "script.dat" holds a modules header
  int16_t network_state = 0;        // 0 no network yet, 1 type 263, -1 other type
  // For the verdict line: records of a converted kind, and those rejected.
  int64_t variable_records = 0;
  int64_t rejected_records = 0;
  bool replace_old_opc = false;     // --replace: the final rename replaces an old "varexp.OOO"
};

// File numbers under which the stages address their files.
namespace channel {
constexpr int kStageInput = 1;    // "varexp.dat", "param.dat", "script.dat", "comm.dat"
constexpr int kVarexpInt = 9;
constexpr int kVarexpEqt = 99;
constexpr int kVarexpOpc = 199;
constexpr int kRemoteIp = 198;
constexpr int kSimulErr = 77;
constexpr int kParamSim = 2;
constexpr int kProgSim = 3;
constexpr int kScriptSim = 99;
constexpr int kComSlav = 99;
}  // namespace channel

}  // namespace twingen
