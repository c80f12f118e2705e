/*
 * Rewrites OPC definition records by cutting them at their commas and inserting node and server;
 * the node is read once and kept in the state.
 */
#include "twingen/opc_definition.h"

#include "textrec/text_output.h"
#include "textrec/warnings.h"
#include "twingen/line_edit.h"

namespace twingen {

namespace {

constexpr int32_t kOpcDefinitionSection = 22;
const Text kRemoteNodeFile = "RemoteIP.txt";
const Text kNoNode = "EMPTY";
const Text kServerName = "QX.OPCDAServer.1";

void load_remote_node(GeneratorState& state) {
  state.remote_node_loaded = true;
  textrec::open_text_file(kRemoteNodeFile, channel::kRemoteIp, textrec::FileMode::input);
  textrec::read_items(channel::kRemoteIp, state.remote_node);
  textrec::close_file(channel::kRemoteIp);
}

}  // namespace

void rewrite_opc_definition(const VariableRecord& line, GeneratorState& state) {
  textrec::SectionScope section(kOpcDefinitionSection);
  if (!state.remote_node_loaded) load_remote_node(state);
  textrec::check_quoted_comma(channel::kStageInput, line);
  // The search starts behind the comma at position 7. For OPCDEF,A,B,C,D this gives c2 = 9, c3 =
  // 11 and c4 = 13, so B and C are replaced and ",D" is kept.
  const int c2 = textrec::find_text(8, line, ",");
  const int c3 = nth_comma(line, c2, 1);
  const int c4 = nth_comma(line, c3, 1);
  // Clearing the state's copy makes later definitions get the empty quoted node too.
  if (state.remote_node == kNoNode) state.remote_node.clear();
  textrec::print_line(channel::kVarexpOpc,
                      textrec::join({textrec::left_part(line, c2), "\"", state.remote_node, "\",\"", kServerName,
                                     "\"", textrec::slice(line, c4)}));
}

}  // namespace twingen
