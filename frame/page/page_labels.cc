#include "frame/page/page_labels.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frame/address_text.h"
#include "textrec/fast_paths.h"

namespace frame {

namespace {

// Length of the well-formed UTF-8 sequence at s[i], 0 when there is none.
size_t utf8_length(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) n = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) n = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) n = 4;
  if (n == 0 || i + n > s.size()) return 0;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < n; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return n;
}

void append_hex_reference(std::string& out, unsigned value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  out += "&#x";
  out += digits;
  out += ';';
}

// Text for the page, usable in content and in quoted attributes, added to out.
struct PlainBytes {
  bool plain[256] = {};
  PlainBytes() {
    for (int c = 0x20; c < 0x7F; ++c) plain[c] = c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
  }
};
const PlainBytes kPlain;

bool plain_byte(unsigned char c) { return kPlain.plain[c]; }

}  // namespace

// Whether s needs no escaping: printable ASCII other than markup.
bool is_plain(std::string_view s) {
  bool plain = true;
  for (const char c : s) plain &= plain_byte(static_cast<unsigned char>(c));
  return plain;
}

// Whether the n bytes at s need no escaping, as is_plain.  Reads up to 15
// bytes past them, which the caller's text has room for; they do not count.
bool plain_bytes(const char* s, size_t n) {
#if defined(__SSE2__)
  // The bytes of a block that are not plain, as bytes of all ones: outside
  // 20h to 7Eh (which adding 60h moves to -128 to -34, as signed bytes),
  // or markup (& and ' are 26h and 27h: 27h with the low bit set).
  const auto not_plain = [s](size_t i) __attribute__((always_inline)) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i other = _mm_cmpgt_epi8(_mm_add_epi8(v, _mm_set1_epi8(0x60)), _mm_set1_epi8(-34));
    const __m128i amp_or_apostrophe = _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(1)), _mm_set1_epi8('\''));
    const __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
    const __m128i angle = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')), _mm_cmpeq_epi8(v, _mm_set1_epi8('>')));
    return _mm_or_si128(_mm_or_si128(other, amp_or_apostrophe), _mm_or_si128(quote, angle));
  };
  if (!textrec::fast_path(textrec::kByteBlocks)) return is_plain(std::string_view(s, n));
  // Whole blocks, looked at together; then the last part block.
  __m128i found = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 16 <= n; i += 16) found = _mm_or_si128(found, not_plain(i));
  unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(found));
  if (i != n) bits |= static_cast<unsigned>(_mm_movemask_epi8(not_plain(i))) & ((1u << (n - i)) - 1);
  return bits == 0;
#else
  return is_plain(std::string_view(s, n));
#endif
}

namespace {

// Whether s needs no escaping, read without going past its end: the
// last block of sixteen overlaps the one before.
bool plain_text(std::string_view s) {
  if (s.size() < 16) return is_plain(s);
  return plain_bytes(s.data(), s.size() - s.size() % 16) && plain_bytes(s.data() + s.size() - 16, 16);
}

// Code points of a text as the page shows it (near enough for a width).
size_t shown_length(std::string_view s) {
  size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

void append_html(std::string& out, std::string_view s) {
  if (plain_text(s)) {   // the usual text
    out += s;
    return;
  }
  for (size_t i = 0; i < s.size(); ++i) {
    // Runs of plain bytes go over at once.
    size_t plain = i;
    while (plain < s.size() && plain_byte(static_cast<unsigned char>(s[plain]))) ++plain;
    if (plain != i) {
      out.append(s.data() + i, plain - i);
      i = plain;
      if (i == s.size()) break;
    }
    const unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      case '\'': out += "&#39;"; continue;
      case '\t': out += '\t'; continue;
      default: break;
    }
    if (c < 0x20) {
      append_hex_reference(out, 0x2400u + c);   // the control's picture
    } else if (c == 0x7F) {
      append_hex_reference(out, 0x2421u);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (size_t n = utf8_length(s, i); n != 0) {
      out.append(s.substr(i, n));
      i += n - 1;
    } else {
      append_hex_reference(out, c);   // a byte of another code page: its Latin-1 character
    }
  }
}

// append_html for a label's text; returns shown_length(s).
size_t append_label_text(std::string& out, std::string_view s) {
  if (is_plain(s)) {
    out += s;
    return s.size();
  }
  append_html(out, s);
  return shown_length(s);
}

std::string html_text(std::string_view s) {
  std::string out;
  append_html(out, s);
  return out;
}

namespace {

// The kind of variable whose address labels a row: a bit in bit frames,
// a text (by byte) in byte frames, a 16-bit value otherwise.
AddressKind row_kind(const CheckerState& state) {
  const int16_t unit = state.current_frame.unit_size;
  return unit == 1 ? AddressKind::bit : unit == 8 ? AddressKind::text : AddressKind::value;
}

// The address of a variable of that kind starting at `bit`, from the
// frame's reals.
AddressParts parts_at(const CheckerState& state, AddressKind kind, int64_t bit) {
  return address_parts(state, kind, static_cast<int32_t>(bit / 8), bit);
}

// The address of the row starting at first_bit, and whether ".0" follows it.
double row_address(const CheckerState& state, int64_t first_bit, bool& suffix) {
  const AddressParts p = parts_at(state, row_kind(state), first_bit);
  suffix = p.suffix >= 0;
  return p.address;
}

bool whole_and_small(double x) { return x == std::floor(x) && std::fabs(x) <= 1e12; }

}  // namespace

RowLabels row_labels(const CheckerState& state, bool in_frame, int32_t width, int32_t rows) {
  RowLabels r;
  r.state = &state;
  r.loose = !in_frame;
  if (r.loose) return r;
  // Sums of whole numbers below 2^53 are exact in a real, so the reals
  // give base + step * r for every row.
  r.linear = whole_and_small(state.current_frame.start) && whole_and_small(state.current_equipment.address_offset);
  if (r.linear) {
    bool suffix = false;
    const double first = row_address(state, 0, suffix);
    const double second = row_address(state, width, suffix);
    r.base = static_cast<int64_t>(first);
    r.step = static_cast<int64_t>(second) - r.base;
    r.suffix = suffix;
    const int64_t last = r.base + r.step * std::max(rows - 1, 0);
    r.hex = state.current_equipment.hex_addresses;
    r.small = std::min(r.base, last) >= 0 && std::max(r.base, last) < (r.hex ? 0x10000 : 100000);
    r.pad4 = state.current_equipment.zero_pad;
  }
  return r;
}

// The label of the row starting at first_bit, when it is not small.
[[gnu::noinline]] char* copy_row_label_otherwise(char* to, const RowLabels& r, int32_t row, int32_t first_bit) {
  int32_t a = 0;
  bool suffix = r.suffix;
  if (r.linear) {
    const int64_t address = r.base + r.step * row;
    if (address < INT32_MIN || address > INT32_MAX) {
      *to++ = '?';
      return to;
    }
    a = static_cast<int32_t>(address);
  } else if (!textrec::nearest_int32(row_address(*r.state, first_bit, suffix), a)) {
    *to++ = '?';
    return to;
  }
  // The equipment's name may hold anything, the address text only digits,
  // letters and a sign.
  to = put_address_text(to, *r.state, a);
  if (suffix) {
    to[0] = '.';
    to[1] = '0';
    to += 2;
  }
  return to;
}

char* copy_address_at(char* to, const CheckerState& state, AddressKind kind, int64_t bit) {
  const AddressParts p = parts_at(state, kind, bit);
  int32_t a = 0;
  if (!textrec::nearest_int32(p.address, a)) {
    *to++ = '?';
    return to;
  }
  to = put_address_text(to, state, a);
  if (p.suffix < 0) return to;
  *to++ = '.';
  return copy_count(to, p.suffix);
}

char* copy_last_address(char* to, const CheckerState& state, int64_t end_bit) {
  const AddressKind kind = row_kind(state);
  const int64_t unit = kind == AddressKind::bit ? 1 : kind == AddressKind::text ? 8 : 16;
  return copy_address_at(to, state, kind, end_bit - unit);
}

namespace {

// The label's name as the page shows it: its characters (an entity of an
// escaped label is one, as are the bytes of one UTF-8 character).
int32_t name_characters(const PieceLabel& label) {
  if (label.escaped_at < 0) return label.name_size;
  int32_t n = 0;
  for (int32_t i = 0; i < label.name_size; ++i) {
    const unsigned char c = static_cast<unsigned char>(label.text[i]);
    if ((c & 0xC0) == 0x80) continue;
    ++n;
    if (c == '&')
      while (i + 1 < label.name_size && label.text[i] != ';') ++i;
  }
  return n;
}

// Where the last `keep` characters of the label's name begin.
int32_t name_end_from(const PieceLabel& label, int64_t keep) {
  int32_t at = label.name_size;
  for (; at > 0 && keep > 0; --keep) {
    --at;
    if (label.escaped_at < 0) continue;
    // Back to the start of a UTF-8 character, or of an entity: going back
    // from the end, its ";" comes first (every "&" of an escaped text
    // begins an entity).
    while (at > 0 && (static_cast<unsigned char>(label.text[at]) & 0xC0) == 0x80) --at;
    if (label.text[at] == ';') {
      int32_t amp = at;
      while (amp > 0 && label.text[amp] != '&' && at - amp < 12) --amp;
      if (label.text[amp] == '&') at = amp;
    }
  }
  return at;
}

}  // namespace

char* copy_shown_label(char* to, int32_t column_px, const PieceLabel& label, int32_t columns) {
  const int64_t room_left = label_room(column_px, columns);
  const size_t name = static_cast<size_t>(label.name_size);
  if (label.characters <= room_left) {
    to = copy_blocks(to, label.text, name);
    std::memcpy(to, "<s>", 3);
    to = copy_blocks(to + 3, label.text + name, static_cast<size_t>(label.size) - name);
    std::memcpy(to, "</s>", 4);
    return to + 4;
  }
  if (name_characters(label) <= room_left) return copy_blocks(to, label.text, name);
  // (Room for one character: the last one; the ellipsis would hide it.)
  const int32_t from = name_end_from(label, std::max<int64_t>(room_left - 1, 1));
  if (room_left >= 2) to = copy(to, "\u2026");
  return copy_blocks(to, label.text + from, name - static_cast<size_t>(from));
}

namespace {

// The label of a run as the page shows it, escaped from its texts into
// `escaped` (its place there in escaped_at).
void escape_label(std::string_view raw, const PictureRun& run, PieceLabel& label, PageText& escaped,
                  std::string& text) {
  const std::string_view name = raw.substr(0, static_cast<size_t>(run.name_size));
  const std::string_view prefix = raw.substr(name.size() + 1, static_cast<size_t>(run.prefix_size));
  const std::string_view address = raw.substr(name.size() + 1 + prefix.size());
  text.clear();
  size_t characters = append_label_text(text, name);
  label.name_size = static_cast<int32_t>(text.size());
  text += ' ';
  if (is_plain(prefix)) {
    // Nothing of the address can join a character begun in the prefix.
    text += prefix;
    characters += 1 + prefix.size() + append_label_text(text, address);
  } else {
    const std::string whole_address = std::string(prefix) + std::string(address);
    characters += 1 + append_label_text(text, whole_address);
  }
  label.escaped_at = static_cast<int32_t>(escaped.size);
  label.size = static_cast<int32_t>(text.size());
  label.characters = static_cast<int32_t>(characters);
  done(escaped, copy(room(escaped, text.size()), text));
}

}  // namespace

void shown_labels(const FramePicture& picture, std::vector<PieceLabel>& labels, PageText& escaped,
                  std::string& scratch) {
  const char* const bytes = picture.label_bytes.data();
  labels.resize(picture.runs.size());
  escaped.size = 0;
  const bool all_plain = plain_bytes(bytes, picture.label_used);
  for (size_t i = 0; i < picture.runs.size(); ++i) {
    const PictureRun& run = picture.runs[i];
    PieceLabel& label = labels[i];
    label.text = bytes + run.label_at;
    label.size = run.label_size;
    label.name_size = run.name_size;
    label.characters = run.label_size;
    label.escaped_at = -1;
    if (all_plain) continue;
    const std::string_view raw(label.text, static_cast<size_t>(run.label_size));
    if (!plain_bytes(raw.data(), raw.size())) escape_label(raw, run, label, escaped, scratch);
  }
  // The escaped ones, once the store has stopped growing.
  if (escaped.size == 0) return;
  for (PieceLabel& label : labels)
    if (label.escaped_at >= 0) label.text = escaped.bytes.data() + label.escaped_at;
}

}  // namespace frame
