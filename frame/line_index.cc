#include "frame/line_index.h"

#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textrec/fast_paths.h"

namespace frame {

namespace {

// The marks of a block of `n` bytes (at most 16): bit i set for a comma,
// or for a double quote, at byte i.
struct BlockMarks {
  uint32_t commas = 0;
  uint32_t quotes = 0;
};

BlockMarks marks_by_bytes(const char* bytes, size_t n) {
  BlockMarks m;
  for (size_t i = 0; i < n; ++i) {
    m.commas |= static_cast<uint32_t>(bytes[i] == ',') << i;
    m.quotes |= static_cast<uint32_t>(bytes[i] == '"') << i;
  }
  return m;
}

#if defined(__SSE2__)
// The same for sixteen bytes at once.
[[gnu::always_inline]] inline BlockMarks marks_of_sixteen(const char* bytes) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  BlockMarks m;
  m.commas = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(','))));
  m.quotes = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('"'))));
  return m;
}
#endif

// For each byte value, the offsets of its set bits in order, and their
// number.
struct ByteBits {
  alignas(16) uint16_t offsets[256][8] = {};
  uint8_t counts[256] = {};
};
constexpr ByteBits kByteBits = [] {
  ByteBits table{};
  for (unsigned b = 0; b < 256; ++b)
    for (unsigned bit = 0; bit < 8; ++bit)
      if ((b >> bit & 1) != 0) table.offsets[b][table.counts[b]++] = static_cast<uint16_t>(bit);
  return table;
}();

// Adds the quotes marked in a block of sixteen bytes, each as the number
// of commas before it.
[[gnu::always_inline]] inline void add_quotes(LineIndex& x, int commas, int& quotes, BlockMarks m) {
  for (uint32_t q = m.quotes; q != 0; q &= q - 1) {
    const uint32_t before = m.commas & ((q & (0 - q)) - 1);
    x.commas_before_quote[static_cast<size_t>(quotes++)] =
        static_cast<uint16_t>(commas + kByteBits.counts[before & 0xFF] + kByteBits.counts[(before >> 8) & 0xFF]);
  }
}

// The positions of the commas marked in `bits` (eight bytes from the
// position `first`) go into the index at once, without a step per comma:
// all eight offsets are stored (the index has room past its end) and the
// count tells how many are kept.
[[gnu::always_inline]] inline void add_eight(uint16_t* comma_at, int& commas, unsigned bits, uint16_t first) {
  uint16_t* const to = comma_at + commas;
  for (int k = 0; k < 8; ++k) to[k] = static_cast<uint16_t>(kByteBits.offsets[bits][k] + first);
  commas += kByteBits.counts[bits];
}

// Adds the marks of the block that starts at byte `at` to the index.
[[gnu::always_inline]] inline void add_marks(LineIndex& x, int& commas, int& quotes, size_t at, BlockMarks m) {
  const uint16_t first = static_cast<uint16_t>(at + 1);
  if (m.quotes != 0) add_quotes(x, commas, quotes, m);
  add_eight(x.commas.data(), commas, m.commas & 0xFF, first);
  add_eight(x.commas.data(), commas, (m.commas >> 8) & 0xFF, static_cast<uint16_t>(first + 8));
}

#if defined(__SSE2__)
// add_eight with the offsets added to `first` (in every lane) at once.
[[gnu::always_inline]] inline void add_eight(uint16_t* comma_at, int& commas, unsigned bits, __m128i first) {
  const __m128i offsets = _mm_load_si128(reinterpret_cast<const __m128i*>(kByteBits.offsets[bits]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(comma_at + commas), _mm_add_epi16(offsets, first));
  commas += kByteBits.counts[bits];
}
#endif

}  // namespace

void index_line(LineIndex& x, std::string_view line) {
  const size_t size = line.size();
  if (x.commas.size() < size + 16) {
    x.commas.resize(size + 16);
    x.commas_before_quote.resize(size + 16);
  }
  const char* const bytes = line.data();
  int commas = 0, quotes = 0;
  size_t at = 0;
#if defined(__SSE2__)
  if (textrec::fast_path(textrec::kByteBlocks) && size >= 16) {
    uint16_t* const comma_at = x.commas.data();
    __m128i first = _mm_set1_epi16(1), second = _mm_set1_epi16(9);  // the positions of bytes 0 and 8
    const __m128i sixteen = _mm_set1_epi16(16);
    const auto add = [&](BlockMarks m) __attribute__((always_inline)) {
      if (m.quotes != 0) add_quotes(x, commas, quotes, m);
      add_eight(comma_at, commas, m.commas & 0xFF, first);
      add_eight(comma_at, commas, (m.commas >> 8) & 0xFF, second);
    };
    for (; at + 16 <= size; at += 16) {
      add(marks_of_sixteen(bytes + at));
      first = _mm_add_epi16(first, sixteen);
      second = _mm_add_epi16(second, sixteen);
    }
    if (at < size) {
      // The bytes after the last whole block: the sixteen that end the
      // line, less those already seen.
      const unsigned seen = static_cast<unsigned>(at - (size - 16));
      BlockMarks m = marks_of_sixteen(bytes + size - 16);
      m.commas >>= seen;
      m.quotes >>= seen;
      add(m);
    }
    at = size;
  }
#endif
  for (; at < size; at += 16) {
    const size_t n = size - at < 16 ? size - at : 16;
    add_marks(x, commas, quotes, at, marks_by_bytes(bytes + at, n));
  }
  x.comma_count = commas;
  x.quote_count = quotes;
}

int first_comma_after(const LineIndex& x, int p) {
  int low = 0, high = x.comma_count;
  while (low < high) {
    const int mid = (low + high) / 2;
    if (x.commas[static_cast<size_t>(mid)] <= p) low = mid + 1;
    else high = mid;
  }
  return low;
}

}  // namespace frame
