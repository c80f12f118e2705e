#include "textrec/file_table.h"

#include <array>

namespace textrec {

std::array<FileEntry, 256> g_file_table;

FileBuffer new_file_buffer() { return FileBuffer(new (kPageAlignment) char[kBufferSize + kBufferSlack]()); }

FileEntry* file_entries_begin() { return g_file_table.data(); }
FileEntry* file_entries_end() { return g_file_table.data() + g_file_table.size(); }

void fail(int error_number, const FileEntry& f) { raise_file_fault(error_number, f.name, f.line_no); }

// The entries never move, so a fault can read the current input's name and
// line through pointers (empty name: not open).
void set_current_input(int file_number) {
  if (file_number < 1 || file_number > 255) {
    detail::g_input = InputPosition();
    return;
  }
  const FileEntry& f = g_file_table[static_cast<size_t>(file_number)];
  detail::g_input = InputPosition{&f.name, &f.line_no};
}

int64_t lines_read(int number) {
  if (number < 1 || number > 255 || !g_file_table[static_cast<size_t>(number)].open) return 0;
  return g_file_table[static_cast<size_t>(number)].line_no;
}

Text file_name_of(int number) {
  if (number < 1 || number > 255 || !g_file_table[static_cast<size_t>(number)].open) return Text();
  return g_file_table[static_cast<size_t>(number)].name;
}

}  // namespace textrec
