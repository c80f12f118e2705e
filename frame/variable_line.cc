#include "frame/variable_line.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frame/address_text.h"
#include "frame/map_report.h"
#include "frame/occupancy_map.h"
#include "frame/sections.h"
#include "textrec/short_copy.h"
#include "textrec/text_output.h"
#include "textrec/warnings.h"

namespace frame {

namespace {

// Kinds of type designator, with the largest bit length each may take and
// the section of its test; its address is worked out in the next section.
enum class Kind { bit, value, text };

struct TypeEntry {
  const char* designators;   // each one-letter designator of the kind
  Kind kind;
  int16_t largest_length;
  int32_t test_section;
};

constexpr TypeEntry kTypes[] = {
    {"B", Kind::bit, 1, section::kBitType},
    {"UI", Kind::value, 16, section::kWordType},
    {"LF", Kind::value, 32, section::kLongType},
    {"CST", Kind::text, 255, section::kTextType},
};

void mark_commas(CheckerState& state);

// The number of bits set in each byte value: the library's count of bits
// is a call where the processor is not known to have the instruction.
constexpr std::array<uint8_t, 256> kBitsInByte = [] {
  std::array<uint8_t, 256> table{};
  for (size_t i = 1; i < 256; ++i) table[i] = static_cast<uint8_t>(table[i / 2] + (i & 1));
  return table;
}();

int bits_in_16(unsigned bits) { return kBitsInByte[bits & 0xFF] + kBitsInByte[(bits >> 8) & 0xFF]; }

// For each byte value, the offsets of its set bits in order, as the
// sixteen-bit entries of the comma list.
alignas(16) constexpr std::array<std::array<uint16_t, 8>, 256> kBitOffsets = [] {
  std::array<std::array<uint16_t, 8>, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    size_t n = 0;
    for (unsigned bit = 0; bit < 8; ++bit)
      if ((b >> bit & 1) != 0) table[b][n++] = static_cast<uint16_t>(bit);
  }
  return table;
}();

// For a line short enough that the list cannot overflow (the usual line is
// well under it): the positions of its commas, in order, and its first
// double quote, in one pass over its bytes.  Every cut of the line then
// finds its comma in the list.  For a longer line comma_count is -1 and
// the comma marks are made instead.
[[gnu::always_inline]] inline void list_commas(VariableValues& v, std::string_view line) {
  const size_t size = line.size();
  v.comma_count = -1;
  v.comma_after_quote = -1;
  if (size > static_cast<size_t>(VariableValues::kListedCommas)) return;
  const char* bytes = line.data();
  int commas = 0, quotes = 0;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i double_quote = _mm_set1_epi8('"');
  uint16_t* comma_list = v.comma_at;
  const __m128i eight = _mm_set1_epi16(8);
  // `first` is at + 1 in every lane: the position of the block's first byte.
  const auto scan = [&](size_t at, unsigned skip, __m128i first) __attribute__((always_inline)) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    unsigned comma_bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, comma))) >> skip << skip;
    unsigned quote_bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, double_quote))) >> skip << skip;
    for (; quote_bits != 0; quote_bits &= quote_bits - 1) {
      const int bit = std::countr_zero(quote_bits);
      v.quote_at[quotes] = static_cast<uint16_t>(at + static_cast<size_t>(bit) + 1);
      v.commas_before_quote[quotes++] =
          static_cast<uint16_t>(commas + bits_in_16(comma_bits & ((1u << bit) - 1)));
    }
    // The positions of the block's commas go into the list eight bytes at
    // a time, without a branch per comma: the table gives the offsets of
    // the set bits of each byte of the mask, which are stored whole (the
    // list has room past its end) and counted.
    const auto put_eight = [&](unsigned bits, __m128i base) __attribute__((always_inline)) {
      const __m128i offsets = _mm_load_si128(reinterpret_cast<const __m128i*>(kBitOffsets[bits].data()));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(comma_list + commas), _mm_add_epi16(offsets, base));
      commas += kBitsInByte[bits];
    };
    put_eight(comma_bits & 0xFF, first);
    put_eight(comma_bits >> 8, _mm_add_epi16(first, eight));
  };
  __m128i first = _mm_set1_epi16(1);
  const __m128i sixteen = _mm_set1_epi16(16);
  for (; i + 16 <= size; i += 16, first = _mm_add_epi16(first, sixteen)) scan(i, 0, first);
  // The bytes after the last whole block: the sixteen that end the line,
  // less those already seen.
  if (i < size && size >= 16) {
    scan(size - 16, static_cast<unsigned>(i - (size - 16)), _mm_set1_epi16(static_cast<int16_t>(size - 16 + 1)));
    i = size;
  }
#endif
  for (; i < size; ++i) {
    if (bytes[i] == ',') v.comma_at[commas++] = static_cast<uint16_t>(i + 1);
    if (bytes[i] == '"') {
      v.quote_at[quotes] = static_cast<uint16_t>(i + 1);
      v.commas_before_quote[quotes++] = static_cast<uint16_t>(commas);
    }
  }
  v.comma_count = commas;
  v.quote_count = quotes;
  v.first_quote = quotes == 0 ? 0 : v.quote_at[0];
}

// The index of the first listed comma after position p, or comma_count.
int first_listed_after(const VariableValues& v, int p) {
  int low = 0, high = v.comma_count;
  while (low < high) {
    const int mid = (low + high) / 2;
    if (v.comma_at[mid] <= p) low = mid + 1;
    else high = mid;
  }
  return low;
}

// The comma list, or for a line too long for it the comma marks.
void find_commas(CheckerState& state) {
  VariableValues& v = state.variable;
  list_commas(v, state.line_text);
  if (v.comma_count < 0) {
    mark_commas(state);
    return;
  }
  if (v.first_quote != 0) {
    const int i = v.commas_before_quote[0];
    v.comma_after_quote = i < v.comma_count ? i : -1;
  }
}

// Warns of a double-quoted text with a comma in it (the fields after it are
// cut where the person did not mean): from the lists where the line has
// them and few quotes, else by a search of the line.
void look_for_quoted_comma(const CheckerState& state) {
  const VariableValues& v = state.variable;
  if (v.comma_count < 0) {
    textrec::check_quoted_comma(state.check_file, state.line_text);
    return;
  }
  for (int q = 0; q + 1 < v.quote_count; q += 2) {
    const int open = v.quote_at[q], close = v.quote_at[q + 1];
    if (v.commas_before_quote[q + 1] > v.commas_before_quote[q]) {
      textrec::warn_quoted_comma(textrec::file_name_of(state.check_file), textrec::lines_read(state.check_file),
                                 state.line_text.substr(static_cast<size_t>(open), static_cast<size_t>(close - open - 1)));
      return;
    }
  }
}

// The comma marks where a general cut needs them and the list was made
// instead.
void need_comma_marks(CheckerState& state) {
  if (state.variable.comma_count >= 0) mark_commas(state);
}

// One step of a separator chain over the whole line in the comma list: from
// the comma of index i (-1 for position 0) to the next one, or to -1 (the
// position 0 that a step finding nothing gives).
int next_listed(const VariableValues& v, int i) { return i + 1 < v.comma_count ? i + 1 : -1; }
int listed_position(const VariableValues& v, int i) { return i < 0 ? 0 : v.comma_at[i]; }

// Marks where the commas of the line being handled stand (the same in the
// line as read and upper-cased): bit i % 64 of word i / 64 for byte i.
// Every cut of the line then finds its comma with a bit search instead
// of a walk over the bytes.  The same pass finds the first double quote.
void mark_commas(CheckerState& state) {
  const std::string_view line = state.line_text;
  std::vector<uint64_t>& words = state.variable.commas;
  const size_t size = line.size();
  const char* bytes = line.data();
  size_t quote = size;
  uint64_t last = 0, last_quotes = 0;  // the marks of the last word
#if defined(__SSE2__)
  // Each word is written once: whole words 64 bytes at a time, then the
  // last word from its blocks of sixteen and, for the bytes after them,
  // the sixteen that end the line less those already marked.
  words.resize(size / 64 + 1);
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i double_quote = _mm_set1_epi8('"');
  const auto marks = [](__m128i block, __m128i byte) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, byte))));
  };
  const auto load = [&](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)); };
  size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    uint64_t commas = 0, quotes = 0;
    for (size_t part = 0; part < 64; part += 16) {
      const __m128i block = load(i + part);
      commas |= marks(block, comma) << part;
      quotes |= marks(block, double_quote) << part;
    }
    words[i / 64] = commas;
    if (quote == size && quotes != 0) quote = i + static_cast<size_t>(std::countr_zero(quotes));
  }
  for (; i + 16 <= size; i += 16) {
    const __m128i block = load(i);
    last |= marks(block, comma) << (i % 64);
    last_quotes |= marks(block, double_quote) << (i % 64);
  }
  if (i < size && size >= 16) {
    const __m128i block = load(size - 16);
    const size_t shift = i - (size - 16);
    last |= marks(block, comma) >> shift << (i % 64);
    last_quotes |= marks(block, double_quote) >> shift << (i % 64);
    i = size;
  }
#else
  words.assign(size / 64 + 1, 0);
  size_t i = 0;
  for (; i < size / 64 * 64; ++i) {
    if (bytes[i] == ',') words[i / 64] |= uint64_t{1} << (i % 64);
    if (bytes[i] == '"') add_quote(i);
  }
#endif
  for (; i < size; ++i) {
    if (bytes[i] == ',') last |= uint64_t{1} << (i % 64);
    if (bytes[i] == '"') last_quotes |= uint64_t{1} << (i % 64);
  }
  words[size / 64] = last;
  if (quote == size && last_quotes != 0) quote = size / 64 * 64 + static_cast<size_t>(std::countr_zero(last_quotes));
  state.variable.first_quote = quote == size ? 0 : static_cast<int>(quote) + 1;
}

// Position of the first comma after position p in `text`, the line or a
// leading part of it; 0 when none.  (The same as find_text(p + 1, text,
// ","), as one step of a separator chain: after a 0 the next step
// searches from the start.)
int next_comma(const CheckerState& state, std::string_view text, int p) {
  if (p < 0) textrec::raise_fault(5);
  const size_t from = static_cast<size_t>(p);
  if (from >= text.size()) return 0;
  const std::vector<uint64_t>& words = state.variable.commas;
  size_t w = from / 64;
  uint64_t bits = words[w] & (~uint64_t{0} << (from % 64));
  while (bits == 0) {
    if (++w * 64 >= text.size()) return 0;
    bits = words[w];
  }
  const size_t at = w * 64 + static_cast<size_t>(std::countr_zero(bits));
  return at < text.size() ? static_cast<int>(at) + 1 : 0;
}

// The text strictly between positions a and b.
// (A view: the callers use it before the text changes.)
std::string_view between(std::string_view text, int a, int b) { return textrec::slice_view(text, a + 1, b - a - 1); }

// A field's number rounded to 16 or 32 bits: a field of digits only, the
// usual one, is the whole number it spells and needs no rounding; any
// other, or one out of range, goes through the number syntax and its
// rounding (with their faults).
// The value of a field of one to four decimal digits, the usual one, or -1.
[[gnu::always_inline]] inline int32_t short_digits_value(std::string_view text) {
  const size_t n = text.size();
  if (n - 1 > 3) return -1;  // (n 0 wraps round)
  // Digit by digit without a loop: each digit read only where the field
  // has it; a byte that is not a digit gives a value above 9.
  const auto digit = [&](size_t i) __attribute__((always_inline)) {
    return static_cast<unsigned>(static_cast<unsigned char>(text[i])) - static_cast<unsigned>('0');
  };
  unsigned v = digit(0), worst = v;
  for (size_t i = 1; i < 4; ++i) {
    if (i == n) break;
    const unsigned d = digit(i);
    worst = d > worst ? d : worst;
    v = v * 10 + d;
  }
  return worst > 9 ? -1 : static_cast<int32_t>(v);
}

// (The field of a few digits is read inline, the others by a call.)
[[gnu::noinline]] int16_t long_field_int16(std::string_view text) {
  uint64_t value = 0;
  if (textrec::decimal_digits_value(text, value) && value <= INT16_MAX) return static_cast<int16_t>(value);
  return textrec::round_to_int16(textrec::leading_number_of_field(text));
}

[[gnu::noinline]] int32_t long_field_int32(std::string_view text) {
  uint64_t value = 0;
  if (textrec::decimal_digits_value(text, value) && value <= INT32_MAX) return static_cast<int32_t>(value);
  return textrec::round_to_int32(textrec::leading_number_of_field(text));
}

[[gnu::always_inline]] inline int16_t field_int16(std::string_view text) {
  const int32_t digits = short_digits_value(text);
  return digits >= 0 ? static_cast<int16_t>(digits) : long_field_int16(text);
}

[[gnu::always_inline]] inline int32_t field_int32(std::string_view text) {
  const int32_t digits = short_digits_value(text);
  return digits >= 0 ? digits : long_field_int32(text);
}

// Number text of a value that may lie outside 32 bits: the sign position,
// then the digits.
Text wide_number_text(int64_t value) {
  if (value >= INT32_MIN && value <= INT32_MAX) return textrec::number_text(static_cast<int32_t>(value));
  Text digits = std::to_string(value < 0 ? -static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
  return (value < 0 ? "-" : " ") + digits;
}

// A number item as PrintWriter writes one: its number text and a blank.
Text number_item(int64_t value) { return wide_number_text(value) + " "; }

// The 64 comma marks of the line from byte `at` on (none past its end).
uint64_t commas_from(const std::vector<uint64_t>& words, size_t at) {
  const size_t w = at / 64, shift = at % 64;
  if (w >= words.size()) return 0;
  uint64_t bits = words[w] >> shift;
  if (shift != 0 && w + 1 < words.size()) bits |= words[w + 1] << (64 - shift);
  return bits;
}

// Whether the bytes at p are those of text.  A text of 8 to 16 bytes, as
// keys mostly are, is two overlapping words: cheaper than a call.
bool same_bytes(const char* p, std::string_view text) {
  const size_t n = text.size();
  if (n < 8 || n > 16) return std::memcmp(p, text.data(), n) == 0;
  uint64_t a, b, c, d;
  std::memcpy(&a, p, 8);
  std::memcpy(&b, text.data(), 8);
  std::memcpy(&c, p + n - 8, 8);
  std::memcpy(&d, text.data() + n - 8, 8);
  return a == b && c == d;
}

// Eight bytes upper-cased as upper_case does it: only 'a' to 'z' change.
uint64_t upper_word(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const uint64_t low7 = w & ~kHigh;
  const uint64_t from_a = low7 + kOnes * (0x80 - 'a');      // high bit: at least 'a'
  const uint64_t past_z = low7 + kOnes * (0x80 - 'z' - 1);  // high bit: beyond 'z'
  const uint64_t lower = from_a & ~past_z & ~w & kHigh;
  return w - (lower >> 2);
}

uint64_t load_word(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// Whether the bytes at p, upper-cased, are those of the upper-cased text.
[[gnu::always_inline]] inline bool same_upper_bytes(const char* p, std::string_view text) {
  const size_t n = text.size();
  const char* t = text.data();
  size_t i = 0;
  if (n >= 8) {
    // Whole words, the last one overlapping the one before.
    for (; i + 8 < n; i += 8)
      if (upper_word(load_word(p + i)) != load_word(t + i)) return false;
    return upper_word(load_word(p + n - 8)) == load_word(t + n - 8);
  }
  for (; i < n; ++i) {
    const char c = p[i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c) != t[i]) return false;
  }
  return true;
}

// The words of the key as key_words, key_case_bits and key_folded have
// them.
void fold_key_words(VariableValues& v, std::string_view key) {
  const size_t n = key.size();
  v.key_words = 0;
  if (n < 8 || n > 64) return;
  for (char c : key)
    if (c >= 'a' && c <= 'z') return;
  int w = 0;
  const auto add_word = [&](size_t at) {
    uint64_t case_bits = 0;
    for (size_t i = 0; i < 8; ++i) {
      const char c = key[at + i];
      if (c >= 'A' && c <= 'Z') case_bits |= uint64_t{0x20} << (8 * i);
    }
    v.key_case_bits[w] = case_bits;
    v.key_folded[w] = load_word(key.data() + at) | case_bits;
    ++w;
  };
  for (size_t at = 0; at + 8 < n; at += 8) add_word(at);
  add_word(n - 8);
  v.key_words = w;
}

// Whether the bytes at p, upper-cased, are those of the key.  Only an
// upper-case letter's byte can match either case of it: another byte with
// the case bit set is that letter in lower case or the letter itself.
[[gnu::always_inline]] inline bool same_key_bytes(const VariableValues& v, const char* p, std::string_view key) {
  if (v.key_words == 0) return same_upper_bytes(p, key);
  const int last = v.key_words - 1;
  for (int w = 0; w < last; ++w)
    if ((load_word(p + 8 * w) | v.key_case_bits[w]) != v.key_folded[w]) return false;
  return (load_word(p + key.size() - 8) | v.key_case_bits[last]) == v.key_folded[last];
}

// The position of the frame key in the upper-cased line, as
// find_text(1, line_upper, key) gives it.  A key with commas can only
// stand where the line has commas at the same distances: the comma marks
// give those few places, in order, and only they are compared, upper-cased
// on the way.  Without commas the key is looked for in line_upper, which is
// made for it.
int find_key(CheckerState& state, int& key_comma_index) {
  const Text& key = state.current_frame.frame_key;
  const std::string_view line = state.line_text;
  VariableValues& v = state.variable;
  if (v.key_seen.size() != key.size() || !same_bytes(v.key_seen.data(), key)) {
    v.key_seen = key;
    v.key_commas.clear();
    for (size_t i = 0; i < key.size(); ++i)
      if (key[i] == ',') v.key_commas.push_back(static_cast<uint32_t>(i));
    fold_key_words(v, key);
  }
  if (v.key_commas.empty()) {
    textrec::upper_case_into(state.line_text, state.line_upper);
    return textrec::find_text(1, state.line_upper, key);
  }
  if (v.comma_count >= 0) {
    // Where the key stands, the line's commas inside it are the key's, one
    // after the other in the list: each listed comma is tried as the key's
    // first, from the left.
    // A place is tried only when the distance from the first of those
    // commas to the last is the key's.
    const int m = static_cast<int>(v.key_commas.size());
    const size_t first = v.key_commas[0];
    const int span = static_cast<int>(v.key_commas.back() - first);
    const int last = v.comma_count - m;  // the last index that may start the key's commas
    for (int base = 0; base <= last; base += 8) {
      // Eight places at once: those whose distance to the comma m - 1 on
      // is the key's span.  (The list may be read past its end.)
      uint32_t places = 0xFFFF;
#if defined(__SSE2__)
      const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v.comma_at + base));
      const __m128i to = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v.comma_at + base + m - 1));
      places = static_cast<uint32_t>(_mm_movemask_epi8(
          _mm_cmpeq_epi16(_mm_sub_epi16(to, from), _mm_set1_epi16(static_cast<int16_t>(span)))));
#endif
      for (; places != 0; places &= places - 1) {
        const int i = base + std::countr_zero(places) / 2;
        places &= places - 1;  // the lane's second bit
        if (i > last) break;
        if (v.comma_at[i + m - 1] - v.comma_at[i] != span) continue;
        const size_t comma = static_cast<size_t>(v.comma_at[i]) - 1;
        if (comma < first) continue;
        const size_t at = comma - first;
        if (at + key.size() > line.size()) return 0;  // the later places lie further on
        bool fits = true;
        for (int j = 1; j < m - 1 && fits; ++j) fits = v.comma_at[i + j] - 1u == at + v.key_commas[static_cast<size_t>(j)];
        if (fits && same_key_bytes(v, line.data() + at, key)) {
          key_comma_index = i;
          return static_cast<int>(at) + 1;
        }
      }
    }
    return 0;
  }
  for (size_t base = 0; base + key.size() <= line.size(); base += 64) {
    uint64_t places = ~uint64_t{0};
    for (const uint32_t offset : v.key_commas) places &= commas_from(v.commas, base + offset);
    for (; places != 0; places &= places - 1) {
      const size_t at = base + static_cast<size_t>(std::countr_zero(places));
      if (at + key.size() > line.size()) return 0;  // the later places lie further on
      if (same_key_bytes(v, line.data() + at, key)) return static_cast<int>(at) + 1;
    }
  }
  return 0;
}

// The frame key, and the type designator between the key and the next
// comma.  Returns the position of that comma, or 0 to stop.
int find_frame_part(CheckerState& state, int& c1_index) {
  const Text& key = state.current_frame.frame_key;
  textrec::set_section(section::kKeyLookup);
  int key_comma_index = -1;
  int k = find_key(state, key_comma_index);
  if (k == 0) {
    report_fault_line(state, FaultLine::unknown_key, {"Cannot find  ", key, " "});
    return 0;
  }
  int e = k + textrec::text_length(key) - 1;
  int c1 = 0;
  const VariableValues& v = state.variable;
  if (v.comma_count >= 0) {
    // The comma after the key is the one after the key's own, when it has
    // commas.
    const int i = key_comma_index >= 0 ? key_comma_index + static_cast<int>(v.key_commas.size())
                                       : first_listed_after(v, e);
    if (i < v.comma_count && e >= 0 && static_cast<size_t>(e) < state.line_text.size()) {
      c1 = v.comma_at[i];
      c1_index = i;
    }
  } else {
    c1 = next_comma(state, state.line_text, e);
  }
  if (c1 == 0) return 0;
  // The designator as the upper-cased line has it (mostly one letter).
  Text& designator = state.variable.type_designator;
  const std::string_view cut = between(state.line_text, e, c1);
  if (cut.size() == 1) {
    const char c = cut[0];
    designator.assign(1, c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
  } else {
    designator.assign(cut);
    textrec::upper_case_in_place(designator);
  }
  return c1;
}

// Offset, bit, bit index and length, with the range and length checks.
// Returns false when a fault line was written.
[[gnu::always_inline]] inline bool cut_position(CheckerState& state, int c1, int c1_index) {
  VariableValues& v = state.variable;
  textrec::set_section(section::kOffsetAndBit);
  // The three commas after c1, from the list when there is one.
  const bool listed = v.comma_count >= 0;
  // The usual line has the three in the list after c1, and each field
  // stands between two of them: cut without the checks of a general cut.
  const bool in_order = listed && c1_index >= 0 && c1_index + 3 < v.comma_count;
  const std::string_view line = state.line_text;
  const auto field = [&](int a, int b) __attribute__((always_inline)) {
    return in_order ? std::string_view(line.data() + a, static_cast<size_t>(b - a - 1)) : between(line, a, b);
  };
  const int i2 = in_order ? c1_index + 1 : listed ? next_listed(v, c1_index) : 0;
  const int i3 = in_order ? c1_index + 2 : listed ? next_listed(v, i2) : 0;
  const int i4 = in_order ? c1_index + 3 : listed ? next_listed(v, i3) : 0;
  const auto listed_comma = [&](int i) __attribute__((always_inline)) { return in_order ? v.comma_at[i] : listed_position(v, i); };
  // (The commas are those of the upper-cased line, and the number syntax
  // reads its letters in either case: the fields are cut from the line as
  // read.)
  int c2 = listed ? listed_comma(i2) : next_comma(state, line, c1);
  v.offset = field_int32(field(c1, c2));
  int c3 = listed ? listed_comma(i3) : next_comma(state, line, c2);
  v.bit = field_int16(field(c2, c3));

  textrec::set_section(section::kLengthChecks);
  v.bit_index = static_cast<int64_t>(v.offset) * 8 + v.bit;
  if (v.bit_index < 0 || v.bit_index > state.map_size) {
    report_fault_line(state, FaultLine::out_of_range, {"Adress Out of range index ", number_item(v.bit_index), " "});
    return false;
  }
  int c4 = listed ? listed_comma(i4) : next_comma(state, line, c3);
  v.bit_length = field_int16(field(c3, c4));
  // A negative length is refused like a zero one.
  if (v.bit_length <= 0) {
    report_fault_line(state, FaultLine::zero_length, {state.current_equipment.zero_length_message, " "});
    return false;
  }
  if (v.bit_length > 255 || v.bit_index + v.bit_length > state.map_size) {
    report_fault_line(state, FaultLine::too_long, {state.current_equipment.too_long_message, number_item(v.bit_length), "  "});
    return false;
  }
  return true;
}

// For every byte, 1 + the index of the kind it designates, or 0.
constexpr std::array<uint8_t, 256> kTypeOfByte = [] {
  std::array<uint8_t, 256> table{};
  for (size_t kind = std::size(kTypes); kind-- > 0;)  // the first kind that has a letter wins
    for (const char* d = kTypes[kind].designators; *d != 0; ++d)
      table[static_cast<uint8_t>(*d)] = static_cast<uint8_t>(kind + 1);
  return table;
}();

const TypeEntry* find_type(const Text& designator) {
  if (textrec::text_length(designator) != 1) return nullptr;
  const uint8_t kind = kTypeOfByte[static_cast<uint8_t>(designator[0])];
  return kind == 0 ? nullptr : &kTypes[kind - 1];
}

void write_type_too_long(CheckerState& state) {
  report_long_fault(state, state.current_equipment.too_long_message, number_item(state.variable.bit_length));
}

// The address text, "." and the bit number (0 to 15 here), at `to`.
char* put_with_suffix(char* to, const CheckerState& state, int32_t address, int32_t suffix) {
  to = put_usual_address_text(to, state, address);
  *to++ = '.';
  if (suffix >= 0 && suffix < 100) {
    if (suffix >= 10) *to++ = static_cast<char>('0' + suffix / 10);
    *to++ = static_cast<char>('0' + suffix % 10);
    return to;
  }
  return std::to_chars(to, to + 11, suffix).ptr;
}

// The address column of a bit variable (address_parts says how it is
// counted).
char* bit_address(const CheckerState& state, char* to) {
  const VariableValues& v = state.variable;
  const AddressParts p = address_parts(state, AddressKind::bit, v.offset, v.bit_index);
  // An address counted in words is rounded before the bit address's
  // section begins.
  int32_t a = 0;
  if (p.in_words) a = textrec::round_to_int32(p.address);
  textrec::set_section(section::kBitAddress);
  if (!p.in_words) a = textrec::round_to_int32(p.address);
  return p.suffix < 0 ? put_usual_address_text(to, state, a) : put_with_suffix(to, state, a, p.suffix);
}

// The address column of a 16-bit or 32-bit value.
char* value_address(const CheckerState& state, char* to) {
  const VariableValues& v = state.variable;
  return put_usual_address_text(
      to, state, textrec::round_to_int32(address_parts(state, AddressKind::value, v.offset, v.bit_index).address));
}

// The address column of a text variable.
char* text_address(const CheckerState& state, char* to) {
  textrec::set_section(section::kTextBase);
  const VariableValues& v = state.variable;
  textrec::set_section(section::kTextAddress);
  return put_usual_address_text(
      to, state, textrec::round_to_int32(address_parts(state, AddressKind::text, v.offset, v.bit_index).address));
}

// The type check and the address column.  Returns false when the length
// is over the type's limit.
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
    write_type_too_long(state);
    return false;
  }
  char* const column = v.address_column;
  char* end;
  switch (type->kind) {
    case Kind::bit: end = bit_address(state, column); break;
    case Kind::value:
      textrec::set_section(type->test_section + 1);
      end = value_address(state, column);
      break;
    default: end = text_address(state, column); break;
  }
  v.address_size = static_cast<int>(end - column);
  return true;
}

// Copies text to `to` and returns the end of the copy.  Most parts are a
// few bytes (the separators are one).
[[gnu::always_inline]] inline char* put(char* to, std::string_view text) {
  return textrec::copy_short(to, text.data(), text.size());
}

// The same for a part of the line with every comma replaced by
// `replacement`: the part is copied whole, then its commas, found through
// the line's comma marks, are overwritten.
char* put_replacing_commas(char* to, const CheckerState& state, std::string_view part, char replacement) {
  if (part.empty()) return to;
  std::memcpy(to, part.data(), part.size());
  const size_t from = static_cast<size_t>(part.data() - state.line_text.data());
  const size_t end = from + part.size();
  const std::vector<uint64_t>& words = state.variable.commas;
  for (size_t w = from / 64; w * 64 < end; ++w) {
    uint64_t bits = words[w];
    if (w == from / 64) bits &= ~uint64_t{0} << (from % 64);
    for (; bits != 0; bits &= bits - 1) {
      const size_t at = w * 64 + static_cast<size_t>(std::countr_zero(bits));
      if (at >= end) break;
      to[at - from] = replacement;
    }
  }
  return to + part.size();
}

// A row over the longest text is error 5 of the row text's section, as a
// join of its parts would raise; its plain words name the length, not a
// missing comma.
[[noreturn, gnu::noinline, gnu::cold]] void raise_row_too_long() {
  textrec::Fault fault = textrec::make_fault(5);
  fault.words = "the row of the variable line would be longer than 32767 bytes (illegal call)";
  throw fault;
}

// The row text of a line whose leading part ends at the listed comma of
// index p_index (8 or later), the first empty field of its name at the
// listed comma of index f: the same text as the general cut below gives,
// from the list.  Columns 1 to 3 stand in the line one after the other,
// so they are copied at once and their commas overwritten.  Returns false,
// having changed nothing, for a name that starts empty (whose cut faults).
[[gnu::always_inline]] inline bool build_listed_row(CheckerState& state, int p_index, int f) {
  VariableValues& v = state.variable;
  const std::string_view line = state.line_text;
  if (f < 2 || state.column_separator.size() != 1) return false;
  const char sep = state.column_separator[0];
  const int p = v.comma_at[p_index], a = v.comma_at[0], b = v.comma_at[1];
  const int first_empty = v.comma_at[f], prev = v.comma_at[7];
  const size_t leading_size = static_cast<size_t>(p - 1);
  const size_t trailing_from = static_cast<size_t>(prev + 1);  // the character after the eighth comma is left out
  const size_t trailing_size = trailing_from < leading_size ? leading_size - trailing_from : 0;
  const size_t head = static_cast<size_t>(first_empty - 1);
  const std::string_view prefix = state.current_frame.label_prefix;
  const std::string_view address = address_column(v);
  const size_t total = 3 + prefix.size() + address.size() + head + trailing_size;
  if (total > static_cast<size_t>(textrec::kMaxTextLength)) raise_row_too_long();
  char* const row = start_row_text(state, static_cast<int32_t>(v.bit_index), total);
  char* to = row;
  *to++ = sep;
  to = put(put(to, prefix), address);
  *to++ = sep;
  char* columns = to;
  v.name_at = static_cast<uint32_t>(columns - row) + static_cast<uint32_t>(b);
  v.name_size = static_cast<uint32_t>(first_empty - 1 - b);
  put(columns, std::string_view(line.data(), head));
  columns[a - 1] = sep;
  columns[b - 1] = sep;
  for (int i = 2; i < f; ++i) columns[v.comma_at[i] - 1] = '.';
  to += head;
  *to++ = sep;
  if (trailing_size != 0) {
    put(to, std::string_view(line.data() + trailing_from, trailing_size));
    for (int i = 8; i < p_index; ++i)
      if (static_cast<size_t>(v.comma_at[i]) > trailing_from) to[static_cast<size_t>(v.comma_at[i]) - 1 - trailing_from] = ';';
  }
  return true;
}

// The row text, from the leading part of the line (before the
// second comma after the first double quote, or before the ninth comma):
// Type, Tag, the Variable name joined with "." up to the first empty
// field, and the text after the eighth comma less its first character.
// Built in one pass into the state's reused texts; a row over 32767 bytes
// is error 5, as a join of its parts would raise.
void build_row_text(CheckerState& state) {
  const std::string_view line = state.line_text;
  const std::string_view sep = state.column_separator;
  textrec::set_section(section::kRowText);
  const VariableValues& v = state.variable;
  int q = v.first_quote;
  // The end of the leading part, p, is a comma of the line; when at least
  // eight commas stand before it, every comma the cuts below look for is
  // one of those eight, in turn, and the list gives them without a search.
  int p_index = -1;
  if (v.comma_count >= 0) {
    if (q != 0 && v.comma_after_quote >= 0) p_index = next_listed(v, v.comma_after_quote);
    else if (q == 0 && v.comma_count >= 9) p_index = 8;
  }
  int p = 0, a, b, prev, first_empty = 0;
  std::string_view leading;
  if (p_index >= 8) {
    int f = 7;  // where the name's first empty field starts, as an index of the list
#if defined(__SSE2__)
    // The six distances at once: the first comma i of 1 to 6 that the next
    // one follows directly.  (Lanes past them are left out.)
    const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v.comma_at + 1));
    const __m128i to = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v.comma_at + 2));
    const unsigned next_to = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_sub_epi16(to, from), _mm_set1_epi16(1)))) & 0xFFF;
    if (next_to != 0) f = 1 + std::countr_zero(next_to) / 2;
#else
    for (int i = 1; i < 7; ++i)
      if (v.comma_at[i + 1] - v.comma_at[i] == 1) {
        f = i;
        break;
      }
#endif
    if (build_listed_row(state, p_index, f)) return;
    need_comma_marks(state);
    p = v.comma_at[p_index];
    leading = textrec::slice_view(line, 1, p - 1);
    a = v.comma_at[0];
    b = v.comma_at[1];
    prev = b;
    for (int step = 0; step < 6; ++step) {
      const int next = v.comma_at[2 + step];
      if (next - prev == 1 && first_empty == 0) first_empty = prev;
      prev = next;
    }
  } else {
    need_comma_marks(state);
    if (q != 0) p = next_comma(state, line, next_comma(state, line, q));
    else
      for (int step = 0; step < 9; ++step) p = next_comma(state, line, p);
    leading = textrec::slice_view(line, 1, p - 1);
    a = next_comma(state, leading, 0);
    b = next_comma(state, leading, a);
    prev = b;
    for (int step = 0; step < 6; ++step) {
      int next = next_comma(state, leading, prev);
      if (next - prev == 1 && first_empty == 0) first_empty = prev;
      prev = next;
    }
  }
  const std::string_view column1 = between(leading, 0, a);
  const std::string_view column2 = between(leading, a, b);
  if (first_empty == 0) first_empty = prev;
  const std::string_view name_fields = between(leading, b, first_empty);
  const std::string_view trailing_fields = textrec::slice_view(leading, prev + 2);
  // Commas become "." in the name and ";" in the trailing fields; both
  // keep their length, so the sizes are known before building, and these
  // replacements can never go over the length limit (the line is at most
  // 32767 bytes): only the whole row can.
  const std::string_view prefix = state.current_frame.label_prefix;
  const std::string_view address = address_column(state.variable);
  const size_t total = 5 * sep.size() + prefix.size() + address.size() + column1.size() + column2.size() +
                       name_fields.size() + trailing_fields.size();
  if (total > static_cast<size_t>(textrec::kMaxTextLength)) raise_row_too_long();
  char* const row = start_row_text(state, static_cast<int32_t>(state.variable.bit_index), total);
  char* to = put(put(put(row, sep), prefix), address);
  to = put(put(put(put(put(to, sep), column1), sep), column2), sep);
  state.variable.name_at = static_cast<uint32_t>(to - row);
  state.variable.name_size = static_cast<uint32_t>(name_fields.size());
  to = put(put_replacing_commas(to, state, name_fields, '.'), sep);
  put_replacing_commas(to, state, trailing_fields, ';');
}

}  // namespace

void process_variable_line(CheckerState& state) {
  find_commas(state);
  look_for_quoted_comma(state);
  int c1_index = -1;
  int c1 = find_frame_part(state, c1_index);
  if (c1 == 0) return;
  if (!cut_position(state, c1, c1_index)) return;
  if (!form_address_column(state)) return;
  build_row_text(state);
  place_variable(state, static_cast<int32_t>(state.variable.bit_index), state.variable.bit_length);
}

}  // namespace frame
