// Windows side of the platform calls.
#ifdef _WIN32

#include <fcntl.h>
#include <direct.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "textrec/platform.h"
#include "textrec/stop_text.h"

namespace textrec::platform {

namespace {

// A Windows error as the errno value the callers map to error numbers.
int errno_of(DWORD error) {
  // A missing last name gives ENOENT while a missing directory or drive on the way gives ENOTDIR,
  // so callers can tell the two apart. Errors without a case of their own become EIO.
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

// Names and messages are UTF-8 inside the programs and UTF-16 in every
// call made here.  Bytes that are not UTF-8 become U+FFFD.
std::wstring utf16(const char* text) {
  // The length -1 makes the count include the ending NUL, so "ab" gives 3, empty text gives 1 and
  // a failure gives 0. The last two both return an empty string, and the final resize drops the
  // NUL.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (size <= 1) return std::wstring();
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), size);
  wide.resize(static_cast<size_t>(size) - 1);
  return wide;
}

std::string utf8(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  text.resize(static_cast<size_t>(size) - 1);
  return text;
}

}  // namespace

bool names_directory(const char* name) {
  const DWORD attributes = GetFileAttributesW(utf16(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The runtime reports a directory as EACCES, so a second lookup after the failure turns that into
// EISDIR. Binary mode keeps CR LF pairs and 1Ah bytes as they stand in the file.
int open_for_reading(const char* name) {
  const int fd = _wopen(utf16(name).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0 && errno == EACCES && names_directory(name)) errno = EISDIR;
  return fd;
}

// Without truncate an existing file keeps its bytes and can also be read through the descriptor;
// with it the file is emptied and write-only. Either way a missing file is created.
int open_for_writing(const char* name, bool truncate) {
  const int fd = _wopen(utf16(name).c_str(), (truncate ? _O_WRONLY | _O_TRUNC : _O_RDWR) | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                        _S_IREAD | _S_IWRITE);
  if (fd < 0 && errno == EACCES && names_directory(name)) errno = EISDIR;
  return fd;
}

bool is_directory(int fd) {
  struct _stat64 st;
  return _fstat64(fd, &st) == 0 && (st.st_mode & _S_IFDIR);
}

// Leaves the file position at the end, so a sequential read or write afterwards needs seek_to
// first; size_of_open_file gets the size without moving it.
int64_t file_size(int fd) { return _lseeki64(fd, 0, SEEK_END); }

// Moves the descriptor's one position rather than reading beside it, so threads that share a
// descriptor must not call this at the same time. Returns 0 at the end of the file and -1 on
// failure.
int64_t read_at(int fd, char* data, size_t size, int64_t offset) {
  if (_lseeki64(fd, offset, SEEK_SET) != offset) return -1;
  return _read(fd, data, static_cast<unsigned>(size));
}

bool seek_to(int fd, int64_t offset) { return _lseeki64(fd, offset, SEEK_SET) == offset; }

int64_t read_some(int fd, char* data, size_t size) { return _read(fd, data, static_cast<unsigned>(size)); }

int64_t write_some(int fd, const char* data, size_t size) {
  return _write(fd, data, static_cast<unsigned>(size));
}

int close_fd(int fd) { return _close(fd); }

bool exists(const char* name) { return GetFileAttributesW(utf16(name).c_str()) != INVALID_FILE_ATTRIBUTES; }

// With no flags the move fails when the new name exists (EEXIST), and a file is not copied to
// another volume (EXDEV).
int rename_no_replace(const char* old_name, const char* new_name) {
  if (MoveFileExW(utf16(old_name).c_str(), utf16(new_name).c_str(), 0)) return 0;
  errno = errno_of(GetLastError());
  return -1;
}

// Windows file names do not tell letter case apart.
std::vector<std::string> names_in_other_case(const std::string&) { return {}; }

bool file_identity(const char* name, FileIdentity& identity) {
  // Asking for no access rights and sharing everything lets this open a file that is in use
  // elsewhere; the backup flag is what allows a directory to be opened.
  const HANDLE file = CreateFileW(utf16(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (!known) return false;
  identity.device = info.dwVolumeSerialNumber;
  // The two halves form one 64-bit number: high 1 and low 2 give 4294967298. It identifies a file
  // only together with the volume number.
  identity.file = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

// Brings different spellings of one path to the same text: in C:\work, both "out/a.txt" and
// "OUT\A.TXT" become C:\WORK\OUT\A.TXT. Only the letters a to z are raised. When the full path
// cannot be had, the name comes back as given.
std::string output_destination(const char* name) {
  const std::wstring wide = utf16(name);
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return name;
  std::wstring full(size, L'\0');
  const DWORD n = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  // The first call's size counts the ending NUL but a successful second call's length does not, so
  // n >= size means the path no longer fits, as when the current directory changed in between.
  if (n == 0 || n >= size) return name;
  full.resize(n);
  for (wchar_t& c : full) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
    if (c == L'/') c = L'\\';
  }
  return utf8(full.c_str());
}

// Any reparse point counts, a junction as well as a symbolic link.
bool is_symbolic_link(const char* name) {
  const DWORD attributes = GetFileAttributesW(utf16(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

int64_t size_of_open_file(int fd) {
  struct _stat64 st;
  return _fstat64(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

int remove_file(const char* name) {
  if (DeleteFileW(utf16(name).c_str())) return 0;
  errno = errno_of(GetLastError());
  return -1;
}

int rename_replacing(const char* old_name, const char* new_name) {
  if (MoveFileExW(utf16(old_name).c_str(), utf16(new_name).c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
  errno = errno_of(GetLastError());
  return -1;
}

bool is_path_separator(char c) { return c == '/' || c == '\\'; }

bool environment_value(const char* name, std::string& value) {
  const char* text = std::getenv(name);
  if (text == nullptr) return false;
  value = text;
  return true;
}

namespace {

// Goes straight to the handle, past the buffer and lock of stderr, which another thread may hold
// when the event arrives.
void write_all(const char* text, size_t size) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(size), &written, nullptr);
}

// Runs on a thread of its own, which the console starts for the event.
BOOL WINAPI on_console_event(DWORD event) {
  const char* name;
  int number;
  switch (event) {
    case CTRL_C_EVENT: name = "Ctrl+C"; number = 2; break;         // as SIGINT
    case CTRL_BREAK_EVENT: name = "Ctrl+Break"; number = 15; break;  // as SIGTERM
    case CTRL_CLOSE_EVENT: name = "closing the console"; number = 1; break;  // as SIGHUP
    default: return FALSE;
  }
  // The same status, 128 plus the number, goes into the findings file and to the system: 130 for
  // Ctrl+C, 143 for Ctrl+Break, 129 for closing. Both texts must be written before ExitProcess,
  // which does not return.
  stop_text::write_message(name, write_all);
  stop_text::write_findings_end(128 + number, [](int fd, const char* bytes, size_t size) {
    _write(fd, bytes, static_cast<unsigned>(size));
  });
  ExitProcess(static_cast<UINT>(128 + number));
  return TRUE;
}

}  // namespace

void catch_stop_signals(const std::string& head) {
  // The head is filled before the handler is installed, since an event may arrive at once and the
  // handler reads it without a lock.
  stop_text::set_head(head);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void set_stop_text(const std::string& text) { stop_text::set_text(text); }

// The stack grows downward, so the room left is the distance to its low limit: position 0x5000
// over limit 0x2000 gives 12288 bytes. A position at or below the limit gives -1.
int64_t stack_bytes_below(const char* position, const char*) {
  ULONG_PTR low = 0, high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  return reinterpret_cast<ULONG_PTR>(position) > low ? reinterpret_cast<ULONG_PTR>(position) - low : -1;
}

std::string current_directory() {
  std::vector<wchar_t> buf(32768);
  return _wgetcwd(buf.data(), static_cast<int>(buf.size())) ? utf8(buf.data()) : std::string();
}

int change_directory(const char* name) { return _wchdir(utf16(name).c_str()); }

bool is_absolute_path(const std::string& path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() > 1 && path[1] == ':');
}

namespace {

// At the end of a run whose console was opened for it alone: asks for a
// key, so that the console stays until the person has read it.  Any key
// closes it, Ctrl+C included (read as a key, not as an interrupt).
void pause_if_console_is_own() {
  // The call returns the full number of attached processes even when the array is too small, so
  // two slots are enough.
  DWORD processes[2];
  const DWORD attached = GetConsoleProcessList(processes, 2);
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  const bool input_is_console = input != INVALID_HANDLE_VALUE && input != nullptr && GetConsoleMode(input, &mode);
  if (!should_pause_at_end(attached, input_is_console)) return;
  std::fflush(stdout);
  write_message("Press a key to close\n");
  // Without line input a single key is delivered at once, with no need for Enter.
  SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
  // Drops keys typed during the run, which would otherwise close the console before anyone has
  // read it.
  FlushConsoleInputBuffer(input);
  INPUT_RECORD record;
  DWORD read = 0;
  // Key releases, mouse and window events are passed over; a failed read ends the wait.
  while (ReadConsoleInputW(input, &record, 1, &read) && read == 1)
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) break;
  SetConsoleMode(input, mode);
}

}  // namespace

int run_with_utf8_arguments(int argc, wchar_t** argv, int (*program)(int, char**)) {
  std::vector<std::string> texts;
  for (int i = 0; i < argc; ++i) texts.push_back(utf8(argv[i]));
  std::vector<char*> args;
  // Pointers are taken only after all the texts are in place, because a growing vector moves its
  // strings and would leave earlier pointers dangling. The texts must outlive the call of program.
  for (std::string& text : texts) args.push_back(text.data());
  args.push_back(nullptr);
  const int status = program(argc, args.data());
  pause_if_console_is_own();
  return status;
}

// In "C:\my dir\" the last backslash escapes the closing quote, so the argument arrives as C:\my
// dir" and the quote is turned back into a backslash. A lone quote is left as it is.
std::string directory_argument(const std::string& argument) {
  if (argument.size() > 1 && argument.back() == '"') return argument.substr(0, argument.size() - 1) + "\\";
  return argument;
}

bool is_system_help_switch(const std::string& argument) { return argument == "/?"; }

// A leading slash can also begin a path, so an argument that names an existing directory is not
// taken as an option.
bool is_system_option(const std::string& argument) {
  return !argument.empty() && argument[0] == '/' && !names_directory(argument.c_str());
}

void write_message(const std::string& text) {
  const HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console, which gets UTF-16 whatever its code page; a file or
  // pipe gets the UTF-8 bytes unchanged.
  if (console != INVALID_HANDLE_VALUE && console != nullptr && GetConsoleMode(console, &mode)) {
    // Text still buffered in stderr must go out first, or it would appear after this message.
    std::fflush(stderr);
    const std::wstring wide = utf16(text.c_str());
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// In text mode the runtime would turn the CR LF that console_line_end writes into CR CR LF.
void prepare_console() { _setmode(_fileno(stdout), _O_BINARY); }

// The C runtime keeps descriptors 0 to 2 for the standard handles, marked
// as having no console when the program was started without them, so a
// file the run opens never takes their place.
void open_missing_standard_streams() {}

}  // namespace textrec::platform

#endif
