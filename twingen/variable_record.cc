// Variable records: kind dispatch, the internal, equipment and OPC forms,
// and the log of rejected records.
#include "twingen/variable_record.h"

#include <array>

#include "textrec/output_directory.h"
#include "textrec/text_output.h"
#include "twingen/line_edit.h"
#include "twingen/opc_definition.h"
#include "twingen/verdict.h"

namespace twingen {

using textrec::join;
using textrec::left_part;
using textrec::print_line;
using textrec::slice;
// Cuts that only go into a join are taken as views.
using textrec::left_part_view;
using textrec::slice_view;

namespace {

// Error line numbers of the groups of steps below.
constexpr int32_t kDispatchSection = 29;
constexpr int32_t kSourcePartsSection = 360;
constexpr int32_t kLetterCheckSection = 370;
constexpr int32_t kRegisterTailSection = 380;
constexpr int32_t kInternalFormSection = 390;
constexpr int32_t kOutputFormsSection = 400;

// internal_kind is the kind written to varexp.int and varexp.eqt. REG and CTV both become CTV, but
// only REG has from_register set, because its fields 62 and 63 must also be carried over to 70 and
// 71.
struct ConvertedKind {
  const char* kind;
  const char* internal_kind;
  bool from_register;
};

constexpr ConvertedKind kConvertedKinds[] = {
    {"BIT", "CMD", false}, {"CMD", "CMD", false}, {"ALA", "ACM", false}, {"ACM", "ACM", false},
    {"REG", "CTV", true},  {"CTV", "CTV", false}, {"TXT", "CXT", false}, {"CXT", "CXT", false},
};

const Text kSystemPart = "SYSTEM";

using SourceParts = std::array<Text, 6>;

// Comma positions of one record, all found on the line as read.
struct CommaPositions {
  // cN is the position of the N-th comma, so field N + 1 starts at cN + 1; 0 means not looked up.
  int c16 = 0, c27 = 0, c29 = 0;
  int c61 = 0, c63 = 0, c69 = 0, c71 = 0;  // register records only
};

void write_to_all_three(const Text& line) {
  print_line(channel::kVarexpInt, line);
  print_line(channel::kVarexpEqt, line);
  print_line(channel::kVarexpOpc, line);
}

// Fields 3 to 8, upper-cased; returns the position of the 8th comma.
int read_source_parts(const Text& line, SourceParts& parts) {
  // Position 5 lies after the kind and its comma, so this finds the second comma, right before
  // field 3.
  int current = textrec::find_text(5, line, ",");
  for (Text& part : parts) {
    const int next = nth_comma(line, current, 1);
    // Neighbouring commas give an empty part that still keeps its place, so parts[0] stays field
    // 3.
    part = next == current + 1 ? Text() : textrec::upper_case(slice_view(line, current + 1, next - current - 1));
    current = next;
  }
  return current;
}

// A record passes unless ",<letter>," first occurs after the 16th comma.
bool passes_letter_check(const Text& line, int c16, const Text& letter) {
  // A field 17 of just the letter matches at c16 at the latest and passes. With INT there, the
  // search is for ",I,": found first in a later field it rejects the record, found earlier or
  // nowhere it does not.
  const int first = textrec::find_text(1, line, join({",", letter, ","}));
  return first == 0 || first <= c16;
}

Text opc_item_name(const SourceParts& parts) {
  Text name = join({"\"", parts[0]});
  for (size_t i = 1; i < parts.size(); ++i) {
    // Empty parts add no dot: PLANT, nothing, PUMP and three empty fields give "PLANT.PUMP" with
    // its quotes.
    if (!parts[i].empty()) name = join({name, ".", parts[i]});
  }
  return join({name, "\""});
}

// Kind replaced, first character of field 17 replaced by "I"; register
// records also get fields 62 and 63 over fields 70 and 71.
Text internal_form(const Text& line, const Text& internal_kind, const CommaPositions& at,
                   const Text* register_pair) {
  // The old and new kinds have three letters each and one letter replaces one, so the length stays
  // the same and comma positions found on the line also hold for the form.
  Text form = join({internal_kind, slice_view(line, 4, at.c16 - 3), "I", slice_view(line, at.c16 + 2)});
  // The pair may differ in length from what it replaces, but that shifts only text after the 69th
  // comma; equipment_form cuts at the 27th and 29th, which stay right.
  if (register_pair != nullptr)
    form = join({left_part_view(form, at.c69), *register_pair, slice_view(form, at.c71)});
  return form;
}

// The internal form with fields 28 and 29 emptied.
Text equipment_form(const Text& internal, const CommaPositions& at) {
  return join({left_part_view(internal, at.c27), ",,", slice_view(internal, at.c29 + 1)});
}

// The line as read, field 147 replaced by the OPC item name; "CTV" records
// also get "0" as the first character of field 64.
Text opc_form(const Text& line, const Text& internal_kind, const CommaPositions& at, const SourceParts& parts) {
  Text form = line;
  // Counted anew because at.c63 is filled for register records only and would be 0 for a CTV
  // record: 29 + 34 = 63. Overwriting a byte keeps the length, so the commas found on line, 63 +
  // 83 = 146 and the next, also fit form.
  const int c63 = nth_comma(line, at.c29, 34);
  if (internal_kind == "CTV") overwrite_byte(form, c63 + 1, '0');
  const int c146 = nth_comma(line, c63, 83);
  const int c147 = nth_comma(line, c146, 1);
  return join({left_part_view(form, c146), opc_item_name(parts), slice_view(form, c147)});
}

void write_output_forms(const Text& line, const Text& internal, const Text& internal_kind, const Text& letter,
                        const CommaPositions& at, const SourceParts& parts, GeneratorState& state) {
  Text equipment = equipment_form(internal, at);
  if (letter == "E") {
    overwrite_byte(equipment, at.c16 + 1, 'E');
    print_line(channel::kVarexpEqt, equipment);
    print_line(channel::kVarexpOpc, line);
  } else if (letter == "O") {
    count_up(state.opc_variable_count);
    print_line(channel::kVarexpEqt, equipment);
    print_line(channel::kVarexpOpc, opc_form(line, internal_kind, at, parts));
  } else {
    print_line(channel::kVarexpEqt, equipment);
    print_line(channel::kVarexpOpc, line);
  }
}

}  // namespace

void convert_variable_line(const VariableRecord& line, GeneratorState& state) {
  textrec::SectionScope section(kDispatchSection);
  const std::string_view kind = left_part_view(line, 3);
  for (const ConvertedKind& entry : kConvertedKinds) {
    if (kind == entry.kind) {
      convert_variable(line, entry.internal_kind, entry.from_register, state);
      return;
    }
  }
  if (kind == "OPC") {
    if (left_part_view(line, 6) == "OPCDEF") {
      rewrite_opc_definition(line, state);
    } else {
      print_line(channel::kVarexpOpc, line);
    }
    return;
  }
  write_to_all_three(line);
}

void convert_variable(const VariableRecord& line, const Text& internal_kind, bool from_register,
                      GeneratorState& state) {
  textrec::SectionScope section(kSourcePartsSection);
  note_variable_record(line, state);
  SourceParts parts;
  const int c8 = read_source_parts(line, parts);

  textrec::set_section(kLetterCheckSection);
  CommaPositions at;
  at.c16 = nth_comma(line, c8, 8);
  const Text letter = slice(line, at.c16 + 1, 1);
  // Stands before the record is written anywhere, so a rejected one goes to simul.err and to none
  // of the three variable files.
  if (!passes_letter_check(line, at.c16, letter)) {
    const int c17 = textrec::find_text(at.c16 + 1, line, ",");
    log_rejected_variable(line, state, slice_view(line, at.c16 + 1, c17 == 0 ? textrec::text_length(line) : c17 - at.c16 - 1));
    return;
  }
  at.c27 = nth_comma(line, at.c16, 11);
  at.c29 = nth_comma(line, at.c27, 2);
  Text register_pair;
  if (from_register) {
    // The offsets add up from the comma named: 16 + 45 = 61, then 63, 69 and 71.
    at.c61 = nth_comma(line, at.c16, 45);
    at.c63 = nth_comma(line, at.c61, 2);
    register_pair = slice(line, at.c61 + 1, at.c63 - at.c61 - 1);
    textrec::set_section(kRegisterTailSection);
    at.c69 = nth_comma(line, at.c63, 6);
    at.c71 = nth_comma(line, at.c69, 2);
  }

  textrec::set_section(kRegisterTailSection);
  // The parts are upper-cased, so System matches too. Such records are copied unchanged and return
  // before the OPC count, whatever their letter.
  if (parts[0] == kSystemPart) {
    write_to_all_three(line);
    return;
  }

  textrec::set_section(kInternalFormSection);
  const Text internal = internal_form(line, internal_kind, at, from_register ? &register_pair : nullptr);
  print_line(channel::kVarexpInt, internal);

  textrec::set_section(kOutputFormsSection);
  write_output_forms(line, internal, internal_kind, letter, at, parts, state);
}

void log_rejected_variable(const VariableRecord& line, GeneratorState& state, std::string_view source_field) {
  textrec::SectionScope section(kOutputFormsSection);
  note_rejected_record(source_field);
  // The first entry starts simul.err afresh over an old one; later ones must append, since the
  // file is closed after each. The count is therefore raised only after the mode is chosen, and as
  // it stops at 32767 instead of wrapping round to 0, a long log is not started over.
  const textrec::FileMode mode = state.error_log_entries == 0 ? textrec::FileMode::output : textrec::FileMode::append;
  textrec::open_text_file(textrec::output_path("simul.err"), channel::kSimulErr, mode);
  count_up(state.error_log_entries);
  ++state.rejected_records;
  print_line(channel::kSimulErr, "");
  print_line(channel::kSimulErr, line);
  textrec::close_file(channel::kSimulErr);
}

}  // namespace twingen
