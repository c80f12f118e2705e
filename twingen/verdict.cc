#include "twingen/verdict.h"

#include "textrec/file_guard.h"
#include "textrec/output_directory.h"

namespace twingen {

void refuse_outputs_over_inputs() {
  textrec::refuse_outputs_over_inputs({"varexp.int", "varexp.eqt", "varexp.opc", "simul.err", "param.sim",
                                       "prog.sim", "script.sim", "com_slav.dat"},
                                      {"varexp.dat", "RemoteIP.txt", "param.dat", "script.dat", "comm.dat"});
}

void look_at_old_error_log(const GeneratorState& state) {
  if (state.error_log_entries != 0 || state.rejected_records != 0) return;
  const Text on_disk = textrec::input_name_on_disk(textrec::output_path("simul.err"));
  if (!on_disk.empty()) textrec::warn_old_error_log(textrec::path_as_given(on_disk));
}

Text run_verdict(const GeneratorState& state) {
  if (state.rejected_records == 0) return Text();
  return textrec::count_text(state.rejected_records) + " of " +
         textrec::counted(state.variable_records, "variable record", "variable records") + " rejected (" +
         textrec::path_as_given(textrec::output_path("simul.err")) + ")";
}

}  // namespace twingen
