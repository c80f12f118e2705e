// Number syntax shared by leading_number and numeric items, and the
// rounding conversions to 16-bit and 32-bit integers.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "textrec/numbers_internal.h"
#include "textrec/text_input.h"

namespace textrec {

namespace {

// Error 6 for a number beyond the largest 64-bit real, in words of its own:
// the error number's usual words are those of a number too large for its
// field.
[[noreturn]] void raise_beyond_largest_real() {
  raise_fault_in_words(6, "a number is beyond the largest real number, about 1.8E+308 (overflow)");
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Bytes that a decimal number skips wherever they stand.
bool is_ignorable(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int digit_value(char c, int base) {
  int v;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  else return -1;
  return v < base ? v : -1;
}

// A "%" or "&" suffix demands an integer of 16 or 32 bits.
void check_suffix(std::string_view s, size_t i, double value) {
  if (i >= s.size()) return;
  const char c = s[i];
  if (c == '%' && !(value == std::floor(value) && value >= -32768.0 && value <= 32767.0)) raise_fault(13);
  if (c == '&' && !(value == std::floor(value) && value >= -2147483648.0 && value <= 2147483647.0))
    raise_fault(13);
}

// The largest real begins with these 18 digits at this power of ten, and
// its further digits are not all zero: an 18-digit value at this power
// exceeds it exactly when its digits are greater.
constexpr uint64_t kLargestRealDigits = 179769313486231570ull;
constexpr long kLargestRealPower = 291;

// &H and &O numbers: a value that fits 16 bits is a signed 16-bit value;
// a larger one keeps its own value.  The first 60 or more significant bits
// are kept, and whether any later bit is set, which rounds the value to a
// real correctly; beyond the largest real it is error 6.
double parse_radix(std::string_view s, size_t i) {
  int base = 8;
  if (i < s.size() && (s[i] == 'H' || s[i] == 'h')) { base = 16; ++i; }
  else if (i < s.size() && (s[i] == 'O' || s[i] == 'o')) ++i;
  const int bits = base == 16 ? 4 : 3;
  uint64_t v = 0;
  int shift = 0;        // bits of the value below those kept in v
  bool later_bit = false;
  for (; i < s.size(); ++i) {
    const int d = digit_value(s[i], base);
    if (d < 0) break;
    if (v >> 60 == 0) {
      v = v << bits | static_cast<uint64_t>(d);
    } else {
      later_bit = later_bit || d != 0;
      if (shift < 4096) shift += bits;
    }
  }
  double value;
  if (shift == 0 && v <= 0xFFFF) {
    value = static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(v)));
  } else {
    // v holds 61 bits or more, so its lowest bit lies below the rounding
    // position and can stand for the bits dropped.
    value = std::ldexp(static_cast<double>(later_bit ? v | 1 : v), shift);
    if (std::isinf(value)) raise_beyond_largest_real();
    if (value == DBL_MAX) {
      // Exactly: the largest real is 53 one bits followed by 971 zero bits.
      const uint64_t largest = ((uint64_t{1} << 53) - 1) << (971 - shift);
      if (v > largest || (v == largest && later_bit)) raise_beyond_largest_real();
    }
  }
  check_suffix(s, i, value);
  return value;
}

size_t skip_ignorable(std::string_view s, size_t i) {
  while (i < s.size() && is_ignorable(s[i])) ++i;
  return i;
}

// Blanks, tabs, line feeds and carriage returns are ignored anywhere in a
// decimal number, before its sign too.
double parse_decimal(std::string_view s, size_t i) {
  i = skip_ignorable(s, i);
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) { negative = s[i] == '-'; ++i; }
  uint64_t digits = 0;      // the first 18 significant digits
  int significant = 0;
  long scale = 0;           // power of ten to apply to `digits`
  bool seen_point = false;
  for (;;) {
    i = skip_ignorable(s, i);
    if (i >= s.size()) break;
    const char c = s[i];
    if (is_digit(c)) {
      if (significant == 0 && c == '0') {
        if (seen_point) --scale;
      } else if (significant < 18) {
        digits = digits * 10 + static_cast<uint64_t>(c - '0');
        ++significant;
        if (seen_point) --scale;
      } else if (!seen_point) {
        ++scale;
      }
      ++i;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
      ++i;
    } else {
      break;
    }
  }
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    ++i;
    i = skip_ignorable(s, i);
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) { exp_negative = s[i] == '-'; ++i; }
    long exponent = 0;
    for (;;) {
      i = skip_ignorable(s, i);
      if (i >= s.size() || !is_digit(s[i])) break;
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    scale += exp_negative ? -exponent : exponent;
  }
  double value = 0;
  if (significant > 0) {
    if (scale == 0 && significant <= 15) {
      value = static_cast<double>(digits);  // exact
    } else {
      const std::string text = std::to_string(digits) + "e" + std::to_string(scale);
      value = std::strtod(text.c_str(), nullptr);
      if (std::isinf(value)) raise_beyond_largest_real();
      if (value == DBL_MAX) {
        // Rounded down to the largest real, it may still exceed it.
        uint64_t d = digits;
        long power = scale;
        while (d < 100000000000000000ull) { d *= 10; --power; }  // to 18 digits
        if (power > kLargestRealPower || (power == kLargestRealPower && d > kLargestRealDigits))
          raise_beyond_largest_real();
      }
    }
  }
  if (negative) value = -value;
  check_suffix(s, skip_ignorable(s, i), value);
  return value;
}

}  // namespace

double parse_number(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n')) ++i;
  if (i < s.size() && s[i] == '&') return parse_radix(s, i + 1);
  return parse_decimal(s, i);
}

double leading_number(std::string_view s) { return parse_number(s); }

int16_t round_to_int16(double x) {
  const double r = std::nearbyint(x);
  if (!(r >= -32768.0 && r <= 32767.0)) raise_fault(6);
  return static_cast<int16_t>(r);
}

bool nearest_int32(double x, int32_t& value) {
  const double r = std::nearbyint(x);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return false;
  value = static_cast<int32_t>(r);
  return true;
}

int32_t round_to_int32(double x) {
  int32_t value = 0;
  if (!nearest_int32(x, value)) raise_fault(6);
  return value;
}

}  // namespace textrec
