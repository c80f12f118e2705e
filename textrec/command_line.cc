#include "textrec/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "textrec/platform.h"

namespace textrec {

namespace {

Text g_start_directory;

int usage_error(const ProgramInfo& info, const Text& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", info.name, message.c_str(),
               info.name);
  return 2;
}

// Matches "--name VALUE" and "--name=VALUE"; advances i past the value.
// Returns 1 when taken, 0 when not this option, -1 when the value is missing.
int take_value_option(int argc, char** argv, int& i, const ValueOption& option) {
  const size_t length = std::strlen(option.name);
  const char* arg = argv[i];
  if (std::strncmp(arg, option.name, length) != 0) return 0;
  if (arg[length] == '=') {
    *option.value = arg + length + 1;
    return 1;
  }
  if (arg[length] != 0) return 0;
  if (i + 1 >= argc) return -1;
  *option.value = argv[++i];
  return 1;
}

}  // namespace

int parse_command_line(int argc, char** argv, const ProgramInfo& info,
                       std::initializer_list<ValueOption> options) {
  Text directory;
  bool have_directory = false;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const Text arg = argv[i];
    if (!options_done && arg == "--help") {
      std::fputs(info.usage, stdout);
      return 0;
    }
    if (!options_done && arg == "--version") {
      std::printf("%s %s\n", info.name, info.version);
      return 0;
    }
    if (!options_done && arg == "--") {
      options_done = true;
      continue;
    }
    if (!options_done && arg.size() > 1 && arg[0] == '-') {
      int taken = 0;
      for (const ValueOption& option : options) {
        taken = take_value_option(argc, argv, i, option);
        if (taken != 0) break;
      }
      if (taken < 0) return usage_error(info, "option '" + arg + "' needs a value");
      if (taken == 0) return usage_error(info, "unknown option '" + arg + "'");
      continue;
    }
    if (have_directory) return usage_error(info, "more than one directory given ('" + directory + "' and '" + arg + "')");
    directory = arg;
    have_directory = true;
  }
  g_start_directory = platform::current_directory();
  if (have_directory && platform::change_directory(directory.c_str()) != 0) {
    std::fprintf(stderr, "%s: %s: cannot enter this directory: %s\n", info.name, directory.c_str(),
                 std::strerror(errno));
    return 2;
  }
  return kRunProgram;
}

Text path_from_start_directory(const Text& path) {
  if (path.empty() || platform::is_absolute_path(path) || g_start_directory.empty()) return path;
  return g_start_directory + "/" + path;
}

}  // namespace textrec
