// number_text, trimmed_number_text and hex_text.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "textrec/fast_paths.h"
#include "textrec/text_output.h"

namespace textrec {

namespace {

// The number text of an integer; without `sign_position`, the blank of a
// value that is not negative is left out.
Text integer_text(int64_t value, bool sign_position = true) {
  char text[kLongestNumberText];
  const char* const end = put_number_text(text, value);
  const char* const start = sign_position || value < 0 ? text : text + 1;
  return Text(start, static_cast<size_t>(end - start));
}

// The first 17 significant decimal digits of the exact value of a finite,
// non-zero, positive double, truncated (not rounded), and the power of ten
// of the first digit.
void exact_leading_digits(double x, char digits[17], int& exponent) {
  // 40 digits are rounded by printf; the 17 truncated ones are right unless
  // a carry may have run into them, which shows as zeros after them.
  char buf[900];
  std::snprintf(buf, sizeof buf, "%.39e", x);
  bool doubtful = true;
  for (int i = 18; i <= 40; ++i)
    if (buf[i] != '0') doubtful = false;
  if (doubtful) std::snprintf(buf, sizeof buf, "%.800e", x);  // exact in full
  digits[0] = buf[0];
  std::memcpy(digits + 1, buf + 2, 16);
  exponent = std::atoi(std::strchr(buf, 'e') + 1);
}

Text real_text(double value) {
  if (value == 0) return " 0";
  if (!std::isfinite(value)) return std::isnan(value) ? " NaN" : (value < 0 ? "-Inf" : " Inf");
  const char sign = value < 0 ? '-' : ' ';
  char raw[17];
  int first_exp;
  exact_leading_digits(std::fabs(value), raw, first_exp);
  // Keep 16 digits, rounding up when the 17th is 5 or more.
  Text digits(raw, 16);
  if (raw[16] >= '5') {
    int i = 15;
    while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
    if (i < 0) {
      digits.assign(1, '1');
      ++first_exp;
    } else {
      ++digits[static_cast<size_t>(i)];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int k = static_cast<int>(digits.size());
  const int e = first_exp - (k - 1);  // power of ten of the last digit
  Text out(1, sign);
  if (e >= -16 && e <= 16 && k + e <= 16) {
    if (k + e <= 0) {
      out += '.';
      out.append(static_cast<size_t>(-(k + e)), '0');
      out += digits;
    } else if (e >= 0) {
      out += digits;
      out.append(static_cast<size_t>(e), '0');
    } else {
      out += digits.substr(0, static_cast<size_t>(k + e));
      out += '.';
      out += digits.substr(static_cast<size_t>(k + e));
    }
    return out;
  }
  out += digits[0];
  if (k > 1) {
    out += '.';
    out += digits.substr(1);
  }
  char exp[16];
  std::snprintf(exp, sizeof exp, "D%c%02d", first_exp < 0 ? '-' : '+', std::abs(first_exp));
  return out + exp;
}

Text trim_leading_blanks(Text text) {
  const size_t first = text.find_first_not_of(' ');
  return first == Text::npos ? Text() : text.substr(first);
}

}  // namespace

Text number_text(int16_t value) { return integer_text(value); }
Text number_text(int32_t value) { return integer_text(value); }
Text number_text(int64_t value) { return integer_text(value); }

// The sign position, blank or "-", then the digits of the magnitude.
char* put_number_text(char* to, int64_t value) {
  *to++ = value < 0 ? '-' : ' ';
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return std::to_chars(to, to + kLongestNumberText - 1, magnitude).ptr;
}

Text number_text(double value) {
  // Whole numbers below 2^53 need no decimal expansion.
  if (fast_path(kDigitFields) && std::fabs(value) < 9007199254740992.0 && value == std::trunc(value) && std::fabs(value) < 1e16)
    return value == 0 ? Text(" 0") : integer_text(static_cast<int64_t>(value));
  return real_text(value);
}
Text trimmed_number_text(int16_t value) { return integer_text(value, false); }
Text trimmed_number_text(int32_t value) { return integer_text(value, false); }
Text trimmed_number_text(double value) { return trim_leading_blanks(number_text(value)); }

Text hex_text(int32_t value) {
  // Built backwards, four bits a digit.
  char buf[8];
  char* const end = buf + sizeof buf;
  char* p = end;
  uint32_t bits = static_cast<uint32_t>(value);
  do {
    *--p = "0123456789ABCDEF"[bits & 15];
    bits >>= 4;
  } while (bits != 0);
  return Text(p, static_cast<size_t>(end - p));
}

}  // namespace textrec
