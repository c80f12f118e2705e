// Text primitives: positions are 1-based, 0 means not found.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textrec/fast_paths.h"
#include "textrec/text_input.h"

namespace textrec {

namespace {

#if defined(__SSE2__)
__m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Bit i stands for byte p[i] of 16.
uint32_t bytes_equal(const char* p, __m128i c) {
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(load16(p), c)));
}

// The one bits of each byte value.
constexpr auto kBitsOfByte = [] {
  std::array<uint8_t, 256> bits{};
  for (size_t b = 1; b < 256; ++b) bits[b] = static_cast<uint8_t>(bits[b / 2] + (b & 1));
  return bits;
}();

int bits_of_16(uint32_t mask) { return kBitsOfByte[mask & 0xFF] + kBitsOfByte[mask >> 8]; }
#endif

// Whether the bytes at p are those of text (short texts: no call).
bool same_bytes(const char* p, std::string_view text) {
  if (text.size() > 8) return std::memcmp(p, text.data(), text.size()) == 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (p[i] != text[i]) return false;
  return true;
}

// The first place at or after `from` where search stands (search at
// least two bytes, from + its size within s), or npos.  Sixteen places are
// tried at once on their first two bytes; only those that match there are
// compared in full, in order.
size_t find_two_or_more(std::string_view s, size_t from, std::string_view search) {
  const char* d = s.data();
  const size_t last = s.size() - search.size();  // the last place it could start
  const std::string_view rest = search.substr(2);
  size_t i = from;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(search[0]), second = _mm_set1_epi8(search[1]);
  for (; fast_path(kByteBlocks) && i + 16 <= last + 1; i += 16) {
    uint32_t places = bytes_equal(d + i, first) & bytes_equal(d + i + 1, second);
    for (; places != 0; places &= places - 1) {
      const size_t at = i + static_cast<size_t>(std::countr_zero(places));
      if (same_bytes(d + at + 2, rest)) return at;
    }
  }
#endif
  for (; i <= last; ++i)
    if (d[i] == search[0] && d[i + 1] == search[1] && same_bytes(d + i + 2, rest)) return i;
  return std::string_view::npos;
}

// Counts the separators from index `from` on, up to `wanted` of them;
// when the count reaches `wanted`, `at` is the index of the last one.
int count_separators(std::string_view s, size_t from, char separator, int wanted, size_t& at) {
  const char* d = s.data();
  const size_t size = s.size();
  int found = 0;
  size_t i = from;
#if defined(__SSE2__)
  const __m128i sep = _mm_set1_epi8(separator);
  for (; fast_path(kByteBlocks) && i + 16 <= size; i += 16) {
    uint32_t hits = bytes_equal(d + i, sep);
    const int count = bits_of_16(hits);
    if (found + count < wanted) {
      found += count;
      continue;
    }
    for (;; hits &= hits - 1) {
      if (++found == wanted) {
        at = i + static_cast<size_t>(std::countr_zero(hits));
        return found;
      }
    }
  }
#endif
  for (; i < size; ++i) {
    if (d[i] == separator && ++found == wanted) {
      at = i;
      return found;
    }
  }
  return found;
}

}  // namespace

int find_text(int start, std::string_view s, std::string_view search) {
  if (start < 1) raise_fault(5);
  if (s.empty()) return 0;
  const size_t from = static_cast<size_t>(start) - 1;
  if (search.empty()) return from < s.size() ? start : 0;
  if (from + search.size() > s.size()) return 0;
  if (search.size() == 1) {
    const void* hit = std::memchr(s.data() + from, search[0], s.size() - from);
    return hit ? static_cast<int>(static_cast<const char*>(hit) - s.data()) + 1 : 0;
  }
  const size_t pos = find_two_or_more(s, from, search);
  return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

int nth_separator(std::string_view s, char separator, int after, int n) {
  if (after < 0) raise_fault(5);
  size_t p = static_cast<size_t>(after);  // the 0-based index the next step searches from
  while (n > 0) {
    size_t at = 0;
    const int found = count_separators(s, p, separator, n, at);
    if (found == n) return static_cast<int>(at) + 1;
    // Each separator found was a step; the next step finds none, so the
    // chain starts again from the beginning.
    if (found == 0 && p == 0) return 0;  // none in the whole text: every step misses
    n -= found + 1;
    p = 0;
  }
  return static_cast<int>(p);
}

Text slice(std::string_view s, int start, int count) { return Text(slice_view(s, start, count)); }
Text slice(std::string_view s, int start) { return Text(slice_view(s, start)); }
Text left_part(std::string_view s, int count) { return Text(left_part_view(s, count)); }

bool same_but_for_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper_case_of(a[i]) != upper_case_of(b[i])) return false;
  return true;
}

Text upper_case(std::string_view s) {
  Text out(s);
  upper_case_in_place(out);
  return out;
}

namespace {

void upper_case_bytes(const char* from, char* to, size_t size) {
  size_t i = 0;
#if defined(__SSE2__)
  if (fast_path(kByteBlocks) && size >= 16) {
    // Sixteen bytes at once: 'a' to 'z' are the bytes that, less 'a' + 80h,
    // fall below -128 + 26 as signed bytes.
    const __m128i shift = _mm_set1_epi8(static_cast<char>('a' + 0x80));
    const __m128i below = _mm_set1_epi8(static_cast<char>(-128 + 26));
    const __m128i bit20 = _mm_set1_epi8(0x20);
    const auto block = [&](size_t at) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
      const __m128i lower = _mm_cmplt_epi8(_mm_sub_epi8(v, shift), below);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), _mm_xor_si128(v, _mm_and_si128(lower, bit20)));
    };
    for (; i + 16 <= size; i += 16) block(i);
    // The last bytes: the sixteen that end the text once more (upper-casing
    // an upper-cased byte leaves it as it is, so the overlap does no harm).
    if (i < size) block(size - 16);
    return;
  }
#endif
  if (fast_path(kWordBlocks)) {
    for (; i + 8 <= size; i += 8) {
      const uint64_t w = upper_case_word(word_at(from + i));
      std::memcpy(to + i, &w, 8);
    }
  }
  for (; i < size; ++i) to[i] = upper_case_of(from[i]);
}

}  // namespace

void upper_case_in_place(Text& s) { upper_case_bytes(s.data(), s.data(), s.size()); }

void upper_case_into(std::string_view s, Text& out) {
  out.resize(s.size());
  upper_case_bytes(s.data(), out.data(), s.size());
}

Text join(std::initializer_list<std::string_view> parts) {
  Text out;
  join_into(parts, out);
  return out;
}

void join_into(std::initializer_list<std::string_view> parts, Text& out) {
  size_t total = 0;
  for (std::string_view p : parts) total += p.size();
  if (total > static_cast<size_t>(kMaxTextLength)) raise_fault(5);
  out.clear();
  out.reserve(total);
  for (std::string_view p : parts) out.append(p);
}

}  // namespace textrec
