// Opening, closing and renaming files of the file table.
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "textrec/file_table.h"
#include "textrec/file_writer.h"
#include "textrec/platform.h"

namespace textrec {

namespace {

#ifndef EDQUOT
// Without an EDQUOT of its own the platform gets ENOSPC here, so open_error compares it in the
// default branch: a second case label with the same value would not compile.
#define EDQUOT ENOSPC
#endif

// Error numbers for refusals of the operating system.
int open_error(int err, FileMode mode) {
  switch (err) {
    case ENOENT: return mode == FileMode::input ? 53 : 76;
    case ENOTDIR: return 76;
    case EACCES: case EPERM: case EROFS: return 70;
    case EMFILE: case ENFILE: return 67;
    case ENAMETOOLONG: return 64;
    case EISDIR: case ELOOP: case ETXTBSY: return 75;
    case ENOSPC: return 61;
    default: return err == EDQUOT ? 61 : 57;
  }
}

// Two names that both match an input but for letter case: the input is
// not found, and the message names them.
[[noreturn]] void refuse_two_spellings(const Text& name, const std::vector<std::string>& others) {
  Text list;
  for (size_t i = 0; i < others.size(); ++i) {
    if (i > 0) list += i + 1 == others.size() ? " and " : ", ";
    list += others[i];
  }
  raise_explained_fault(53, name, "no file has exactly this name, and " + std::to_string(others.size()) +
                                      " differ from it only in letter case (" + list +
                                      "); rename or remove the ones not meant, so that one is left");
}

// Tries the exact name first and looks for other letter cases only on ENOENT, so a file refused
// for another reason is never swapped for a similar one. The caller reads errno, which is set back
// to ENOENT after a search without a match.
int open_input(const Text& name) {
  int fd = platform::open_for_reading(name.c_str());
  if (fd < 0 && errno == ENOENT) {
    const std::vector<std::string> others = platform::names_in_other_case(name);
    if (others.size() == 1) fd = platform::open_for_reading(others[0].c_str());
    else if (others.size() > 1) refuse_two_spellings(name, others);
    else errno = ENOENT;
  }
  return fd;
}

// Append mode: writing goes on after the content, or at the first 1Ah of
// the last 128 bytes, which is overwritten.
void position_for_append(FileEntry& f) {
  const int64_t size = platform::file_size(f.fd);
  if (size < 0) fail(57, f);
  int64_t where = size;
  const int64_t tail = size < 128 ? size : 128;
  char last[128];
  // With 1000 bytes the read starts at 872, so a 1Ah at last[100] gives position 972. If the read
  // fails or falls short, writing starts at the end.
  if (tail > 0 && platform::read_at(f.fd, last, static_cast<size_t>(tail), size - tail) == tail) {
    const void* eof = std::memchr(last, kEofByte, static_cast<size_t>(tail));
    if (eof) where = size - tail + (static_cast<const char*>(eof) - last);
  }
  if (!platform::seek_to(f.fd, where)) fail(57, f);
}

void release(FileEntry& f) {
  platform::close_fd(f.fd);
  f = FileEntry();
}

// Writes out what can be written and closes, never raising.
void close_quietly(FileEntry& f) {
  if (f.mode != FileMode::input) {
    try {
      flush_buffer(f);
    } catch (const Fault&) {
    }
  }
  release(f);
}

}  // namespace

namespace {
std::vector<Text> g_outputs_reached;  // a handful: the program's outputs
}

void note_output_reached(const Text& name) {
  if (!output_reached(name)) g_outputs_reached.push_back(name);
}

bool output_reached(const Text& name) {
  for (const Text& reached : g_outputs_reached)
    if (reached == name) return true;
  return false;
}

void open_text_file(const Text& name, int number, FileMode mode) {
  if (number < 1 || number > 255 || name.empty()) raise_file_fault(52, name);
  FileEntry& f = file_slot(number);
  if (f.open) raise_file_fault(55, name);
  if (name.find('\0') != Text::npos) raise_file_fault(64, name);
  if (mode != FileMode::input)
    for (const FileEntry* other = file_entries_begin(); other != file_entries_end(); ++other)
      if (other->open && other->name == name) raise_file_fault(55, name);
  // Memory first: a run short of it stops before the file is created or
  // emptied, and the entry is never open without its buffer.
  FileBuffer buffer = new_file_buffer();
  Text entry_name = name;
  // An interrupt from here on names the output: it may exist, empty, as
  // soon as the system has created it.
  if (mode != FileMode::input) refresh_stop_text(&name);
  int fd;
  if (mode == FileMode::input) fd = open_input(name);
  else fd = platform::open_for_writing(name.c_str(), mode == FileMode::output);
  if (fd < 0) {
    const int err = errno;
    if (mode != FileMode::input) refresh_stop_text();
    raise_file_fault(open_error(err, mode), name);
  }
  if (platform::is_directory(fd)) {
    platform::close_fd(fd);
    if (mode != FileMode::input) refresh_stop_text();
    raise_file_fault(75, name);
  }
  if (mode != FileMode::input) note_output_reached(name);
  f.open = true;
  f.mode = mode;
  f.name = std::move(entry_name);
  f.fd = fd;
  f.buffer = std::move(buffer);
  if (mode == FileMode::append) position_for_append(f);
  if (mode != FileMode::input) refresh_stop_text();  // in the order of the file numbers
}

void close_file(int number) {
  FileEntry& f = file_slot(number);
  if (!f.open) return;
  if (f.mode != FileMode::input && f.pos > 0) {
    try {
      flush_buffer(f);
    } catch (const Fault&) {
      // The entry is freed even though its bytes could not be written; left open, it would try
      // them again at the next close.
      release(f);
      throw;
    }
  }
  // Some write errors show up only at close, so a failure counts for an output, while for an input
  // nothing is lost.
  if (platform::close_fd(f.fd) != 0 && f.mode != FileMode::input && errno != EINTR) {
    // errno is saved and the name copied before the entry is reset, as the message needs both.
    const int err = errno;
    FileEntry copy_for_message;
    copy_for_message.name = f.name;
    f = FileEntry();
    fail(write_error_number(err), copy_for_message);
  }
  const bool output = f.mode != FileMode::input;
  f = FileEntry();
  if (output) refresh_stop_text();
}

// Tries each number even after a failure and throws the first fault at the end; later ones are
// dropped.
void close_all_files() {
  bool failed = false;
  Fault first;
  for (int n = 1; n <= 255; ++n) {
    try {
      close_file(n);
    } catch (const Fault& fault) {
      if (!failed) first = fault;
      failed = true;
    }
  }
  if (failed) throw first;
}

void close_output_quietly(const Text& name) {
  for (FileEntry* e = file_entries_begin(); e != file_entries_end(); ++e)
    if (e->open && e->mode != FileMode::input && e->name == name) close_quietly(*e);
}

void close_all_files_quietly() {
  for (FileEntry* e = file_entries_begin(); e != file_entries_end(); ++e)
    if (e->open) close_quietly(*e);
  refresh_stop_text();
}

// Follows the choice open_input makes, but returns an empty text where that would fail for want of
// a match or for having several.
Text input_name_on_disk(const Text& name) {
  if (platform::exists(name.c_str())) return name;
  const std::vector<std::string> others = platform::names_in_other_case(name);
  return others.size() == 1 ? others[0] : Text();
}

void rename_file(const Text& old_name, const Text& new_name, bool replace) {
  if (old_name.empty() || new_name.empty()) raise_fault(52);
  if (!platform::exists(old_name.c_str())) raise_file_fault(53, old_name);
  const int rc = replace ? platform::rename_replacing(old_name.c_str(), new_name.c_str())
                         : platform::rename_no_replace(old_name.c_str(), new_name.c_str());
  if (rc == 0) return;
  // A directory of the new name: no rename replaces it.
  if (platform::names_directory(new_name.c_str()))
    raise_explained_fault(5, new_name,
                          "this is a directory, and a rename cannot replace a directory (illegal function call); "
                          "remove or rename that directory and run again");
  switch (errno) {
    case EEXIST: case ENOTEMPTY: raise_file_fault(58, new_name);
    case ENOENT: raise_file_fault(platform::exists(old_name.c_str()) ? 76 : 53, new_name);
    case ENOTDIR: raise_file_fault(76, new_name);
    case EXDEV: raise_file_fault(74, new_name);
    default: raise_file_fault(5, new_name);
  }
}

void remove_file(const Text& name) {
  if (platform::remove_file(name.c_str()) == 0) return;
  raise_file_fault(errno == ENOENT ? 53 : errno == EACCES || errno == EPERM ? 70 : 75, name);
}

}  // namespace textrec
