// What an interrupt says: the outputs that were open, and so are left
// incomplete, kept up to date as outputs are opened and closed.
#include "textrec/file_table.h"
#include "textrec/findings.h"
#include "textrec/output_directory.h"
#include "textrec/platform.h"

namespace textrec {

namespace {
bool g_catching = false;
}

void refresh_stop_text(const Text* opening) {
  if (!g_catching) return;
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

void catch_interrupts(const char* program) {
  g_catching = true;
  platform::catch_stop_signals(Text(program) + ": stopped by ");
  refresh_stop_text();
}

}  // namespace textrec
