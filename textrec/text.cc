// Text primitives: positions are 1-based, 0 means not found.
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textrec/text_input.h"

namespace textrec {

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
  size_t pos = s.find(search, from);
  return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

Text slice(std::string_view s, int start, int count) { return Text(slice_view(s, start, count)); }
Text slice(std::string_view s, int start) { return Text(slice_view(s, start)); }
Text left_part(std::string_view s, int count) { return Text(left_part_view(s, count)); }

Text upper_case(std::string_view s) {
  Text out(s);
  upper_case_in_place(out);
  return out;
}

namespace {

// Upper-cases 8 bytes at once: a byte changes when its low seven bits lie
// in 'a' to 'z' and its top bit is clear; the change clears bit 20h.
uint64_t upper_case_word(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  const uint64_t low7 = w & ~kHighs;
  const uint64_t from_a = low7 + kOnes * (0x80 - 'a');      // top bit: >= 'a'
  const uint64_t past_z = low7 + kOnes * (0x80 - 'z' - 1);  // top bit: > 'z'
  const uint64_t lower = (from_a ^ past_z) & ~w & kHighs;
  return w ^ (lower >> 2);
}

void upper_case_bytes(const char* from, char* to, size_t size) {
  size_t i = 0;
#if defined(__SSE2__)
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
  if (i < size && size >= 16) {
    block(size - 16);
    return;
  }
#endif
  for (; i + 8 <= size; i += 8) {
    uint64_t w;
    std::memcpy(&w, from + i, 8);
    w = upper_case_word(w);
    std::memcpy(to + i, &w, 8);
  }
  for (; i < size; ++i) {
    const unsigned char u = static_cast<unsigned char>(from[i]);
    to[i] = static_cast<char>(u - (static_cast<unsigned>(u - 'a') < 26u ? 32 : 0));
  }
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
