#include "textrec/findings_output.h"

#include <cerrno>
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textrec/fast_paths.h"
#include "textrec/findings.h"
#include "textrec/platform.h"

namespace textrec {

namespace {

void write_out(FindingsOutput& out) {
  if (out.used == 0) return;
  if (out.fd < 0) {
    platform::write_message(Text(out.buffer, out.used));
    out.used = 0;
    return;
  }
  // The interrupt must not write these bytes again once they are going out.
  platform::set_findings_buffer_state(out.used, out.used);
  const char* at = out.buffer;
  size_t left = out.used;
  while (left > 0 && !out.failed) {
    const int64_t n = platform::write_some(out.fd, at, left);
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      out.failed = true;
      platform::write_message(Text(findings_program()) + ": " + out.path + ": the findings could not be written: " +
                              std::strerror(errno) + "\n");
      note_findings_lost();
      break;
    }
    at += n;
    left -= static_cast<size_t>(n);
  }
  out.used = 0;
  platform::set_findings_buffer_state(0, 0);
}

// The length of the valid UTF-8 sequence that starts at text[i], or 0.
size_t utf8_sequence_length(std::string_view text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  const size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  const unsigned char d = static_cast<unsigned char>(text[i + 1]);
  if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0) || (c == 0xF0 && d < 0x90) || (c == 0xF4 && d >= 0x90))
    return 0;  // overlong, a surrogate, or beyond U+10FFFF
  return length;
}

// The bytes that stand in a JSON string as they are.
constexpr auto kPlainInJson = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

#if defined(__SSE2__)
// Bit i stands for p[i] of 16 that cannot stand in a JSON string as it
// is.  Signed bytes: a control byte is below 20h, and 7Fh to FFh are 7Fh
// or negative.
uint32_t special_of_16(const char* p) {
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i special =
      _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(b, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(b, _mm_set1_epi8(0x7F))),
                   _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('"')), _mm_cmpeq_epi8(b, _mm_set1_epi8('\\'))));
  return static_cast<uint32_t>(_mm_movemask_epi8(special));
}
#endif

// Whether any of the 8 bytes at p cannot stand in a JSON string as it is.
bool special_in_8(const char* p) {
  constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  const auto has_zero = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  uint64_t w;
  std::memcpy(&w, p, 8);
  return ((w & kHigh) | ((w - 0x20 * kOnes) & ~w & kHigh) | has_zero(w ^ (0x22 * kOnes)) |
          has_zero(w ^ (0x5C * kOnes)) | has_zero(w ^ (0x7F * kOnes))) != 0;
}

// How many bytes from `p` stand in a JSON string as they are: sixteen at
// a time (SSE2), the last sixteen taken from the end so that a text of 16
// bytes or more needs no byte-by-byte tail; or eight at a time the same
// way; then byte by byte from the first block that holds a byte to escape.
size_t plain_run(const char* p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  if (fast_path(kByteBlocks) && n >= 16) {
    for (; i + 16 <= n; i += 16)
      if (const uint32_t mask = special_of_16(p + i)) return i + static_cast<size_t>(std::countr_zero(mask));
    if (i == n) return n;
    // The bytes before i are plain, so the first special one of the last
    // sixteen is the first of the text.
    const uint32_t mask = special_of_16(p + n - 16);
    return mask == 0 ? n : n - 16 + static_cast<size_t>(std::countr_zero(mask));
  }
#endif
  if (fast_path(kWordBlocks) && n >= 8) {
    for (; i + 8 <= n; i += 8)
      if (special_in_8(p + i)) break;
    if (i + 8 > n && i < n && !special_in_8(p + n - 8)) return n;
    if (i == n) return n;
  }
  while (i < n && kPlainInJson[static_cast<unsigned char>(p[i])]) ++i;
  return i;
}

// The escape of a byte that cannot stand in a JSON string as it is: \"
// and \\, \n \r \t, or \u00XX (a control byte, 7Fh, or a byte that begins
// no UTF-8 sequence, taken as Latin-1).
std::string_view escape_of(unsigned char c) {
  static const auto kEscapes = [] {
    static const char kHex[] = "0123456789abcdef";
    std::array<std::array<char, 8>, 256> table{};
    for (size_t b = 0; b < 256; ++b) {
      std::array<char, 8>& e = table[b];
      const char named = b == '"' ? '"' : b == '\\' ? '\\' : b == '\n' ? 'n' : b == '\r' ? 'r' : b == '\t' ? 't' : 0;
      if (named != 0) {
        e = {'\\', named, 0, 0, 0, 0, 0, 2};
      } else {
        e = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 15], 0, 6};
      }
    }
    return table;
  }();
  const std::array<char, 8>& e = kEscapes[c];
  return std::string_view(e.data(), static_cast<size_t>(e[7]));
}

}  // namespace

void open_findings_stderr(FindingsOutput& out) {
  out = FindingsOutput();
  out.buffer = new char[kFindingsBuffer];
}

bool open_findings_file(FindingsOutput& out, const Text& path, const Text& shown) {
  out = FindingsOutput();
  out.path = shown;
  // Memory first: a run short of it stops before the file is created or
  // emptied.
  std::unique_ptr<char[]> buffer(new char[kFindingsBuffer]);
  out.fd = platform::open_for_writing(path.c_str(), true);
  if (out.fd < 0) return false;
  if (platform::is_directory(out.fd)) {
    platform::close_fd(out.fd);
    out.fd = -1;
    errno = EISDIR;
    return false;
  }
  out.buffer = buffer.release();
  platform::set_findings_file(out.fd, out.buffer);
  return true;
}

void put_slowly(FindingsOutput& out, std::string_view bytes) {
  while (!bytes.empty()) {
    if (out.used == kFindingsBuffer) write_out(out);
    const size_t n = std::min(bytes.size(), kFindingsBuffer - out.used);
    std::memcpy(out.buffer + out.used, bytes.data(), n);
    out.used += n;
    bytes.remove_prefix(n);
  }
}

void commit(FindingsOutput& out) {
  if (out.fd >= 0) platform::set_findings_buffer_state(0, out.used);
}

void set_tail(FindingsOutput& out, const Text& before_status, const Text& after_status) {
  if (out.fd >= 0) platform::set_findings_tail(before_status, after_status);
}

void flush_findings_output(FindingsOutput& out) { write_out(out); }

void close_findings_output(FindingsOutput& out) {
  if (out.buffer == nullptr) return;
  write_out(out);
  if (out.fd >= 0) {
    platform::set_findings_file(-1, nullptr);
    if (platform::close_fd(out.fd) != 0 && !out.failed) {
      platform::write_message(Text(findings_program()) + ": " + out.path + ": the findings could not be written: " +
                              std::strerror(errno) + "\n");
      note_findings_lost();
    }
    out.fd = -1;
  }
  delete[] out.buffer;
  out.buffer = nullptr;
}

namespace {

// Hands `emit` the pieces of `text` as a JSON string writes them, without
// the quotes around it: runs of bytes that stand as they are, whole UTF-8
// sequences, and escapes.  Any byte that begins no UTF-8 sequence (the
// inputs are mostly single-byte ANSI text) is written as the Latin-1
// character of its value, so that every line stays valid UTF-8.
template <class Emit>
void json_pieces(std::string_view text, Emit emit) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t plain = i + plain_run(text.data() + i, text.size() - i);
    if (plain > i) emit(text.substr(i, plain - i));
    if (plain == text.size()) break;
    const unsigned char c = static_cast<unsigned char>(text[plain]);
    const size_t length = c >= 0x80 ? utf8_sequence_length(text, plain) : 0;
    if (length != 0) {
      emit(text.substr(plain, length));
      i = plain + length;
    } else {
      emit(escape_of(c));
      i = plain + 1;
    }
  }
}

}  // namespace

void append_json_string(Text& to, std::string_view text) {
  to += '"';
  json_pieces(text, [&](std::string_view piece) { to += piece; });
  to += '"';
}

void put_json_string(FindingsOutput& out, std::string_view text) {
  put(out, "\"");
  json_pieces(text, [&](std::string_view piece) { put(out, piece); });
  put(out, "\"");
}

char* write_json_string(char* to, std::string_view text) {
  *to++ = '"';
  json_pieces(text, [&](std::string_view piece) {
    std::memcpy(to, piece.data(), piece.size());
    to += piece.size();
  });
  *to++ = '"';
  return to;
}

char* room_for(FindingsOutput& out, size_t size) {
  if (size > kFindingsBuffer - out.used) write_out(out);
  return size <= kFindingsBuffer - out.used ? out.buffer + out.used : nullptr;
}

void put_number(FindingsOutput& out, int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  put(out, std::string_view(digits, static_cast<size_t>(end - digits)));
}

}  // namespace textrec
