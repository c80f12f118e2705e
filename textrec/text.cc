// Text primitives: positions are 1-based, 0 means not found.
#include <cstring>

#include "textrec/text_input.h"

namespace textrec {

int text_length(std::string_view s) { return static_cast<int>(s.size()); }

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

int nth_separator(std::string_view s, char separator, int after, int n) {
  // The same chain as n calls of find_text, with the scan done inline:
  // fields are short, and a library call per field costs more than the scan.
  if (after < 0) raise_fault(5);
  const char* data = s.data();
  const size_t size = s.size();
  size_t p = static_cast<size_t>(after);
  for (int i = 0; i < n; ++i) {
    size_t j = p;  // 0-based index of position p + 1
    while (j < size && data[j] != separator) ++j;
    p = j < size ? j + 1 : 0;
  }
  return static_cast<int>(p);
}

std::string_view slice_view(std::string_view s, int start, int count) {
  if (start < 1 || count < 0) raise_fault(5);
  const size_t from = static_cast<size_t>(start) - 1;
  if (from >= s.size()) return std::string_view();
  return s.substr(from, static_cast<size_t>(count));
}

std::string_view slice_view(std::string_view s, int start) {
  if (start < 1) raise_fault(5);
  const size_t from = static_cast<size_t>(start) - 1;
  if (from >= s.size()) return std::string_view();
  return s.substr(from);
}

std::string_view left_part_view(std::string_view s, int count) {
  if (count < 0) raise_fault(5);
  return s.substr(0, static_cast<size_t>(count));
}

Text slice(std::string_view s, int start, int count) { return Text(slice_view(s, start, count)); }
Text slice(std::string_view s, int start) { return Text(slice_view(s, start)); }
Text left_part(std::string_view s, int count) { return Text(left_part_view(s, count)); }

Text upper_case(std::string_view s) {
  Text out(s);
  upper_case_in_place(out);
  return out;
}

void upper_case_in_place(Text& s) {
  for (char& c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    c = static_cast<char>(u - (static_cast<unsigned>(u - 'a') < 26u ? 32 : 0));
  }
}

Text join(std::initializer_list<std::string_view> parts) {
  size_t total = 0;
  for (std::string_view p : parts) total += p.size();
  if (total > static_cast<size_t>(kMaxTextLength)) raise_fault(5);
  Text out;
  out.reserve(total);
  for (std::string_view p : parts) out.append(p);
  return out;
}

}  // namespace textrec
