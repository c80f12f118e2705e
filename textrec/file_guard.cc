/*
 * Decides whether writing to a name would hit a file that must survive. File identity, as the
 * platform reports it, settles links and other spellings of existing files; would_replace also
 * compares names without regard to ASCII letter case, which covers a target that does not exist
 * yet.
 */
#include "textrec/file_guard.h"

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

}  // namespace

bool same_file(const Text& a, const Text& b) {
  platform::FileIdentity x, y;
  return platform::file_identity(a.c_str(), x) && platform::file_identity(b.c_str(), y) && x == y;
}

bool would_replace(const Text& path, const Text& own_name) {
  if (same_file(path, own_name)) return true;
  size_t name_start = path.size();
  while (name_start > 0 && !platform::is_path_separator(path[name_start - 1])) --name_start;
  if (!same_ignoring_case(std::string_view(path).substr(name_start), own_name)) return false;
  if (name_start == 0) return true;
  // The separator is dropped unless it is the root itself: "out/x" gives "out", but "/x" gives
  // "/".
  const Text directory = name_start == 1 ? path.substr(0, 1) : path.substr(0, name_start - 1);
  return same_file(directory, ".");
}

void refuse_outputs_over_inputs(std::initializer_list<const char*> outputs,
                                std::initializer_list<const char*> inputs) {
  for (const char* input : inputs) {
    const Text on_disk = input_name_on_disk(input);
    // An input that is not found, or that several names match but for letter case, gives no single
    // file to compare with.
    if (on_disk.empty()) continue;
    for (const char* output : outputs) {
      if (!same_file(output, on_disk)) continue;
      raise_explained_fault(75, output,
                            "this output is the same file as the input " + on_disk +
                                " (a link to it), and writing it would destroy that input; nothing was "
                                "written: remove " + Text(output) + " (the link, not the input) and run again");
    }
  }
}

}  // namespace textrec
