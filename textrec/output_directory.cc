#include "textrec/output_directory.h"

#include <vector>

#include "textrec/platform.h"

namespace textrec {

namespace {

Text g_prefix;     // the output directory as reached, ending in a separator; empty: none
Text g_as_given;   // the output directory as the person gave it

// Outputs named on the command line (the page, the findings file): the
// path the run reaches, and the text the person typed.
struct NamedOutput {
  Text path;
  Text as_given;
};
std::vector<NamedOutput> g_named;

bool is_bare_name(const Text& name) {
  for (char c : name)
    if (platform::is_path_separator(c)) return false;
  return !name.empty();
}

}  // namespace

void set_output_directory(const Text& path, const Text& as_given) {
  g_prefix = path;
  if (!g_prefix.empty() && !platform::is_path_separator(g_prefix.back())) g_prefix += '/';
  g_as_given = as_given;
}

Text output_path(const Text& name) {
  if (g_prefix.empty() || !is_bare_name(name)) return name;
  return g_prefix + name;
}

void name_output_as_given(const Text& path, const Text& as_given) {
  for (NamedOutput& named : g_named)
    if (named.path == path) {
      named.as_given = as_given;
      return;
    }
  g_named.push_back({path, as_given});
}

Text path_as_given(const Text& path) {
  for (const NamedOutput& named : g_named)
    if (named.path == path) return named.as_given;
  if (g_prefix.empty() || path.size() <= g_prefix.size() || path.compare(0, g_prefix.size(), g_prefix) != 0)
    return path;
  const Text name = path.substr(g_prefix.size());
  return is_bare_name(name) ? path_in_directory(g_as_given, name) : path;
}

Text path_in_directory(const Text& directory, const Text& name) {
  if (directory.empty()) return name;
  if (platform::is_path_separator(directory.back())) return directory + name;
  return directory + platform::kPathSeparator + name;
}

}  // namespace textrec
