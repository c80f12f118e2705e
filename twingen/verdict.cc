/*
 * Guards the generator's file names before a run and turns its counts and leftover files into
 * messages for the person. The clash check and the input cost texts come before any input is read.
 * During the variables stage each rejected record becomes a finding, and at the end the verdict
 * counts those findings against the records counted in GeneratorState. The leftover checks look in
 * the output directory for files that an earlier run wrote.
 */
#include "twingen/verdict.h"

#include "textrec/file_guard.h"
#include "textrec/output_directory.h"

namespace twingen {

std::vector<Text> run_outputs() {
  return {"varexp.int", "varexp.eqt", "varexp.opc", "simul.err", "param.sim", "prog.sim", "script.sim", "com_slav.dat"};
}

void refuse_outputs_over_inputs(const Text& findings_file, const Text& findings_shown) {
  std::vector<Text> outputs = run_outputs();
  const std::vector<Text> inputs = {"varexp.dat", "RemoteIP.txt", "param.dat", "script.dat", "comm.dat"};
  if (!findings_file.empty()) {
    std::vector<Text> own = outputs;
    // Added to the copy only, so --findings may not take this name, while the clash check below
    // still sees just the names in run_outputs().
    own.push_back("varexp.OOO");  // the name varexp.opc takes at the end
    textrec::refuse_own_file_as(findings_file, findings_shown, "--findings", own, inputs);
    // Pushed after `own` was copied, so the findings file is not compared with itself above, yet
    // takes part in the clash check as a ninth output.
    outputs.push_back(findings_file);
  }
  textrec::refuse_outputs_that_clash(outputs, inputs);
}

namespace {
// Shared by note_rejected_record and run_verdict: if the two used different kinds, the verdict
// would count nothing and stay empty.
constexpr std::string_view kRejected = "rejected-record";
}

void note_rejected_record(std::string_view source_field) {
  // Only the first character is kept: a field 17 of "AB" gives the letter "A", and the message
  // then speaks of ",A,".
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
  // Takes the stage's current line count, so the finding must be recorded before the next line is
  // read.
  f.line = textrec::lines_read(channel::kStageInput);
  f.message = message;
  f.hint = "look for a comma too many or too few before field 17 (a quoted text with a comma shifts the fields)";
  f.details = details;
  textrec::record_finding(f);
}

void name_input_costs() {
  // The names match the inputs in refuse_outputs_over_inputs, and the texts describe what the
  // conversions do, so a change there needs one here.
  textrec::set_input_costs({
      {"varexp.dat",
       "it is one record, copied whole into varexp.int, varexp.eqt and varexp.opc, or cut as one record when it "
       "starts with a converted kind (mostly error 5)",
       "so the first record's kind starts with the mark and that record is copied into every output unconverted"},
      {"RemoteIP.txt", "", "and the mark goes into every OPC node: the remote node of every OPC definition in varexp.opc"},
      {"param.dat", "param.sim gets the whole file as one record", "so the mark is copied into param.sim"},
      {"script.dat", "script.sim gets the whole file as one record", "so the mark is copied into script.sim"},
      {"comm.dat", "com_slav.dat gets the whole file as one record", "so the mark is copied into com_slav.dat"},
  });
}

void look_at_old_error_log(const GeneratorState& state) {
  // Either counter above zero means this run has its own entries in the log.
  if (state.error_log_entries != 0 || state.rejected_records != 0) return;
  const Text on_disk = textrec::input_name_on_disk(textrec::output_path("simul.err"));
  if (!on_disk.empty()) textrec::warn_old_error_log(on_disk);
}

void look_at_old_opc_list(const GeneratorState& state) {
  const Text on_disk = textrec::input_name_on_disk(textrec::output_path("varexp.OOO"));
  if (on_disk.empty()) return;
  if (state.replace_old_opc) textrec::remove_file(on_disk);
  else textrec::warn_old_opc_list(on_disk);
}

Text run_verdict(const GeneratorState& state) {
  // Counts findings, not state.rejected_records; the total below covers only records of converted
  // kinds, as note_variable_record counts them.
  const int64_t rejected = textrec::findings_of_kind(kRejected);
  if (rejected == 0) return Text();
  return textrec::count_text(rejected) + " of " +
         textrec::counted(state.variable_records, "variable record", "variable records") + " rejected (" +
         textrec::shown_path(textrec::output_path("simul.err")) + ")";
}

}  // namespace twingen
