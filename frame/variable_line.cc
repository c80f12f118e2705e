#include "frame/variable_line.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frame/address_text.h"
#include "frame/line_index.h"
#include "frame/map_report.h"
#include "frame/occupancy_map.h"
#include "frame/sections.h"
#include "textrec/text_output.h"
#include "textrec/warnings.h"

namespace frame {

namespace {

// Kinds of type designator, with the largest bit length each may take and
// the section of its test; its address is worked out in the next section.
struct TypeEntry {
  const char* designators;   // each one-letter designator of the kind
  AddressKind kind;
  int16_t largest_length;
  int32_t test_section;
};

constexpr TypeEntry kTypes[] = {
    {"B", AddressKind::bit, 1, section::kBitType},
    {"UI", AddressKind::value, 16, section::kWordType},
    {"LF", AddressKind::value, 32, section::kLongType},
    {"CST", AddressKind::text, 255, section::kTextType},
};

// For every byte, 1 + the index of the kind it designates, or 0.
constexpr std::array<uint8_t, 256> kTypeOfByte = [] {
  std::array<uint8_t, 256> table{};
  for (size_t kind = 0; kind < std::size(kTypes); ++kind)
    for (const char* d = kTypes[kind].designators; *d != 0; ++d)
      table[static_cast<uint8_t>(*d)] = static_cast<uint8_t>(kind + 1);
  return table;
}();

const TypeEntry* find_type(const Text& designator) {
  if (designator.size() != 1) return nullptr;
  const uint8_t kind = kTypeOfByte[static_cast<uint8_t>(designator[0])];
  return kind == 0 ? nullptr : &kTypes[kind - 1];
}

// The text strictly between positions a and b.
// (A view: the callers use it before the text changes.)
std::string_view between(std::string_view text, int a, int b) { return textrec::slice_view(text, a + 1, b - a - 1); }

// A number item as PrintWriter writes one: its number text and a blank.
Text number_item(int64_t value) { return textrec::number_text(value) + " "; }

// Warns of a double-quoted text with a comma in it (the fields after it
// are cut where the person did not mean), when the index shows one.
void look_for_quoted_comma(const CheckerState& state) {
  const LineIndex& x = state.variable.index;
  for (int q = 0; q + 1 < x.quote_count; q += 2) {
    if (x.commas_before_quote[static_cast<size_t>(q) + 1] > x.commas_before_quote[static_cast<size_t>(q)]) {
      textrec::check_quoted_comma(state.check_file, state.line_text);
      return;
    }
  }
}

// The position of the frame key in the upper-cased line, as
// find_text(1, line_upper, key) gives it, and the index of the line's
// comma that is the key's first (-1 for a key without commas).  Where the
// key stands, the line's commas inside it are the key's, one after the
// other in the index: each comma of the line is tried as the key's first,
// from the left, and only the places whose commas lie as far apart as the
// key's are compared, upper-cased on the way.  A key without commas is
// looked for in line_upper, made for it.
int find_key(CheckerState& state, int& key_comma) {
  const Text& key = state.current_frame.frame_key;
  const std::string_view line = state.line_text;
  const std::vector<uint32_t>& key_commas = state.current_frame.key_commas;
  key_comma = -1;
  if (key_commas.empty()) {
    textrec::upper_case_into(line, state.line_upper);
    return textrec::find_text(1, state.line_upper, key);
  }
  const LineIndex& x = state.variable.index;
  const int m = static_cast<int>(key_commas.size());
  const size_t first = key_commas.front();
  const int span = static_cast<int>(key_commas.back() - first);
  const uint16_t* const commas = x.commas.data();
  const int last = x.comma_count - m;  // the last index that may start the key's commas
  // The first comma that may be the key's: `first` bytes or more into the line.
  int i = 0;
  while (i <= last && commas[i] <= first) ++i;
  // Whether the key stands where the comma of index i is its first: 1 yes,
  // 0 no, -1 neither there nor further on.
  const auto key_at = [&](int c) {
    const size_t at = static_cast<size_t>(commas[c]) - 1 - first;
    if (at + key.size() > line.size()) return -1;
    return textrec::upper_case_of(line[at]) == key[0] && textrec::same_upper_case(line.data() + at, key) ? 1 : 0;
  };
#if defined(__SSE2__)
  if (textrec::fast_path(textrec::kByteBlocks)) {
    // Eight places at once: those whose comma m - 1 on lies the key's span
    // further.  (The index is read past its end, where it has room.)
    const __m128i spans = _mm_set1_epi16(static_cast<int16_t>(span));
    for (; i <= last; i += 8) {
      const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(commas + i));
      const __m128i to = _mm_loadu_si128(reinterpret_cast<const __m128i*>(commas + i + m - 1));
      for (unsigned places = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_sub_epi16(to, from), spans)));
           places != 0; places &= places - 1) {
        const int c = i + std::countr_zero(places) / 2;
        places &= places - 1;  // the lane's second bit
        if (c > last) return 0;
        const int found = key_at(c);
        if (found < 0) return 0;
        if (found > 0) {
          key_comma = c;
          return commas[c] - static_cast<int>(first);
        }
      }
    }
    return 0;
  }
#endif
  for (; i <= last; ++i) {
    if (commas[i + m - 1] - commas[i] != span) continue;
    const int found = key_at(i);
    if (found < 0) return 0;
    if (found > 0) {
      key_comma = i;
      return commas[i] - static_cast<int>(first);
    }
  }
  return 0;
}

// The frame key, and the type designator between the key and the next
// comma.  Returns the index of that comma, or -1 to stop.
int find_frame_part(CheckerState& state) {
  const Text& key = state.current_frame.frame_key;
  textrec::set_section(section::kKeyLookup);
  int key_comma = -1;
  const int k = find_key(state, key_comma);
  if (k == 0) {
    report_fault_line(state, FaultLine::unknown_key, {"Cannot find  ", key, " "});
    return -1;
  }
  const int e = k + textrec::text_length(key) - 1;
  const LineIndex& x = state.variable.index;
  // The comma after the key is the one after the key's own, when it has
  // commas.
  const int c1 = key_comma >= 0 ? key_comma + static_cast<int>(state.current_frame.key_commas.size())
                                : first_comma_after(x, e);
  if (c1 >= x.comma_count) return -1;
  // The designator as the upper-cased line has it (mostly one letter).
  Text& designator = state.variable.type_designator;
  const std::string_view cut = between(state.line_text, e, x.commas[static_cast<size_t>(c1)]);
  if (cut.size() == 1) {
    // (The usual designator of one letter over the last one, without the
    // string's general assignment.)
    if (designator.size() != 1) designator.resize(1);
    designator[0] = textrec::upper_case_of(cut[0]);
  } else {
    designator.assign(cut);
    textrec::upper_case_in_place(designator);
  }
  return c1;
}

// Offset, bit, bit index and length, from the three commas after the one
// of index c1, with the range and length checks.  Returns false when a
// fault line was written.
bool cut_position(CheckerState& state, int c1) {
  VariableValues& v = state.variable;
  const LineIndex& x = v.index;
  const std::string_view line = state.line_text;
  // (Where the line has the three commas, as a usual line does, each is
  // taken from the index as it stands.)
  const bool all_there = c1 + 3 < x.comma_count;
  const auto comma = [&](int i) {
    return all_there ? x.commas[static_cast<size_t>(i)] : comma_position(x, i < x.comma_count ? i : -1);
  };
  textrec::set_section(section::kOffsetAndBit);
  // (The commas are those of the upper-cased line, and the number syntax
  // reads its letters in either case: the fields are cut from the line as
  // read.)
  const int c2 = comma(c1 + 1);
  v.offset = textrec::leading_int32(between(line, comma(c1), c2));
  const int c3 = comma(c1 + 2);
  v.bit = textrec::leading_int16(between(line, c2, c3));

  textrec::set_section(section::kLengthChecks);
  v.bit_index = static_cast<int64_t>(v.offset) * 8 + v.bit;
  if (v.bit_index < 0 || v.bit_index > state.map_size) {
    report_fault_line(state, FaultLine::out_of_range, {"Adress Out of range index ", number_item(v.bit_index), " "});
    return false;
  }
  v.bit_length = textrec::leading_int16(between(line, c3, comma(c1 + 3)));
  // A negative length is refused like a zero one.
  if (v.bit_length <= 0) {
    report_fault_line(state, FaultLine::zero_length, {state.current_equipment.zero_length_message, " "});
    return false;
  }
  if (v.bit_length > 255 || v.bit_index + v.bit_length > state.map_size) {
    report_fault_line(state, FaultLine::too_long,
                      {state.current_equipment.too_long_message, number_item(v.bit_length), "  "});
    return false;
  }
  return true;
}

// The type check and the address column: the address text and, for a bit
// addressed by word or byte, "." and its bit number.  Returns false when
// the length is over the type's limit.
bool form_address_column(CheckerState& state) {
  VariableValues& v = state.variable;
  const TypeEntry* type = find_type(v.type_designator);
  if (type == nullptr) {
    textrec::set_section(section::kTextAddress);
    report_fault_line(state, FaultLine::unknown_type, {"Unknown Type  ", v.type_designator, "  "});
    v.address_size = 0;
    return true;
  }
  textrec::set_section(type->test_section);
  if (v.bit_length > type->largest_length) {
    report_long_fault(state, state.current_equipment.too_long_message, number_item(v.bit_length));
    return false;
  }
  const AddressParts a = address_parts(state, type->kind, v.offset, v.bit_index);
  int32_t address = 0;
  switch (type->kind) {
    case AddressKind::bit:
      // An address counted in words is rounded before the bit address's
      // section begins.
      if (a.in_words) address = textrec::round_to_int32(a.address);
      textrec::set_section(section::kBitAddress);
      if (!a.in_words) address = textrec::round_to_int32(a.address);
      break;
    case AddressKind::value:
      textrec::set_section(type->test_section + 1);
      address = textrec::round_to_int32(a.address);
      break;
    case AddressKind::text:
      textrec::set_section(section::kTextBase);
      textrec::set_section(section::kTextAddress);
      address = textrec::round_to_int32(a.address);
      break;
  }
  char* const column = v.labelled_address.data() + v.address_at;
  char* end = put_address_text(column, state, address);
  if (a.suffix >= 0) {
    *end++ = '.';
    if (a.suffix >= 10) *end++ = static_cast<char>('0' + a.suffix / 10);
    *end++ = static_cast<char>('0' + a.suffix % 10);
  }
  v.address_size = static_cast<int>(end - column);
  return true;
}

// A row over the longest text is error 5 of the row text's section, as a
// join of its parts would raise; its plain words name the length, not a
// missing comma.
[[noreturn, gnu::noinline, gnu::cold]] void raise_row_too_long() {
  textrec::Fault fault = textrec::make_fault(5);
  fault.words = "the row of the variable line would be longer than 32767 bytes (illegal call)";
  throw fault;
}

char* put(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  return to + text.size();
}

// The row text, from the leading part of the line (before the second comma
// after the first double quote, or before the ninth comma): Type, Tag, the
// Variable name joined with "." up to the first empty field, and the text
// after the eighth comma less its first character, with ";" for its
// commas.  Every comma these cuts look for is one of the index, reached by
// the steps of a separator chain (which start again from the first comma
// after a step that finds none).  A row over 32767 bytes is error 5, as a
// join of its parts would raise.
void build_row_text(CheckerState& state) {
  const std::string_view line = state.line_text;
  const char sep = state.column_separator[0];
  textrec::set_section(section::kRowText);
  VariableValues& v = state.variable;
  const LineIndex& x = v.index;
  const int count = x.comma_count;
  int p_index = -1;
  if (x.quote_count > 0) {
    // The first comma after the quote, and the one after it.
    const int after_quote = x.commas_before_quote[0];
    p_index = next_comma_index(after_quote < count ? after_quote : -1, count);
  } else {
    for (int step = 0; step < 9; ++step) p_index = next_comma_index(p_index, count);
  }
  const int p = comma_position(x, p_index);
  const std::string_view leading = textrec::slice_view(line, 1, p - 1);
  // The commas of the leading part are the first p_index of the line.
  const int lead = p_index;
  const int a_index = next_comma_index(-1, lead), a = comma_position(x, a_index);
  const int b_index = next_comma_index(a_index, lead), b = comma_position(x, b_index);
  const std::string_view column1 = between(leading, 0, a);
  const std::string_view column2 = between(leading, a, b);
  int prev_index = b_index, prev = b, first_empty = 0;
  // (Where the six steps stay among the leading part's commas, as in a
  // usual line, none of them starts again, and each is the next comma.)
  const bool straight = b_index >= 0 && b_index + 6 < lead;
  for (int step = 0; step < 6; ++step) {
    const int next_index = straight ? prev_index + 1 : next_comma_index(prev_index, lead);
    const int next = straight ? x.commas[static_cast<size_t>(next_index)] : comma_position(x, next_index);
    if (next - prev == 1 && first_empty == 0) first_empty = prev;
    prev_index = next_index;
    prev = next;
  }
  if (first_empty == 0) first_empty = prev;
  const std::string_view name = between(leading, b, first_empty);
  const std::string_view trailing = textrec::slice_view(leading, prev + 2);
  // Commas become "." in the name and ";" in the trailing text; both keep
  // their length, so the size is known before building, and only the
  // whole row can go over the length limit (the line is at most 32767
  // bytes).
  const std::string_view address = labelled_address(v);
  const size_t total = 5 + address.size() + column1.size() + column2.size() + name.size() + trailing.size();
  if (total > static_cast<size_t>(textrec::kMaxTextLength)) raise_row_too_long();
  char* const row = start_row_text(state, total);
  char* to = row;
  *to++ = sep;
  to = put(to, address);
  *to++ = sep;
  // Type, Tag and the name stand one after the other in the line, each
  // after one comma: they are copied at once, and those commas overwritten.
  char* const columns = to;
  to = put(to, std::string_view(line.data(), static_cast<size_t>(first_empty - 1)));
  columns[a - 1] = sep;
  columns[b - 1] = sep;
  // (The commas are read through a pointer of their own: a byte stored in
  // the row could otherwise be the index's, for all the compiler knows,
  // and the index be looked up again after each.)
  const uint16_t* const commas = x.commas.data();
  for (int i = b_index + 1; i < lead && commas[i] < first_empty; ++i) columns[commas[i] - 1] = '.';
  v.name_at = static_cast<uint32_t>(columns - row) + static_cast<uint32_t>(b);
  v.name_size = static_cast<uint32_t>(name.size());
  *to++ = sep;
  if (!trailing.empty()) {
    put(to, trailing);
    const int trailing_from = prev + 2;
    for (int i = prev_index + 1; i < lead; ++i) {
      const int at = commas[i];
      if (at >= trailing_from) to[at - trailing_from] = ';';
    }
  }
}

}  // namespace

void process_variable_line(CheckerState& state) {
  index_line(state.variable.index, state.line_text);
  look_for_quoted_comma(state);
  const int c1 = find_frame_part(state);
  if (c1 < 0) return;
  if (!cut_position(state, c1)) return;
  if (!form_address_column(state)) return;
  build_row_text(state);
  place_variable(state, static_cast<int32_t>(state.variable.bit_index), state.variable.bit_length);
}

}  // namespace frame
