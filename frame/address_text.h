// A variable's address: what it is worked out from, by the kind of the
// variable and the addressing of its equipment and frame, and its text in
// the current equipment's notation: upper-case hexadecimal ("HEX",
// "APRIL", or "FREE" on network 211), decimal padded with "0" to four
// characters for "984" equipment, or plain decimal.  Faults of the texts
// here carry the address text's own error line numbers; the caller's is
// put back.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/checker_state.h"
#include "textrec/fast_paths.h"

namespace frame {

// What the address column of a variable is made of, before rounding: the
// address as a real and the bit number written after a "." (-1 for none).
// A bit variable of plain equipment with word-bit addressing (or a frame
// of a type code) counts words and numbers their bits 0 to 15, other plain
// equipment counts single bits; S5 counts data words with bits 0 to 15,
// S7 bytes with bits 0 to 7.  A 16-bit or 32-bit value counts words of two
// bytes on plain equipment (from 1 for "MOD" and "984"), data words on S5,
// bytes on S7.  A text is addressed by byte on every equipment.
enum class AddressKind : int8_t { bit, value, text };
struct AddressParts {
  double address = 0;
  int32_t suffix = -1;
  bool in_words = false;           // a bit counted in words of plain equipment
};
inline AddressParts address_parts(const CheckerState& state, AddressKind kind, int32_t offset, int64_t bit_index) {
  const EquipmentSettings& eq = state.current_equipment;
  const FrameSettings& fr = state.current_frame;
  AddressParts p;
  if (kind == AddressKind::text) {
    p.address = offset + fr.start;
    return p;
  }
  if (kind == AddressKind::value) {
    p.address = eq.address_family == 0   ? offset / 2 + eq.address_offset + fr.start
                : eq.address_family == 1 ? offset / 2 + fr.start
                                         : offset + fr.start;
    return p;
  }
  const int32_t bit = static_cast<int32_t>(bit_index);
  if (eq.address_family == 0 && (fr.word_bit || fr.type_code != 0)) {
    p.address = offset / 2 + eq.address_offset + fr.start;
    p.suffix = bit % 16;
    p.in_words = true;
    return p;
  }
  switch (eq.address_family) {
    case 0: p.address = bit + fr.start + eq.address_offset; break;
    case 1:
      p.address = offset / 2 + fr.start;
      p.suffix = bit % 16;
      break;
    default:
      p.address = offset + fr.start;
      p.suffix = bit % 8;
      break;
  }
  return p;
}

Text address_text(const CheckerState& state, int32_t address);
// The same after what `out` holds.
void append_address_text(Text& out, const CheckerState& state, int32_t address);
// The same written at `to` (room for kMaxAddressText bytes, checker_state.h); returns the
// end of the text.  Never raises, and sets no section.  (Inline: every
// placed variable's address column is written here.)
inline char* put_address_text(char* to, const CheckerState& state, int32_t address);
// The two digits of each number 0 to 99.
inline constexpr char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// A short address, 0 to 99999 in decimal (padded to four for "984"),
// two digits at a time.  (Also the page's writer of small numbers.)
[[gnu::always_inline]] inline char* put_short_decimal(char* to, int32_t address, bool zero_pad) {
  const auto pair = [](char* at, uint32_t v) __attribute__((always_inline)) {
    std::memcpy(at, kDigitPairs + 2 * v, 2);
  };
  uint32_t n = static_cast<uint32_t>(address);
  if (n < 100 && !zero_pad) {
    if (n < 10) {
      *to = static_cast<char>('0' + n);
      return to + 1;
    }
    pair(to, n);
    return to + 2;
  }
  if (n >= 10000) {
    *to++ = static_cast<char>('0' + n / 10000);
    n %= 10000;
  } else if (n < 1000 && !zero_pad) {
    to[0] = static_cast<char>('0' + n / 100);
    pair(to + 1, n % 100);
    return to + 3;
  }
  pair(to, n / 100);
  pair(to + 2, n % 100);
  return to + 4;
}
// An address from 0 to FFFFh in upper-case hexadecimal without leading
// zeros: its four digits two at a time, less the leading ones.  Writes four
// bytes whatever its size (the room of an address text takes them).
[[gnu::always_inline]] inline char* put_short_hex(char* to, uint32_t address) {
  static constexpr auto kHexPairs = [] {
    struct Pairs {
      char digits[512] = {};
    } pairs;
    for (int v = 0; v < 256; ++v) {
      pairs.digits[2 * v] = "0123456789ABCDEF"[v >> 4];
      pairs.digits[2 * v + 1] = "0123456789ABCDEF"[v & 15];
    }
    return pairs;
  }();
  char digits[8] = {};
  std::memcpy(digits, kHexPairs.digits + 2 * (address >> 8), 2);
  std::memcpy(digits + 2, kHexPairs.digits + 2 * (address & 0xFF), 2);
  const int size = 1 + (address >= 0x10) + (address >= 0x100) + (address >= 0x1000);
  std::memcpy(to, digits + 4 - size, 4);
  return to + size;
}

// (The general ways are those of hex_text and of the decimal number text.)
inline char* put_address_text(char* to, const CheckerState& state, int32_t address) {
  const bool short_writers = textrec::fast_path(textrec::kShortNumbers);
  if (state.current_equipment.hex_addresses) {
    // Upper-case hexadecimal of the unsigned 32-bit pattern, as hex_text.
    uint32_t v = static_cast<uint32_t>(address);
    if (short_writers && v < 0x10000) return put_short_hex(to, v);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char reversed[8];
    int n = 0;
    do {
      reversed[n++] = kDigits[v & 15];
      v >>= 4;
    } while (v != 0);
    while (n > 0) *to++ = reversed[--n];
    return to;
  }
  const bool zero_pad = state.current_equipment.zero_pad;
  if (short_writers && address >= 0 && address < 100000) return put_short_decimal(to, address, zero_pad);
  char digits[kMaxAddressText];
  const size_t size = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, address).ptr - digits);
  if (zero_pad && size < 4) to = std::fill_n(to, 4 - size, '0');
  return std::copy_n(digits, size, to);
}

}  // namespace frame
