// Windows side of the platform calls.
#ifdef _WIN32

#include <fcntl.h>
#include <direct.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "textrec/platform.h"

namespace textrec::platform {

namespace {

// A Windows error as the errno value the callers map to error numbers.
int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return ENOENT;
    case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_DRIVE: return ENOTDIR;
    case ERROR_ALREADY_EXISTS: case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME: case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    default: return EIO;
  }
}

bool names_directory(const char* name) {
  const DWORD attributes = GetFileAttributesA(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int open_for_reading(const char* name) {
  const int fd = _open(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0 && errno == EACCES && names_directory(name)) errno = EISDIR;
  return fd;
}

int open_for_writing(const char* name, bool truncate) {
  const int fd = _open(name, (truncate ? _O_WRONLY | _O_TRUNC : _O_RDWR) | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                       _S_IREAD | _S_IWRITE);
  if (fd < 0 && errno == EACCES && names_directory(name)) errno = EISDIR;
  return fd;
}

bool is_directory(int fd) {
  struct _stat64 st;
  return _fstat64(fd, &st) == 0 && (st.st_mode & _S_IFDIR);
}

int64_t file_size(int fd) { return _lseeki64(fd, 0, SEEK_END); }

int64_t read_at(int fd, char* data, size_t size, int64_t offset) {
  if (_lseeki64(fd, offset, SEEK_SET) != offset) return -1;
  return _read(fd, data, static_cast<unsigned>(size));
}

bool seek_to(int fd, int64_t offset) { return _lseeki64(fd, offset, SEEK_SET) == offset; }

// read_at moves the one file position here: no two threads may use it.
int64_t shared_read_position(int) { return -1; }

int64_t read_some(int fd, char* data, size_t size) { return _read(fd, data, static_cast<unsigned>(size)); }

int64_t write_some(int fd, const char* data, size_t size) {
  return _write(fd, data, static_cast<unsigned>(size));
}

int close_fd(int fd) { return _close(fd); }

bool exists(const char* name) { return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES; }

int rename_no_replace(const char* old_name, const char* new_name) {
  if (MoveFileExA(old_name, new_name, 0)) return 0;
  errno = errno_of(GetLastError());
  return -1;
}

// Windows file names do not tell letter case apart.
std::string find_other_case(const std::string&) { return std::string(); }

// Threads are left where the system puts them.
std::vector<int> allowed_processors() { return {}; }
int current_processor() { return -1; }
bool hold_to_processors(const int*, size_t) { return false; }

int64_t address_space_limit() { return 0; }  // a job object's limit is not looked for

int64_t stack_bytes_below(const char* position, const char*) {
  ULONG_PTR low = 0, high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  return reinterpret_cast<ULONG_PTR>(position) > low ? reinterpret_cast<ULONG_PTR>(position) - low : -1;
}

std::string current_directory() {
  char buf[4096];
  return _getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

int change_directory(const char* name) { return _chdir(name); }

bool is_absolute_path(const std::string& path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() > 1 && path[1] == ':');
}

void prepare_console() { _setmode(_fileno(stdout), _O_BINARY); }

}  // namespace textrec::platform

#endif
