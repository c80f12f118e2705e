// What an interrupt says: the outputs that were open, and so are left
// incomplete, kept up to date as outputs are opened and closed.
#include <new>

#include "textrec/file_table.h"
#include "textrec/findings.h"
#include "textrec/output_directory.h"
#include "textrec/platform.h"

namespace textrec {

namespace {

bool g_catching = false;

void put_stop_text(const Text* opening) {
  std::vector<const Text*> outputs;
  for (const FileEntry* f = file_entries_begin(); f != file_entries_end(); ++f)
    if (f->open && f->mode != FileMode::input) outputs.push_back(&f->name);
  if (opening != nullptr) outputs.push_back(opening);
  Text text;
  if (outputs.empty()) {
    text = "; no output was being written, and no input was changed\n";
  } else {
    text = " while writing ";
    for (size_t i = 0; i < outputs.size(); ++i) {
      if (i > 0) text += i + 1 == outputs.size() ? " and " : ", ";
      text += shown_path(*outputs[i]);
    }
    text += outputs.size() == 1 ? ", which is incomplete" : ", which are incomplete";
    text += "; no input was changed\n";
  }
  platform::set_stop_text(text);
}

}  // namespace

// Also called as files are closed after a fault, where nothing may raise:
// when there is no memory to put the text together, the last one stays,
// which at worst names a file that is complete as incomplete.
void refresh_stop_text(const Text* opening) {
  if (!g_catching) return;
  try {
    put_stop_text(opening);
  } catch (const std::bad_alloc&) {
  }
}

void catch_interrupts(const char* program) {
  g_catching = true;
  platform::catch_stop_signals(Text(program) + ": stopped by ");
  refresh_stop_text();
}

}  // namespace textrec
