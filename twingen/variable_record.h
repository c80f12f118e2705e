// Conversion of the variable records of "varexp.dat".
//
// Every line goes to up to three of the variables stage's open files:
// "varexp.int" (internal form), "varexp.eqt" (equipment form) and
// "varexp.opc" (OPC form).  A record whose source-letter field fails the
// plausibility check goes to none of them and is logged in "simul.err".
#pragma once

#include <string_view>

#include "twingen/generator_state.h"

namespace twingen {

// Handler for every line of "varexp.dat": dispatches on the first three
// characters (BIT CMD ALA ACM REG CTV TXT CXT converted, OPC records to the
// OPC file or the OPC definition rewrite, anything else copied to all three).
void convert_variable_line(const VariableRecord& line, GeneratorState& state);

// Converts one record of a converted kind and writes its forms.
// `internal_kind` is the three-letter kind of the internal form;
// `from_register` is true for "REG" records, whose fields 62 and 63 are
// copied over fields 70 and 71.
void convert_variable(const VariableRecord& line, const Text& internal_kind, bool from_register,
                      GeneratorState& state);

// Appends an empty opening line and the record to "simul.err"; the first
// entry of a run creates the file anew.  The file is closed again.  The
// record is a finding (rejected-record), with `source_field`, its field 17
// as read, in the reason.
void log_rejected_variable(const VariableRecord& line, GeneratorState& state, std::string_view source_field);

}  // namespace twingen
