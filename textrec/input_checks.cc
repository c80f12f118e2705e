/*
 * Notices oddities in an input file while it is read and hands them to the warnings, without
 * moving the read position. fill calls look_at_buffer after each read that brings bytes. The
 * cr_seen kept there separates the two line-feed warnings: line feeds alone before a CR is met,
 * mixed line ends after.
 */
#include "textrec/input_checks.h"

#include <cstring>
#include <string_view>

#include "textrec/platform.h"
#include "textrec/warnings.h"

namespace textrec {

void look_at_buffer(FileEntry& f) {
  const char* buf = f.buffer.get();
  if (f.buffer_offset == 0) {
    const std::string_view start(buf, f.len);
    if (start.starts_with("\xEF\xBB\xBF")) warn_byte_order_mark(f.name, "EF BB BF");
    else if (start.starts_with("\xFF\xFE")) warn_byte_order_mark(f.name, "FF FE");
    else if (start.starts_with("\xFE\xFF")) warn_byte_order_mark(f.name, "FE FF");
  }
  // Only the bytes before an end-of-file byte belong to the file.
  if (!f.cr_seen) {
    const void* eof = std::memchr(buf, kEofByte, f.len);
    const size_t size = eof ? static_cast<size_t>(static_cast<const char*>(eof) - buf) : f.len;
    f.cr_seen = std::memchr(buf, '\r', size) != nullptr;
  }
}

void look_at_end_of_file_byte(const FileEntry& f) {
  // Counts the bytes through the 1Ah itself: for "ab", 1Ah, "cd", pos 2 gives position 3, and size
  // 5 leaves 2 bytes to report.
  const int64_t position = f.buffer_offset + static_cast<int64_t>(f.pos) + 1;
  const int64_t size = platform::size_of_open_file(f.fd);
  if (size <= position) return;
  // The 1Ah has not been taken, so a line it would start is not yet in line_no.
  warn_early_end_of_file(f.name, f.line_no + (f.line_pending ? 1 : 0), position, size - position);
}

void look_at_line_with_line_feeds(const FileEntry& f, std::string_view line) {
  if (!f.cr_seen || f.lf_line_ends_noted) return;
  int64_t line_feeds = 0;
  for (const char c : line) line_feeds += c == '\n';
  warn_mixed_line_ends(f.name, f.line_no, line_feeds);
}

void warn_lf_line_ends_of(FileEntry& f) {
  f.lf_line_ends_noted = true;
  warn_lf_line_ends(f.name);
}

}  // namespace textrec
