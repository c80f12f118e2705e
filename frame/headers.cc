#include "frame/headers.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "frame/address_text.h"
#include "frame/map_report.h"
#include "frame/occupancy_map.h"
#include "frame/sections.h"
#include "textrec/text_output.h"

namespace frame {

namespace {

// Texts of the map file in the two languages: {English, French}.
struct LanguageText {
  const char* english;
  const char* french;
};

constexpr LanguageText kEquipmentWords = {"Equipment :", "Equipement :"};
constexpr LanguageText kZeroLength = {"! Length of mapping =0 :", "! Longueur du lien =0 :"};
constexpr LanguageText kTooLong = {"! Length of mapping too long = :", "! Longueur du lien trop long ="};
constexpr LanguageText kConflict = {"! Conflict with other variable =", "! Conflit avec la variable  ="};
constexpr LanguageText kFrameWords = {"Frame :", "Trame :"};
constexpr LanguageText kStartWords = {" Start: ", " Debut: "};
constexpr LanguageText kLengthWords = {"  Len=", "  Longueur="};
constexpr LanguageText kColumnHeader = {"  ; Adress ; Type ; Tag ; Variable ",
                                        "  ; Adresse ; Type  ; Tag  ; Variable   "};

// True when keyword occurs anywhere in text.
bool contains(const Text& text, const Text& keyword) {
  return textrec::find_text(1, text, keyword) != 0;
}

std::string_view in_language(const CheckerState& state, const LanguageText& text) {
  return state.english ? text.english : text.french;
}

// Bits per frame element by frame type code; any other code gives 1.
int16_t unit_size_of(int16_t type_code) {
  switch (type_code) {
    case 1: return 8;
    case 2: return 16;
    case 3:
    case 4: return 32;
    default: return 1;
  }
}

// Keyword tests on the upper-cased type, in order; a later test overrides
// what an earlier one set.
void choose_addressing(CheckerState& state) {
  EquipmentSettings& eq = state.current_equipment;
  const Text& type = eq.type_text;
  eq.address_offset = 0;
  eq.zero_pad = false;
  eq.hex_addresses = false;
  eq.address_family = 0;
  if (contains(type, "MOD")) eq.address_offset = 1;
  if (contains(type, "984")) {
    eq.address_offset = 1;
    eq.zero_pad = true;
  }
  if (contains(type, "HEX") || (contains(type, "FREE") && state.network_code == 211))
    eq.hex_addresses = true;
  if (contains(type, "APRIL")) eq.hex_addresses = true;
  if (contains(type, "S5")) eq.address_family = 1;
  if (contains(type, "S7")) eq.address_family = 2;
  if (contains(type, "S7 SERIES") || contains(type, "S7-300/400")) eq.address_family = 3;
}

void choose_messages(CheckerState& state) {
  EquipmentSettings& eq = state.current_equipment;
  eq.zero_length_message = in_language(state, kZeroLength);
  eq.too_long_message = in_language(state, kTooLong);
  eq.conflict_message = in_language(state, kConflict);
}

void write_equipment_line(CheckerState& state) {
  const EquipmentSettings& eq = state.current_equipment;
  Text text = textrec::join({in_language(state, kEquipmentWords), eq.name, " Type ", eq.type_text});
  report_equipment_line(state, text);
}

// The title: the key with every separator replaced by one blank (the
// same length, so within the length limit).
void make_frame_title(CheckerState& state) {
  FrameSettings& fr = state.current_frame;
  textrec::set_section(section::kFrameTitle);
  textrec::upper_case_in_place(fr.frame_key);
  fr.key_commas.clear();
  for (size_t i = 0; i < fr.frame_key.size(); ++i)
    if (fr.frame_key[i] == ',') fr.key_commas.push_back(static_cast<uint32_t>(i));
  fr.frame_title.assign(fr.frame_key);
  std::replace(fr.frame_title.begin(), fr.frame_title.end(), state.field_separator[0], ' ');
}

// Word-bit mode, and the label prefix: the data type and a blank, then for
// DB frames of S5 and S7 equipment the DB number and "-".  S7 SERIES and
// S7-300/400 equipment take the DB number from the seventh item, before
// its first "#"; without "#" the cut is an illegal call (error 5).
void choose_label_prefix(CheckerState& state, int16_t family) {
  FrameSettings& fr = state.current_frame;
  textrec::set_section(section::kLabelPrefix);
  if (contains(fr.data_type, "WORDBIT") || contains(fr.data_type, "WORD-BIT")) fr.word_bit = true;
  textrec::join_into({fr.data_type, " "}, fr.label_prefix);
  if (family == 3) {
    int p = textrec::find_text(1, fr.seventh_item, "#");
    fr.db_text = textrec::left_part(fr.seventh_item, p - 1);
  }
  if (family >= 1 && family <= 3 && contains(fr.data_type, "DB"))
    fr.label_prefix = textrec::join({fr.label_prefix, fr.db_text, "-"});
  lay_out_labelled_address(state.variable, fr.label_prefix);
}

void write_frame_title(CheckerState& state, const Text& start_text) {
  const FrameSettings& fr = state.current_frame;
  textrec::set_section(section::kTitleLines);
  Text title = textrec::join({in_language(state, kFrameWords), fr.frame_title, " Type  ",
                              fr.data_type, in_language(state, kStartWords), start_text,
                              in_language(state, kLengthWords), textrec::number_text(fr.length)});
  report_frame_title(state, title, in_language(state, kColumnHeader), start_text);
}

// The start address, the title line and the column header line.
void write_frame_start(CheckerState& state) {
  textrec::set_section(section::kFrameStart);
  const FrameSettings& fr = state.current_frame;
  int32_t start_address = textrec::round_to_int32(fr.start + state.current_equipment.address_offset);
  Text start_text = address_text(state, start_address);
  write_frame_title(state, start_text);
}

}  // namespace

void read_equipment_header(CheckerState& state) {
  textrec::set_section(section::kSectionItems);
  if (state.equipment_count != 0) write_frame_summary(state);
  textrec::set_section(section::kSectionItems);
  state.current_frame.unit_size = 0;
  // The count only tells the first section from the others: it stops at
  // the top of its range instead of overflowing.
  if (state.equipment_count < INT16_MAX) ++state.equipment_count;
  EquipmentSettings& eq = state.current_equipment;
  Text type;
  textrec::read_items(state.check_file, eq.name, eq.number, type);
  eq.type_text = textrec::upper_case(type);
  choose_addressing(state);
  choose_messages(state);
  write_equipment_line(state);
}

void read_frame_header(CheckerState& state) {
  FrameSettings& fr = state.current_frame;
  textrec::set_section(section::kFrameLine);
  write_frame_summary(state);
  textrec::set_section(section::kFrameLine);
  textrec::read_line(state.check_file, fr.frame_key);
  textrec::set_section(section::kFrameItems);
  textrec::read_items(state.check_file, fr.type_code, fr.length, fr.third_item, fr.start,
                      fr.data_type, fr.db_text, fr.seventh_item);
  fr.word_bit = false;
  fr.unit_size = unit_size_of(fr.type_code);
  make_frame_title(state);
  textrec::set_section(section::kFrameItems);
  textrec::upper_case_in_place(fr.data_type);
  choose_label_prefix(state, state.current_equipment.address_family);
  write_frame_start(state);
  textrec::set_section(section::kIgnoredLines);
  textrec::read_line(state.check_file, state.ignored_line);
  textrec::read_line(state.check_file, state.ignored_line);
}

}  // namespace frame
