#include "textrec/special_index.h"

#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace textrec {

namespace {

constexpr char kEofByte = 0x1A;

// Whether the byte at `at` goes into the index of special bytes.  A line
// feed right after a carriage return that ends a line is left out: the
// reader takes it with that carriage return, so no search ever stops at it
// (half the entries of a file of CR LF lines).  That carriage return ends
// a line unless a line feed, or a line feed and NUL bytes, came before it;
// a line feed after CR after LF or NUL stays in.
bool indexed_special(const char* buf, size_t at) {
  const char c = buf[at];
  if (c != '\n') return c == '\r' || c == 0 || c == kEofByte;
  return at < 2 || buf[at - 1] != '\r' || buf[at - 2] == '\n' || buf[at - 2] == 0;
}

uint32_t index_entry(const char* buf, size_t len, size_t at) {
  const bool lf_left_out = buf[at] == '\r' && at + 1 < len && buf[at + 1] == '\n' && !indexed_special(buf, at + 1);
  return static_cast<uint32_t>(at) | (lf_left_out ? kCrLf : 0);
}

#if defined(__SSE2__)
// Bit i of each mask stands for byte p[i] of 64.
uint64_t mask_of(__m128i a, __m128i b, __m128i c, __m128i d) {
  const auto bits = [](__m128i eq) { return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(eq))); };
  return bits(a) | bits(b) << 16 | bits(c) << 32 | bits(d) << 48;
}

__m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The bytes equal to c.
uint64_t bytes_equal(const char* p, char c) {
  const __m128i v = _mm_set1_epi8(c);
  return mask_of(_mm_cmpeq_epi8(load16(p), v), _mm_cmpeq_epi8(load16(p + 16), v),
                 _mm_cmpeq_epi8(load16(p + 32), v), _mm_cmpeq_epi8(load16(p + 48), v));
}

// The bytes up to 1Ah: the four special bytes and the other control bytes.
uint64_t control_bytes(const char* p) {
  const __m128i highest = _mm_set1_epi8(kEofByte);
  const auto control = [&highest](__m128i v) { return _mm_cmpeq_epi8(_mm_min_epu8(v, highest), v); };
  return mask_of(control(load16(p)), control(load16(p + 16)), control(load16(p + 32)), control(load16(p + 48)));
}

// Whether the block at `at`, whose control bytes are given, holds only
// ordinary line ends: no control byte but CR and LF, every CR followed by
// its LF inside the block, every LF right after a CR, and no CR right
// after an LF or NUL.  Then each CR is an entry with kCrLf and no LF is one.
bool only_cr_lf_pairs(const char* buf, size_t at, uint64_t control, uint64_t cr, uint64_t lf) {
  if (control != (cr | lf) || lf != cr << 1 || (cr >> 63) != 0 || (cr & lf << 1) != 0) return false;
  if ((cr & 1) == 0) return true;
  return at > 0 && buf[at - 1] != '\n' && buf[at - 1] != 0;
}
#endif

}  // namespace

// Every position of a CR, LF, NUL or 1Ah in buf[0, len) as indexed_special
// chooses them, then len.  A block of 64 bytes of ordinary CR LF line ends
// gives its entries straight from its masks; any other block that holds a
// control byte is looked at hit by hit.
void index_specials(const char* buf, size_t len, std::vector<uint32_t>& out) {
  // Entries go straight into the list, which is made long enough for a
  // block's worth at a time and cut to its length at the end.  Its data
  // and length are kept here: the stores of entries could change them as
  // far as the compiler knows.
  uint32_t* data = out.data();
  size_t room = out.size(), n = 0;
  const auto make_room = [&] {
    if (room >= n + 64) return;
    out.resize(std::max(room * 2, n + 1024));
    data = out.data();
    room = out.size();
  };
  size_t at = 0;
#if defined(__SSE2__)
  for (; at + 64 <= len; at += 64) {
    const uint64_t control = control_bytes(buf + at);
    if (control == 0) continue;
    make_room();  // (before the other masks, which then need not outlive a call)
    const uint64_t cr = bytes_equal(buf + at, '\r');
    if (only_cr_lf_pairs(buf, at, control, cr, bytes_equal(buf + at, '\n'))) {
      for (uint64_t bits = cr; bits != 0; bits &= bits - 1)
        data[n++] = static_cast<uint32_t>(at + static_cast<size_t>(std::countr_zero(bits))) | kCrLf;
    } else {
      for (uint64_t hits = control; hits != 0; hits &= hits - 1) {
        const size_t hit = at + static_cast<size_t>(std::countr_zero(hits));
        if (indexed_special(buf, hit)) data[n++] = index_entry(buf, len, hit);
      }
    }
  }
#endif
  for (; at < len; ++at) {
    if (!indexed_special(buf, at)) continue;
    make_room();
    data[n++] = index_entry(buf, len, at);
  }
  make_room();
  data[n++] = static_cast<uint32_t>(len);
  out.resize(n);
}

}  // namespace textrec
