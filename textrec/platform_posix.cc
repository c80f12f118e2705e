// POSIX side of the platform calls.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "textrec/platform.h"
#include "textrec/stop_text.h"
#include "textrec/text_input.h"

namespace textrec::platform {

int open_for_reading(const char* name) { return ::open(name, O_RDONLY | O_CLOEXEC); }

int open_for_writing(const char* name, bool truncate) {
  // Without truncation the file is opened for reading as well, and its bytes stay. Either way a
  // missing file is created, its 0666 permissions narrowed by the umask.
  return ::open(name, (truncate ? O_WRONLY | O_TRUNC : O_RDWR) | O_CREAT | O_CLOEXEC, 0666);
}

bool is_directory(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// Moves the file position to the end, unlike size_of_open_file, so a read_some after it needs a
// seek_to first. What cannot seek, such as a pipe, gives -1.
int64_t file_size(int fd) { return lseek(fd, 0, SEEK_END); }

// Leaves the file position alone. Fewer bytes than asked may come back; only a call interrupted
// before it read anything is repeated.
int64_t read_at(int fd, char* data, size_t size, int64_t offset) {
  ssize_t n;
  do n = pread(fd, data, size, offset);
  while (n < 0 && errno == EINTR);
  return n;
}

bool seek_to(int fd, int64_t offset) { return lseek(fd, offset, SEEK_SET) == offset; }

int64_t read_some(int fd, char* data, size_t size) {
  ssize_t n;
  do n = ::read(fd, data, size);
  while (n < 0 && errno == EINTR);
  return n;
}

// May write only part of the bytes; the caller goes on from the count returned.
int64_t write_some(int fd, const char* data, size_t size) {
  ssize_t n;
  do n = ::write(fd, data, size);
  while (n < 0 && errno == EINTR);
  return n;
}

int close_fd(int fd) { return ::close(fd); }

bool exists(const char* name) {
  struct stat st;
  // lstat does not follow links, so a symbolic link that leads nowhere still counts as existing.
  return lstat(name, &st) == 0;
}

int rename_no_replace(const char* old_name, const char* new_name) {
  int rc = renameat2(AT_FDCWD, old_name, AT_FDCWD, new_name, RENAME_NOREPLACE);
  // These two errors mean that the flag or the call is not supported. Any other failure, EEXIST
  // included, goes back to the caller as it is.
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // This file system cannot refuse an existing target by itself.
    if (exists(new_name)) {
      // The successful lstat leaves the earlier EINVAL or ENOSYS in errno, so the promised value
      // is set by hand.
      errno = EEXIST;
      return -1;
    }
    rc = ::rename(old_name, new_name);
  }
  return rc;
}

std::vector<std::string> names_in_other_case(const std::string& name) {
  const size_t slash = name.rfind('/');
  // "out/A.TXT" gives directory "out" and prefix "out/"; "/A.TXT" needs "/" spelt out, as the text
  // before its slash is empty; "A.TXT" searches "." but keeps an empty prefix, so results carry no
  // "./".
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  const std::string prefix = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  std::vector<std::string> found;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return found;
  while (dirent* e = readdir(d)) {
    if (same_but_for_case(e->d_name, base) && base != e->d_name) found.push_back(prefix + e->d_name);
  }
  closedir(d);
  // readdir gives entries in no set order; sorting makes the result repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

bool file_identity(const char* name, FileIdentity& identity) {
  struct stat st;
  if (stat(name, &st) != 0) return false;
  identity.device = static_cast<uint64_t>(st.st_dev);
  identity.file = static_cast<uint64_t>(st.st_ino);
  return true;
}

namespace {

// The target of a symbolic link, or "" when it cannot be read.
std::string link_target(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return std::string();
    // readlink cuts a long target without an error, so only a count below the buffer's size proves
    // it whole. A target of exactly 256 bytes is read again with 512.
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

}  // namespace

std::string output_destination(const char* name) {
  std::string path = name;
  if (path.empty()) return path;
  if (path[0] != '/') path = current_directory() + "/" + path;
  // As many links as the system itself follows before it gives up.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    // Stops at the first name that is missing or no link, which is how a link to a file not yet
    // made yields that file's path.
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    const std::string target = link_target(path);
    if (target.empty()) break;
    // A link "/a/x" with target "../b" becomes "/a/../b"; the ".." stays in the path.
    path = target[0] == '/' ? target : path.substr(0, path.rfind('/') + 1) + target;
  }
  return path;
}

bool is_symbolic_link(const char* name) {
  struct stat st;
  return lstat(name, &st) == 0 && S_ISLNK(st.st_mode);
}

int64_t size_of_open_file(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

int remove_file(const char* name) { return ::unlink(name); }

int rename_replacing(const char* old_name, const char* new_name) { return ::rename(old_name, new_name); }

bool is_path_separator(char c) { return c == '/'; }

bool names_directory(const char* name) {
  struct stat st;
  return stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

bool environment_value(const char* name, std::string& value) {
  const char* text = std::getenv(name);
  if (text == nullptr) return false;
  value = text;
  return true;
}

namespace {

// Runs inside the signal handler, so it uses plain write, not stdio. It carries on after a partial
// write and gives up on an error.
void write_all(const char* text, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(2, text, size);
    if (n <= 0) return;
    text += n;
    size -= static_cast<size_t>(n);
  }
}

void write_all_to(int fd, const char* text, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, text, size);
    if (n <= 0) return;
    text += n;
    size -= static_cast<size_t>(n);
  }
}

void on_stop_signal(int signal_number) {
  const char* name = signal_number == SIGINT ? "SIGINT" : signal_number == SIGTERM ? "SIGTERM" : "SIGHUP";
  stop_text::write_message(name, write_all);
  stop_text::write_findings_end(128 + signal_number, write_all_to);
  // _exit skips exit handlers and stdio flushing, neither of which may run in a signal handler.
  _exit(128 + signal_number);
}

}  // namespace

void catch_stop_signals(const std::string& head) {
  // Set before the handlers are installed, so that an interrupt arriving at once finds its head
  // text.
  stop_text::set_head(head);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = on_stop_signal;
  // Blocks other signals while the handler runs, so a second interrupt cannot cut into its output.
  sigfillset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction at_start;
    if (sigaction(signal_number, nullptr, &at_start) == 0 && at_start.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
}

void set_stop_text(const std::string& text) { stop_text::set_text(text); }

int64_t stack_bytes_below(const char* position, const char* base) {
  struct rlimit limit;
  // 8 MiB (8388608 bytes) stands in when the limit is unknown or unlimited.
  int64_t size = 8 << 20;
  if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    size = static_cast<int64_t>(limit.rlim_cur);
  // Takes the distance either way, so the direction of stack growth does not matter. With 8 MiB
  // and 1 MiB used, 7340032 bytes remain.
  const int64_t used = base > position ? base - position : position - base;
  return size - used;
}

// (On the heap: the run may have a small stack, and a path may be long.)
std::string current_directory() {
  std::string buf(256, '\0');
  for (;;) {
    if (getcwd(buf.data(), buf.size()) != nullptr) {
      // Cuts the string at getcwd's closing NUL; otherwise the buffer's spare zero bytes would
      // stay part of the path.
      buf.resize(std::strlen(buf.c_str()));
      return buf;
    }
    // Only ERANGE means that the buffer is too small; for other errors, such as a removed
    // directory, a larger one would not help.
    if (errno != ERANGE) return std::string();
    buf.resize(buf.size() * 2);
  }
}

int change_directory(const char* name) { return chdir(name); }

bool is_absolute_path(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string directory_argument(const std::string& argument) { return argument; }

bool is_system_help_switch(const std::string&) { return false; }

bool is_system_option(const std::string&) { return false; }

void write_message(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void prepare_console() { std::signal(SIGPIPE, SIG_IGN); }

void open_missing_standard_streams() {
  // Each open takes the lowest free descriptor: the closed one.
  for (int fd = 0; fd <= 2; ++fd) {
    // Going upwards matters: with 0 and 2 closed, the first open yields 0 and the next yields 2. A
    // descriptor that landed elsewhere is closed again.
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) ::close(null);
  }
}

}  // namespace textrec::platform

#endif
