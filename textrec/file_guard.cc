#include "textrec/file_guard.h"

#include "textrec/output_directory.h"
#include "textrec/platform.h"

namespace textrec {

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Where the name of a path starts: after its last separator.
size_t name_start_of(const Text& path) {
  size_t start = path.size();
  while (start > 0 && !platform::is_path_separator(path[start - 1])) --start;
  return start;
}

// The directory part of a path, "." for a bare name.
Text directory_of(const Text& path, size_t name_start) {
  if (name_start == 0) return ".";
  return name_start == 1 ? path.substr(0, 1) : path.substr(0, name_start - 1);
}

}  // namespace

bool same_file(const Text& a, const Text& b) {
  platform::FileIdentity x, y;
  return platform::file_identity(a.c_str(), x) && platform::file_identity(b.c_str(), y) && x == y;
}

bool would_replace(const Text& path, const Text& own) {
  if (same_file(path, own)) return true;
  const size_t name_start = name_start_of(path), own_start = name_start_of(own);
  if (!same_ignoring_case(std::string_view(path).substr(name_start), std::string_view(own).substr(own_start)))
    return false;
  if (name_start == 0 && own_start == 0) return true;
  return same_file(directory_of(path, name_start), directory_of(own, own_start));
}

void refuse_outputs_over_inputs(std::initializer_list<const char*> outputs,
                                std::initializer_list<const char*> inputs) {
  for (const char* input : inputs) {
    const Text on_disk = input_name_on_disk(input);
    if (on_disk.empty()) continue;
    for (const char* output : outputs) {
      const Text path = output_path(output);
      if (!same_file(path, on_disk)) continue;
      raise_explained_fault(75, path,
                            "this output is the same file as the input " + on_disk +
                                " (a link to it), and writing it would destroy that input; nothing was "
                                "written: remove " + path_as_given(path) + " (the link, not the input) and run again");
    }
  }
}

}  // namespace textrec
