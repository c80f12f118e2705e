// Text input: the file table, line and item reading, field cutting and
// number syntax.
//
// Texts are byte strings of at most 32767 bytes, positions are 1-based and
// 0 means "not found".  Every failure raises a numbered Fault (fault.h).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "textrec/fast_paths.h"
#include "textrec/fault.h"

namespace textrec {

using Text = std::string;

constexpr int kMaxTextLength = 32767;

enum class FileMode { input = 1, output = 2, append = 8 };

// --- Files -----------------------------------------------------------------
// File numbers are 1 to 255.  An input name that does not exist is also
// found under a single name of the same directory that differs only in
// letter case; outputs are created with the exact name.
void open_text_file(const Text& name, int number, FileMode mode);
// Writes out the buffer and closes; a number that is not open does nothing.
void close_file(int number);
void close_all_files();
// Closes every file, writing out what can be written, and never raises.
// Used by the error report.
void close_all_files_quietly();
// Renames a closed file; error 58 when the new name exists, unless
// replace is set: then a file of the new name is replaced.
void rename_file(const Text& old_name, const Text& new_name, bool replace = false);
// Removes a file (twingen --replace, a varexp.OOO of an earlier run);
// error 53, 70 or 75 when it cannot be removed.
void remove_file(const Text& name);
// The name under which open_text_file would find an input: the name
// itself, or its one spelling in another letter case; empty when none.
Text input_name_on_disk(const Text& name);
// True when no byte remains or the next byte is the end-of-file byte 1Ah.
bool at_end_of_file(int number);
// The next line without its line end (CR, or CR LF; LF alone is data).
Text read_line(int number);
// The same, into `line`, whose storage is reused from line to line.
void read_line(int number, Text& line);
// The next line, as read_line would read it, when it stands whole in the
// input buffer ended by CR or CR LF and needs none of the rarer rules (a
// NUL, 1Ah or line feed in it, a line end in the next buffer, a line over
// the length limit), and its length n is not one below 64 whose bit n is
// set in stop_lengths: then `line` views it until the next read of the
// file, and it counts as read.  Otherwise false, and nothing is read:
// read_line takes the line.
bool read_plain_line(int number, uint64_t stop_lengths, std::string_view& line);
// Items run on from where the last read stopped and may cross line ends.
// A target whose read failed keeps its old value.
void read_item(int number, Text& target);
void read_item(int number, int16_t& target);
void read_item(int number, double& target);
template <typename... Targets>
void read_items(int number, Targets&... targets) {
  (read_item(number, targets), ...);
}

// The input file whose lines the program is handling (0 for none): a
// fault raised without a file of its own names it and its current line.
void set_current_input(int file_number);
// Lines read so far from an input file (for messages); 0 when not open.
int64_t lines_read(int number);
// Name of an open file as given to open_text_file; empty when not open.
Text file_name_of(int number);

// --- Text primitives -------------------------------------------------------
inline int text_length(std::string_view s) { return static_cast<int>(s.size()); }
// First occurrence of search at or after start; 0 when none; start < 1 is error 5.
int find_text(int start, std::string_view s, std::string_view search);
inline int find_text(std::string_view s, std::string_view search) { return find_text(1, s, search); }
// n chained searches for separator starting after position `after`; a step
// that finds nothing gives 0 and the next step searches from position 1.
// (The same chain as n calls of find_text, done as one scan.)  after < 0
// is error 5.
int nth_separator(std::string_view s, char separator, int after, int n);
// Bytes from start on, at most count of them; start < 1 or count < 0 is error 5.
Text slice(std::string_view s, int start, int count);
Text slice(std::string_view s, int start);
Text left_part(std::string_view s, int count);
// The same cuts as views into s, for building a text from parts without
// copying each part first (same rules, same faults).
inline std::string_view slice_view(std::string_view s, int start, int count) {
  if (start < 1 || count < 0) raise_fault(5);
  const size_t from = static_cast<size_t>(start) - 1;
  if (from >= s.size()) return std::string_view();
  return s.substr(from, static_cast<size_t>(count));
}
inline std::string_view slice_view(std::string_view s, int start) {
  if (start < 1) raise_fault(5);
  const size_t from = static_cast<size_t>(start) - 1;
  if (from >= s.size()) return std::string_view();
  return s.substr(from);
}
inline std::string_view left_part_view(std::string_view s, int count) {
  if (count < 0) raise_fault(5);
  return s.substr(0, static_cast<size_t>(count));
}
// Upper-casing changes only 'a' to 'z': the rule, byte by byte.
inline char upper_case_of(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }
// Eight bytes upper-cased at once, as upper_case_of each (fast path
// kWordBlocks): a byte changes when its low seven bits lie in 'a' to 'z'
// and its top bit is clear; the change clears bit 20h.
inline uint64_t upper_case_word(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  const uint64_t low7 = w & ~kHighs;
  const uint64_t from_a = low7 + kOnes * (0x80 - 'a');      // top bit: >= 'a'
  const uint64_t past_z = low7 + kOnes * (0x80 - 'z' - 1);  // top bit: > 'z'
  const uint64_t lower = (from_a ^ past_z) & ~w & kHighs;
  return w ^ (lower >> 2);
}
inline uint64_t word_at(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
// Whether the upper.size() bytes at `bytes`, upper-cased, are those of
// `upper` (a text without 'a' to 'z').  (Inline: the frame key is
// compared here on every variable line.)
inline bool same_upper_case(const char* bytes, std::string_view upper) {
  const size_t n = upper.size();
  const char* u = upper.data();
  if (fast_path(kWordBlocks) && n >= 8) {
    // Whole words, the last one overlapping the one before.
    for (size_t i = 0; i + 8 < n; i += 8)
      if (upper_case_word(word_at(bytes + i)) != word_at(u + i)) return false;
    return upper_case_word(word_at(bytes + n - 8)) == word_at(u + n - 8);
  }
  for (size_t i = 0; i < n; ++i)
    if (upper_case_of(bytes[i]) != u[i]) return false;
  return true;
}
Text upper_case(std::string_view s);
// Whether two texts are the same but for letter case ("a" to "z").
bool same_but_for_case(std::string_view a, std::string_view b);
void upper_case_in_place(Text& s);
// Sets out to upper_case(s), reusing the storage of out (s must not view out).
void upper_case_into(std::string_view s, Text& out);
// Joins texts; a result longer than 32767 bytes is error 5.
Text join(std::initializer_list<std::string_view> parts);
// The same into out, reusing its storage (no part may view out).
void join_into(std::initializer_list<std::string_view> parts, Text& out);

// --- Numbers ---------------------------------------------------------------
// Value of the leading numeric part of s (&H, &O, decimals with D or E
// exponents, blanks inside ignored); 0 when there is none.
double leading_number(std::string_view s);
// The value of a text of 1 to 15 decimal digits only, the usual field;
// false for any other text.  (The one reader of such digits.)
inline bool decimal_digits_value(std::string_view s, uint64_t& value) {
  if (s.empty() || s.size() > 15) return false;
  uint64_t v = 0;
  for (char c : s) {
    const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
    if (digit > 9) return false;
    v = v * 10 + digit;
  }
  value = v;
  return true;
}
// leading_number, for such a text without the number syntax (fast path
// kDigitFields); the general parse gives the same value for these.
inline double leading_number_of_field(std::string_view s) {
  uint64_t v = 0;
  return fast_path(kDigitFields) && decimal_digits_value(s, v) ? static_cast<double>(v) : leading_number(s);
}
// Nearest integer, halves to even; outside the target range is error 6.
int16_t round_to_int16(double x);
int32_t round_to_int32(double x);
// The same without a fault: false when the nearest integer is outside the
// range.
bool nearest_int32(double x, int32_t& value);
// round_to_int16(leading_number(s)) and round_to_int32(leading_number(s)):
// a text of decimal digits only, the usual field, is a whole number that
// needs no rounding (fast path kDigitFields).
inline int16_t leading_int16(std::string_view s) {
  uint64_t v = 0;
  if (fast_path(kDigitFields) && decimal_digits_value(s, v) && v <= 32767) return static_cast<int16_t>(v);
  return round_to_int16(leading_number(s));
}
inline int32_t leading_int32(std::string_view s) {
  uint64_t v = 0;
  if (fast_path(kDigitFields) && decimal_digits_value(s, v) && v <= 2147483647) return static_cast<int32_t>(v);
  return round_to_int32(leading_number(s));
}

}  // namespace textrec
