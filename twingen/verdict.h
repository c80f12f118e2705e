// What the generator tells the person besides its outputs: the records it
// counts for the verdict line, its own warnings and the guard that keeps
// its outputs off its inputs.
#pragma once

#include <vector>

#include "textrec/warnings.h"
#include "twingen/generator_state.h"

namespace twingen {

// A record of a converted kind, as the conversion starts: counted, and
// checked for a quoted text with a comma, which shifts its fields.
inline void note_variable_record(const VariableRecord& line, GeneratorState& state) {
  ++state.variable_records;
  textrec::check_quoted_comma(channel::kStageInput, line);
}

// A record of varexp.dat (the current line of the stage input) rejected
// into simul.err: a finding of kind rejected-record that gives the reason.
// `source_field` is its field 17 as read.
void note_rejected_record(std::string_view source_field);

// The outputs of a run, by their names in the output directory.
std::vector<Text> run_outputs();

// Before anything is opened: error 75 when an output is the same file as
// an input (a link to it), or two outputs are one file; `findings_file`,
// the file of --findings when there is one (shown as `findings_shown`), is
// an output like the others, and must not name one of the run's files.
void refuse_outputs_over_inputs(const Text& findings_file = Text(), const Text& findings_shown = Text());

// Before the first input is read: what a warning about each input costs.
void name_input_costs();

// A line of a stage input that starts with "#": a comment line padded
// with commas is the mark of a spreadsheet's save.
inline void look_at_line(const Text& line) {
  if (!line.empty() && line[0] == '#' && !textrec::padded_field(line).empty())
    textrec::warn_spreadsheet_padding(textrec::file_name_of(channel::kStageInput),
                                      textrec::lines_read(channel::kStageInput), line, "a comment line",
                                      "and the commas go into the outputs made from it as they stand");
}

// After the variables stage: a "simul.err" that this run did not write is
// from an earlier run.
void look_at_old_error_log(const GeneratorState& state);

// At the end of a run that keeps varexp.opc: a varexp.OOO beside it is
// from an earlier run; --replace removes it, otherwise a warning.
void look_at_old_opc_list(const GeneratorState& state);

// The verdict of a run that ended normally: "3 of 2,310 variable records
// rejected (simul.err)"; empty when none was rejected.
Text run_verdict(const GeneratorState& state);

}  // namespace twingen
