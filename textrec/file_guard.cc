/*
 * Compares a run's outputs with its inputs and with one another, and raises error 75 at the first
 * clash. Two tests serve this: file identity, which sees through links but needs both files to
 * exist, and name plus directory identity, which also works for a file still to be written. Paths
 * are first brought to the form in which they will be opened, then compared pair by pair. Nothing
 * here creates or changes a file, so the checks protect only if they run before the outputs are
 * opened.
 */
#include "textrec/file_guard.h"

#include "textrec/findings.h"
#include "textrec/output_directory.h"
#include "textrec/platform.h"

namespace textrec {

namespace {

// Where the name of a path starts: after its last separator.
size_t name_start_of(const Text& path) {
  // For "out/a.txt" the scan stops at 4, just past the separator; a bare name gives 0, and a path
  // ending in a separator gives its full length, an empty name.
  size_t start = path.size();
  while (start > 0 && !platform::is_path_separator(path[start - 1])) --start;
  return start;
}

// The directory part of a path, "." for a bare name.
Text directory_of(const Text& path, size_t name_start) {
  if (name_start == 0) return ".";
  // "/a.txt" has its name at 1 and keeps "/", since dropping the separator would leave no
  // directory at all; "out/a.txt" gives "out".
  return name_start == 1 ? path.substr(0, 1) : path.substr(0, name_start - 1);
}

// Whether two paths that lead nowhere further are one place: the same
// name in the same directory, the directory known by its identity, so
// that any spelling of it counts (a link to it, "sub/..").
bool same_place(const Text& a, const Text& b) {
  if (a == b) return true;
  const size_t a_start = name_start_of(a), b_start = name_start_of(b);
  // The names must match exactly, letter case included; the files themselves may not exist yet, so
  // only their directories can be compared by identity.
  if (std::string_view(a).substr(a_start) != std::string_view(b).substr(b_start)) return false;
  return same_file(directory_of(a, a_start), directory_of(b, b_start));
}

[[noreturn]] void refuse_output_over_input(const Text& output, const Text& input) {
  raise_explained_fault(75, output,
                        "this output is the same file as the input " + shown_path(input) +
                            " (a link to it), and writing it would destroy that input; nothing was "
                            "written: remove " + shown_path(output) + " (the link, not the input) and run again");
}

// Two outputs that are one file: the one to remove is a symbolic link when
// either is one (it leads to the file the other is or will be), otherwise
// the later name of a hard link.
[[noreturn]] void refuse_outputs_in_one_file(const Text& first, const Text& second, const Text& destination) {
  const bool second_is_link = platform::is_symbolic_link(second.c_str());
  // This branch always ends in a throw, so the hard-link words below are reached only when neither
  // output is a symbolic link.
  if (second_is_link || platform::is_symbolic_link(first.c_str())) {
    const Text& link = second_is_link ? second : first;
    const Text& other = second_is_link ? first : second;
    const Text what = platform::is_symbolic_link(other.c_str())
                          ? "this output and the output " + shown_path(other) +
                                " are links that lead to one file, " + destination
                          : "this output is a link that leads to the output " + shown_path(other);
    raise_explained_fault(75, link,
                          what + ", so the one written last would replace the other; nothing was written: remove "
                                 "the link " + shown_path(link) + " and run again");
  }
  raise_explained_fault(75, second,
                        "this output is the same file as the output " + shown_path(first) +
                            " (a hard link to it), so the one written last would replace the other; nothing was "
                            "written: remove " + shown_path(second) + " and run again");
}

}  // namespace

bool same_file(const Text& a, const Text& b) {
  platform::FileIdentity x, y;
  // A path whose identity can't be read makes the answer false, so an output that does not exist
  // yet matches nothing here.
  return platform::file_identity(a.c_str(), x) && platform::file_identity(b.c_str(), y) && x == y;
}

bool would_replace(const Text& path, const Text& own) {
  const size_t name_start = name_start_of(path), own_start = name_start_of(own);
  if (!same_but_for_case(std::string_view(path).substr(name_start), std::string_view(own).substr(own_start)))
    return false;
  // Two bare names both lie in the current directory, so equal names settle it without asking the
  // system.
  if (name_start == 0 && own_start == 0) return true;
  return same_file(directory_of(path, name_start), directory_of(own, own_start));
}

void refuse_outputs_that_clash(const std::vector<Text>& outputs, const std::vector<Text>& inputs) {
  std::vector<Text> paths;
  for (const Text& output : outputs) paths.push_back(output_path(output));
  for (const Text& input : inputs) {
    const Text on_disk = input_name_on_disk(input);
    // An empty name means that no single file on disk answers to this input, so there is nothing
    // an output could overwrite.
    if (on_disk.empty()) continue;
    for (const Text& path : paths)
      if (same_file(path, on_disk)) refuse_output_over_input(path, on_disk);
  }
  std::vector<Text> destinations;
  for (const Text& path : paths) destinations.push_back(platform::output_destination(path.c_str()));
  for (size_t i = 0; i < paths.size(); ++i) {
    // With j below i each pair is compared once, and the later output goes in as the second, the
    // one to remove when the two are hard links.
    for (size_t j = 0; j < i; ++j) {
      // The first test catches two links to a path that does not exist yet; the second catches
      // hard links, whose destinations differ in name.
      if (same_place(destinations[i], destinations[j]) || same_file(paths[i], paths[j]))
        refuse_outputs_in_one_file(paths[j], paths[i], destinations[i]);
    }
  }
}

void refuse_outputs_over_inputs(std::initializer_list<const char*> outputs,
                                std::initializer_list<const char*> inputs) {
  refuse_outputs_that_clash(std::vector<Text>(outputs.begin(), outputs.end()),
                            std::vector<Text>(inputs.begin(), inputs.end()));
}

void refuse_own_file_as(const Text& path, const Text& shown, const char* option, const std::vector<Text>& outputs,
                        const std::vector<Text>& inputs) {
  const auto refuse = [&](const char* what, const Text& own) {
    raise_explained_fault(75, shown,
                          "the file of " + Text(option) + " would be " + what + shown_path(own) +
                              " of this run, and writing it would destroy that file; nothing was written: name "
                              "another file");
  };
  for (const Text& input : inputs)
    if (would_replace(path, input)) refuse("the input ", input);
  // Outputs are turned into their paths in the output directory first, because would_replace
  // compares directories as well as names; inputs are compared as given.
  for (const Text& output : outputs)
    if (would_replace(path, output_path(output))) refuse("the output ", output_path(output));
}

}  // namespace textrec
