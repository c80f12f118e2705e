/*
 * Moves the process into a directory of its own and provides file helpers that resolve relative
 * names there. enter_private_dir has to come first: it rewrites the arguments against the starting
 * directory, changes directory, and keeps the new path in g_dir for private_dir and the cleanup at
 * exit. A failed write goes to broken, which aborts the process.
 */
#include "fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace fuzz_support {

namespace {

// Empty until enter_private_dir has succeeded; the cleanup then does nothing.
std::string g_dir;

void remove_private_dir() {
  if (g_dir.empty()) return;
  if (DIR* d = opendir(g_dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = g_dir + "/" + name;
      // unlink fails on a directory, so rmdir takes over; it removes only an empty one, as the
      // cleanup does not descend.
      if (unlink(path.c_str()) != 0) rmdir(path.c_str());
    }
    closedir(d);
  }
  rmdir(g_dir.c_str());
}

// With start "/w", "corpus" becomes "/w/corpus"; "/c" and an empty path stay as they are.
std::string absolute(const std::string& start, const std::string& path) {
  return path.empty() || path[0] == '/' ? path : start + "/" + path;
}

// The arguments with every path made absolute against `start`.
void make_arguments_absolute(const std::string& start, int* argc, char*** argv) {
  // Static because argv points into both vectors after the return.
  static std::vector<std::string> texts;
  static std::vector<char*> pointers;
  bool artifact_prefix = false;
  for (int i = 0; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    if (i == 0) {
      // libFuzzer refuses a changed program name (so -fork needs an
      // absolute one from the caller).
    } else if (arg[0] != '-') {
      arg = absolute(start, arg);
    } else {
      for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="}) {
        const std::string f = flag;
        if (arg.compare(0, f.size(), f) == 0) arg = f + absolute(start, arg.substr(f.size()));
      }
      artifact_prefix = artifact_prefix || arg.compare(0, 17, "-artifact_prefix=") == 0;
    }
    texts.push_back(arg);
  }
  if (!artifact_prefix) texts.push_back("-artifact_prefix=" + start + "/");
  pointers.push_back((*argv)[0]);
  // Pointers are taken only once texts is complete, since a growing vector would move its strings
  // and leave earlier pointers dangling.
  for (size_t i = 1; i < texts.size(); ++i) pointers.push_back(texts[i].data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(texts.size());
  *argv = pointers.data();
}

}  // namespace

void enter_private_dir(const char* purpose, int* argc, char*** argv) {
  char start[4096];
  if (getcwd(start, sizeof start) == nullptr) {
    std::perror("getcwd");
    std::abort();
  }
  // Must precede chdir, while relative paths still refer to the starting directory.
  make_arguments_absolute(start, argc, argv);
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/" + purpose + "_fuzz_XXXXXX";
  // mkdtemp replaces the X's in place, so templ then holds the real directory name.
  if (mkdtemp(templ.data()) == nullptr || chdir(templ.c_str()) != 0) {
    std::perror("cannot make the fuzz directory");
    std::abort();
  }
  g_dir = templ;
  std::atexit(remove_private_dir);
  if (std::getenv("FUZZ_CONSOLE") == nullptr) {
    // Flushed first so that text already buffered still reaches the original output.
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      close(null);
    }
  }
}

const std::string& private_dir() { return g_dir; }

void write_bytes(const char* name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) broken(std::string("cannot write ") + name);
}

void remove_file(const char* name) { unlink(name); }

bool file_exists(const char* name) {
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return lstat(name, &st) == 0;
}

std::string read_bytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void broken(const std::string& what) {
  std::fprintf(stderr, "\n*** broken promise: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

bool one_of(int value, std::initializer_list<int> allowed) {
  for (int a : allowed)
    if (a == value) return true;
  return false;
}

}  // namespace fuzz_support
