// What the reader notices about an input file while it reads it, for the
// warnings of warnings.h: a byte-order mark, line ends of line feeds alone,
// an end-of-file byte with more of the file after it.  Internal to the
// toolkit; each check costs a look per buffer or per rare byte, not per
// byte.
#pragma once

#include <string_view>

#include "textrec/file_table.h"

namespace textrec {

// After a buffer has been read: a mark at the start of the file, and
// whether the file holds a carriage return so far.
void look_at_buffer(FileEntry& f);
// At the end-of-file byte at pos, before the file is ended there.
void look_at_end_of_file_byte(const FileEntry& f);
void warn_lf_line_ends_of(FileEntry& f);
// A line feed kept inside a line: the file's lines end with line feeds
// alone when no carriage return has been met.  Once per file.
inline void look_at_kept_line_feed(FileEntry& f) {
  if (!f.cr_seen && !f.lf_line_ends_noted) warn_lf_line_ends_of(f);
}

// A line that holds line feeds, once it is read: in a file that has CR
// line ends, its line feeds end lines that are read as part of it.
void look_at_line_with_line_feeds(const FileEntry& f, std::string_view line);

}  // namespace textrec
