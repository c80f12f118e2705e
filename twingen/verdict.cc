#include "twingen/verdict.h"

#include "textrec/file_guard.h"
#include "textrec/output_directory.h"

namespace twingen {

void refuse_outputs_over_inputs(const Text& findings_file, const Text& findings_shown) {
  std::vector<Text> outputs = {"varexp.int", "varexp.eqt", "varexp.opc", "simul.err",
                               "param.sim",  "prog.sim",   "script.sim", "com_slav.dat"};
  const std::vector<Text> inputs = {"varexp.dat", "RemoteIP.txt", "param.dat", "script.dat", "comm.dat"};
  if (!findings_file.empty()) {
    std::vector<Text> own = outputs;
    own.push_back("varexp.OOO");  // the name varexp.opc takes at the end
    textrec::refuse_own_file_as(findings_file, findings_shown, "--findings", own, inputs);
    outputs.push_back(findings_file);
  }
  textrec::refuse_outputs_that_clash(outputs, inputs);
}

namespace {
constexpr std::string_view kRejected = "rejected-record";
}

void note_rejected_record(std::string_view source_field) {
  const std::string_view letter = source_field.substr(0, 1);
  const Text message = "the record is rejected into simul.err: its field 17, the source letter, reads " +
                       textrec::shown(source_field) + " and is not the letter " + textrec::shown(letter) +
                       " alone, while \"," + Text(letter) + ",\" stands further on in the record";
  const textrec::Detail details[] = {{"field_17", source_field, false}};
  const Text file = textrec::file_name_of(channel::kStageInput);
  textrec::Finding f;
  f.kind = kRejected;
  f.level = textrec::Level::error;
  f.rule = "a variable record rejected into simul.err because its source letter field does not hold one letter";
  f.file = file;
  f.line = textrec::lines_read(channel::kStageInput);
  f.message = message;
  f.hint = "look for a comma too many or too few before field 17 (a quoted text with a comma shifts the fields)";
  f.details = details;
  textrec::record_finding(f);
}

void look_at_old_error_log(const GeneratorState& state) {
  if (state.error_log_entries != 0 || state.rejected_records != 0) return;
  const Text on_disk = textrec::input_name_on_disk(textrec::output_path("simul.err"));
  if (!on_disk.empty()) textrec::warn_old_error_log(on_disk);
}

Text run_verdict(const GeneratorState& state) {
  const int64_t rejected = textrec::findings_of_kind(kRejected);
  if (rejected == 0) return Text();
  return textrec::count_text(rejected) + " of " +
         textrec::counted(state.variable_records, "variable record", "variable records") + " rejected (" +
         textrec::shown_path(textrec::output_path("simul.err")) + ")";
}

}  // namespace twingen
