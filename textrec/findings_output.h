// Where a writer of findings puts its bytes: standard error, or the file
// of --findings FILE.  Bytes are gathered in one fixed buffer and written
// out when it is full and at the end, so that memory stays flat however
// many findings a run has.
//
// A writer ends each whole unit of its format (a line, a result) with
// commit: an interrupt writes the committed bytes still in the buffer,
// then the tail set with set_tail, so that a findings file stopped by a
// signal still says, in its format, that the run did not finish.
#pragma once

#include <cstring>
#include <string_view>

#include "textrec/text_input.h"

namespace textrec {

struct FindingsOutput {
  int fd = -1;                    // the findings file; -1: standard error
  Text path;                      // as given, for messages
  bool failed = false;            // a write failed: the rest is dropped
  size_t used = 0;
  char* buffer = nullptr;         // kFindingsBuffer bytes, owned
};

constexpr size_t kFindingsBuffer = 64 * 1024;

// Standard error.
void open_findings_stderr(FindingsOutput& out);
// Creates the file at `path` (relative to the directory the program was
// started in, already made absolute by the caller).  False, with errno
// set, when it cannot be created.
bool open_findings_file(FindingsOutput& out, const Text& path, const Text& shown);

void put_slowly(FindingsOutput& out, std::string_view bytes);
inline void put(FindingsOutput& out, std::string_view bytes) {
  if (bytes.size() <= kFindingsBuffer - out.used) {
    std::memcpy(out.buffer + out.used, bytes.data(), bytes.size());
    out.used += bytes.size();
    return;
  }
  put_slowly(out, bytes);
}
// Where `size` bytes can be written in place, writing out the buffer first
// if they do not fit after what it holds; null when they are more than
// the buffer.  The bytes written there are added with `wrote`.
char* room_for(FindingsOutput& out, size_t size);
inline void wrote(FindingsOutput& out, const char* end) { out.used = static_cast<size_t>(end - out.buffer); }
// The bytes put so far end a whole unit.
void commit(FindingsOutput& out);
// What an interrupt writes after the committed bytes (file only).
void set_tail(FindingsOutput& out, const Text& before_status, const Text& after_status);
// Writes out the buffer; on the file, also closes it.  A failed write is
// said on standard error and ends the run with status 1
// (note_findings_lost).
void close_findings_output(FindingsOutput& out);
void flush_findings_output(FindingsOutput& out);

// `text` as a JSON string, quotes included: bytes that are not UTF-8 are
// written as the Latin-1 character of their value.
void append_json_string(Text& to, std::string_view text);
void put_json_string(FindingsOutput& out, std::string_view text);
// The same written at `to`, which has room for 2 + 6 * text.size() bytes;
// returns the end.
char* write_json_string(char* to, std::string_view text);
void put_number(FindingsOutput& out, int64_t n);

}  // namespace textrec
