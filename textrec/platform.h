// The few operating-system calls the toolkit needs, the same on POSIX and
// on Windows.  Failures return -1 (or false) and leave errno set; Windows
// errors are translated to the errno values a POSIX system would give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace textrec::platform {

// Binary mode everywhere: no translation of CR LF or 1Ah.
int open_for_reading(const char* name);
int open_for_writing(const char* name, bool truncate);
bool is_directory(int fd);
int64_t file_size(int fd);                                   // -1 on failure
int64_t read_at(int fd, char* data, size_t size, int64_t offset);
bool seek_to(int fd, int64_t offset);
int64_t read_some(int fd, char* data, size_t size);          // 0 at the end
int64_t write_some(int fd, const char* data, size_t size);
int close_fd(int fd);
bool exists(const char* name);
// Renames; fails with errno EEXIST when the new name exists.
int rename_no_replace(const char* old_name, const char* new_name);
// The other names in the directory of `name` that differ from it only in
// letter case (with the directory part of `name` before them); none when
// the file system does not tell case apart anyway.
std::vector<std::string> names_in_other_case(const std::string& name);
// Which file a name stands for, links followed: two names of the same file
// (a symbolic or hard link, or another spelling of the name) give the same
// identity.  False when the name cannot be looked up.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};
bool file_identity(const char* name, FileIdentity& identity);
// The file that opening `name` for writing would create or empty, as an
// absolute path: symbolic links followed one after the other (also a last
// one that leads to no file yet), relative targets taken from the link's
// own directory.  The directories in it are left as they are spelt (two
// paths are one place when their names are the same and their directories
// the same file); on Windows, whose names do not tell letter case apart,
// the text is in upper case.  A name whose links cannot be followed (a
// loop) gives the path reached so far.
std::string output_destination(const char* name);
// Whether the name itself is a symbolic link (not followed).
bool is_symbolic_link(const char* name);
// Size of an open file without moving its position; -1 on failure.
int64_t size_of_open_file(int fd);
// Removes a file.
int remove_file(const char* name);
// Renames, replacing a file of the new name.
int rename_replacing(const char* old_name, const char* new_name);
// The value of an environment variable; false when it is not set.
bool environment_value(const char* name, std::string& value);
// Whether a byte separates directories in a path ('/'; also '\\' on Windows).
bool is_path_separator(char c);
// The separator a person types between a directory and a name.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif
// Whether a name stands for an existing directory (links followed).
bool names_directory(const char* name);
// The findings file (findings_output.cc): an interrupt ends it with the
// whole findings of `buffer` from `flushed` to `committed` and the text of
// set_findings_tail, around the exit status.  fd -1: there is none.
void set_findings_file(int fd, const char* buffer);
void set_findings_buffer_state(size_t flushed, size_t committed);
void set_findings_tail(const std::string& before_status, const std::string& after_status);
// Interrupts (SIGINT, SIGTERM, SIGHUP; Ctrl+C and Ctrl+Break on Windows)
// write `head`, the signal's name and then the text last given to
// set_stop_text on standard error, and end the program with 128 plus the
// signal's number (130, 143, 129).  The texts are copied; set_stop_text may
// be called at any time, also while an interrupt could arrive.  A signal
// that the program was started with set to be ignored (nohup, a background
// job of a script) stays ignored, as the one who started it asked.
void catch_stop_signals(const std::string& head);
void set_stop_text(const std::string& text);
// Bytes of stack between `position` and the end of the stack, or -1.
int64_t stack_bytes_below(const char* position, const char* base);
// The current directory ("" when unknown), entering another one, and
// whether a path is absolute.
std::string current_directory();
int change_directory(const char* name);
bool is_absolute_path(const std::string& path);
// Names and messages are UTF-8 on every system.  On Windows the arguments
// come from the UTF-16 command line and every file-system call above is
// made in UTF-16, so that a name outside the console's code page reaches
// the file system as it was typed.
#ifdef _WIN32
// Runs `program` with the UTF-16 arguments of wmain turned into UTF-8.
int run_with_utf8_arguments(int argc, wchar_t** argv, int (*program)(int, char**));
#endif
// A directory argument as it was meant: the Windows command line turns a
// closing backslash and quote ("D:\My Projects\") into a quote inside the
// argument, and no Windows name can hold a quote, so such a quote stands
// for the backslash.  Elsewhere the argument as it is.
std::string directory_argument(const std::string& argument);
// The system's own way of asking a program for its usage: "/?" on Windows,
// none elsewhere.
bool is_system_help_switch(const std::string& argument);
// An argument that the system's own habits make an option: on Windows one
// that starts with "/" and is not an existing directory ("/x"); none
// elsewhere, where such an argument is an absolute path.
bool is_system_option(const std::string& argument);
// Writes a message (UTF-8 text with line feeds) on standard error: on a
// Windows console as UTF-16, so that every name in it shows; otherwise the
// bytes as they are.
void write_message(const std::string& text);
// Prepares the console for the report: binary mode on Windows; on POSIX a
// console whose reader has gone (PROGRAM | head) must make the report's
// write fail, not kill the run before it has closed its files.
void prepare_console();
// Whether a program should ask for a key before it ends, so that a console
// that was opened for it alone (a double-click, a folder dropped on it)
// does not close before its messages can be read: when it is the only
// process attached to its console and its standard input is that console.
// Not when started from a console (the shell shares it) or with standard
// input redirected.  On Windows the program's end makes this decision
// (run_with_utf8_arguments) and then writes "Press a key to close".
inline bool should_pause_at_end(unsigned processes_on_console, bool input_is_console) {
  return processes_on_console == 1 && input_is_console;
}
// At the start of a run, before any file is opened: standard input, output
// and error that the program was started without (closed descriptors 0, 1,
// 2) are opened on the null device, so that no file the run opens takes
// their place and receives the console's or the messages' bytes.
void open_missing_standard_streams();

}  // namespace textrec::platform
