// Copies of a few bytes, the usual size of a field or of a part of a
// record, without a call: blocks of sixteen (the last one overlapping those
// before), two overlapping words, or for one to three bytes the first,
// middle and last; a copy of over 64 bytes goes to memcpy.  Source and
// target must not overlap.  An empty copy reads nothing, so a view without
// storage may be given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace textrec {

// n bytes, sizeof(Word) <= n <= 2 * sizeof(Word), as the two words that
// start and end them (both read before either is written).
template <class Word>
[[gnu::always_inline]] inline void head_and_tail(char* to, const char* from, size_t n) {
  Word head, tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
}

// Copies n bytes from `from` to `to` and returns to + n.
[[gnu::always_inline]] inline char* copy_short(char* to, const char* from, size_t n) {
  if (n > 64) {
    std::memcpy(to, from, n);
  } else if (n > 16) {
    for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    head_and_tail<uint64_t>(to, from, n);
  } else if (n >= 4) {
    head_and_tail<uint32_t>(to, from, n);
  } else if (n != 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
  return to + n;
}

}  // namespace textrec
