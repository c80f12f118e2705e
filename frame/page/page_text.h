// Texts of the page: a text built in place, copies into it, numbers, and
// the escaping of every text taken from the check file (markup characters
// become entities, control bytes their visible pictures, bytes that are not
// UTF-8 the character of that byte value).
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "frame/address_text.h"
#include "textrec/fast_paths.h"

namespace frame {

// A page text built in place: `size` bytes of `bytes` are written, the
// rest is room for the next ones (and some slack that may be overwritten,
// so that short pieces are copied in whole blocks).
struct PageText {
  std::string bytes;
  size_t size = 0;
};

// Bytes past the room asked for that a copy in whole blocks may overwrite.
constexpr size_t kSlack = 64;

[[gnu::noinline]] inline void grow(PageText& t, size_t n) {
  t.bytes.resize(std::max(t.bytes.size() * 2, t.size + n + kSlack + 4096));
}

// Room for n more bytes of t (and the slack after them); returns where
// they go.
[[gnu::always_inline]] inline char* room(PageText& t, size_t n) {
  if (t.bytes.size() - t.size < n + kSlack) grow(t, n);
  return t.bytes.data() + t.size;
}

[[gnu::always_inline]] inline void done(PageText& t, const char* end) {
  t.size = static_cast<size_t>(end - t.bytes.data());
}

[[gnu::always_inline]] inline char* copy(char* to, std::string_view s) {
  std::memcpy(to, s.data(), s.size());
  return to + s.size();
}

// The n bytes at `from`, copied sixteen at a time: up to 15 bytes past
// them are read and written too, which the slack of both texts allows.
[[gnu::always_inline]] inline char* copy_blocks(char* to, const char* from, size_t n) {
  for (size_t i = 0; i < n; i += 16) std::memcpy(to + i, from + i, 16);
  return to + n;
}

// Room a number takes at most.
constexpr size_t kNumberRoom = 11;

// The decimal digits of n, with a minus sign when negative.
inline char* copy_number(char* to, int32_t n) { return std::to_chars(to, to + kNumberRoom, n).ptr; }

// n from 0 to 99999 in decimal, with at least four digits when pad4
// (zero-padded addresses), as the address text writes it.
[[gnu::always_inline]] inline char* copy_small_number(char* to, uint32_t n, bool pad4 = false) {
  return put_short_decimal(to, static_cast<int32_t>(n), pad4);
}

// A bit number or a count: small, but any int32 is written right.
[[gnu::always_inline]] inline char* copy_count(char* to, int32_t n) {
  if (n >= 0 && n < 100000 && textrec::fast_path(textrec::kShortNumbers)) [[likely]]
    return copy_small_number(to, static_cast<uint32_t>(n));
  return copy_number(to, n);
}

inline void add_number(std::string& out, int64_t n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

inline std::string number(int64_t n) { return std::to_string(n); }

// Whether s needs no escaping: printable ASCII other than markup.
bool is_plain(std::string_view s);
// Whether the n bytes at s need no escaping, as is_plain.  Reads up to 15
// bytes past them, which the caller's text has room for; they do not count.
bool plain_bytes(const char* s, size_t n);
// s for the page, usable in content and in quoted attributes, added to out.
void append_html(std::string& out, std::string_view s);
std::string html_text(std::string_view s);
// append_html for a label's text; returns the code points of s as the
// page shows it (near enough for a width).
size_t append_label_text(std::string& out, std::string_view s);

}  // namespace frame
