/*
 * Turns a program's arguments into option values, an optional output directory and an optional
 * working directory, or into the exit status that ends the run early. The parser walks the
 * arguments once, storing values straight through the pointers in the caller's option tables, so
 * values read before a later error stay stored. It then records the start directory, checks the
 * output directory and enters DIR, in that order, because relative paths lose their meaning after
 * the change. The path helpers rely on that recorded directory and on the output directory set
 * here, so they belong after a successful parse.
 */
#include "textrec/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "textrec/file_guard.h"
#include "textrec/output_directory.h"
#include "textrec/platform.h"

namespace textrec {

namespace {

// Filled by parse_command_line just before DIR is entered. Empty until then, and also when the
// current directory cannot be found; relative paths are then left as they are.
Text g_start_directory;

// Matches "--name VALUE" and "--name=VALUE"; advances i past the value.
// Returns 1 when taken, 0 when not this option, -1 when the value is missing.
int take_value_option(int argc, char** argv, int& i, const ValueOption& option) {
  // The character after the matched name decides: for "--html" (length 6), arg[6] is '=' in
  // "--html=x", the end in "--html", and a letter in "--htmlx", which is a different option.
  // "--html=" is taken with an empty value.
  const size_t length = std::strlen(option.name);
  const char* arg = argv[i];
  if (std::strncmp(arg, option.name, length) != 0) return 0;
  if (arg[length] == '=') {
    *option.value = arg + length + 1;
    return 1;
  }
  if (arg[length] != 0) return 0;
  // The next argument is taken whatever it looks like, so "--html --quiet" stores "--quiet" as the
  // value.
  if (i + 1 >= argc) return -1;
  *option.value = argv[++i];
  return 1;
}

// The output directory must exist before the run, and must still be found
// once DIR has been entered.
int check_output_directory(const ProgramInfo& info, const Text& given, bool directory_given) {
  // "--output-dir=" gets here with an empty value.
  if (given.empty()) return usage_error(info, "option '--output-dir' needs a directory");
  if (!platform::names_directory(given.c_str())) {
    const char* why = platform::exists(given.c_str()) ? std::strerror(ENOTDIR) : std::strerror(ENOENT);
    platform::write_message(Text(info.name) + ": " + given + ": cannot write into this directory: " + why +
                            " (the output directory must exist)\n");
    return 2;
  }
  // Without DIR the current directory does not change, so a relative path still works even when
  // the start directory is unknown.
  if (directory_given && !platform::is_absolute_path(given) && g_start_directory.empty())
    return usage_error(info, "the current directory cannot be found, so " + given +
                                 " cannot be found from DIR: give the output directory as an absolute path");
  return kRunProgram;
}

}  // namespace

int usage_error(const ProgramInfo& info, const Text& message) {
  const Text name = info.name;
  platform::write_message(name + ": " + message + "\nTry '" + name + " --help' for more information.\n");
  return 2;
}

int parse_command_line(int argc, char** argv, const ProgramInfo& info,
                       std::initializer_list<ValueOption> options, std::initializer_list<FlagOption> flags,
                       DirectoryGiven* directory_given) {
  Text directory;
  bool have_directory = false;
  Text output_directory;
  bool have_output_directory = false;
  bool options_done = false;
  // Holds the name pointers of the caller's table, compared by address: the same table entry
  // yields the same pointer each time round.
  std::vector<const char*> taken_options;
  for (int i = 1; i < argc; ++i) {
    const Text arg = argv[i];
    if (!options_done && (arg == "--help" || arg == "-h" || platform::is_system_help_switch(arg))) {
      std::fputs(info.usage, stdout);
      return 0;
    }
    if (!options_done && (arg == "--version" || arg == "-V")) {
      std::printf("%s %s\n", info.name, info.version);
      return 0;
    }
    if (!options_done && arg == "--") {
      options_done = true;
      continue;
    }
    // A lone "-" is too short to be an option and goes on to be read as a directory, as does
    // everything after "--".
    if (!options_done && arg.size() > 1 && arg[0] == '-') {
      // -o DIR, --output-dir DIR, --output-dir=DIR: both programs take it.
      int output_taken = take_value_option(argc, argv, i, {"--output-dir", &output_directory});
      // Only an exact "-o" is tried, so "-oDIR" and "-o=DIR" end as unknown options.
      if (output_taken == 0 && arg == "-o") output_taken = take_value_option(argc, argv, i, {"-o", &output_directory});
      if (output_taken < 0) return usage_error(info, "option '" + arg + "' needs a value");
      if (output_taken > 0) {
        if (have_output_directory) return usage_error(info, "option '--output-dir' given more than once");
        have_output_directory = true;
        continue;
      }
      bool flag_taken = false;
      for (const FlagOption& flag : flags) {
        if (arg == flag.name || (flag.short_name != nullptr && arg == flag.short_name)) {
          *flag.value = true;
          flag_taken = true;
        }
      }
      if (flag_taken) continue;
      int taken = 0;
      const char* name = nullptr;
      for (const ValueOption& option : options) {
        taken = take_value_option(argc, argv, i, option);
        name = option.name;
        if (taken != 0) break;
      }
      if (taken < 0) return usage_error(info, "option '" + arg + "' needs a value");
      if (taken == 0) return usage_error(info, "unknown option '" + arg + "'");
      // A second value would silently replace the first.
      if (std::find(taken_options.begin(), taken_options.end(), name) != taken_options.end())
        return usage_error(info, "option '" + Text(name) + "' given more than once");
      taken_options.push_back(name);
      continue;
    }
    if (!options_done && platform::is_system_option(arg)) return usage_error(info, "unknown option '" + arg + "'");
    const Text named = platform::directory_argument(arg);
    if (have_directory) return usage_error(info, "more than one directory given ('" + directory + "' and '" + named + "')");
    directory = named;
    have_directory = true;
  }
  // The main input named instead of its directory, a natural first try:
  // the directory it is in, as given ("exports/line3/QX_check.txt" stands
  // for "exports/line3", a bare "QX_check.txt" for no DIR).
  if (have_directory && info.main_input != nullptr && !platform::names_directory(directory.c_str())) {
    // Ends just past the last separator: for "p/varexp.dat" it moves from 12 to 2, leaving "p/",
    // then "p". The size check below keeps the root "/" whole, and a bare file name leaves
    // nothing, which counts as no DIR.
    size_t base = directory.size();
    while (base > 0 && !platform::is_path_separator(directory[base - 1])) --base;
    if (same_but_for_case(std::string_view(directory).substr(base), info.main_input)) {
      directory.resize(base);
      while (directory.size() > 1 && platform::is_path_separator(directory.back())) directory.pop_back();
      have_directory = !directory.empty();
    }
  }
  if (directory_given != nullptr) {
    directory_given->given = have_directory;
    directory_given->text = directory;
  }
  g_start_directory = platform::current_directory();
  Text output_reached;
  if (have_output_directory) {
    output_directory = platform::directory_argument(output_directory);
    // Must come before DIR is entered, since the path is still relative to the start directory.
    const int status = check_output_directory(info, output_directory, have_directory);
    if (status != kRunProgram) return status;
    output_reached = path_from_start_directory(output_directory);
  }
  if (have_directory && platform::change_directory(directory.c_str()) != 0) {
    platform::write_message(Text(info.name) + ": " + directory + ": cannot enter this directory: " +
                            std::strerror(errno) + "\n");
    return 2;
  }
  // An output directory that is the input directory changes nothing.
  if (have_output_directory && !same_file(output_reached, ".")) set_output_directory(output_reached, output_directory);
  return kRunProgram;
}

// A changed result from output_path means the output directory applies; an unchanged one falls
// through to the start directory.
Text path_of_named_output(const Text& path) {
  const Text in_output_directory = output_path(path);
  if (in_output_directory != path) return in_output_directory;
  // Messages name it as it was typed, not by the absolute path it became.
  const Text reached = path_from_start_directory(path);
  if (reached != path) name_output_as_given(reached, path);
  return reached;
}

// For example, "out.html" with start directory "/work" becomes "/work/out.html".
Text path_from_start_directory(const Text& path) {
  if (path.empty() || platform::is_absolute_path(path) || g_start_directory.empty()) return path;
  return g_start_directory + "/" + path;
}

}  // namespace textrec
