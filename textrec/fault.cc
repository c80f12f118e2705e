/*
 * Builds and throws Faults from shared state: the current section, and the name and line counter
 * of the current input, are copied when the Fault is built, so later changes to them don't alter
 * it. Faults about a named file carry that name and ignore the current input.
 */
#include "textrec/fault.h"

namespace textrec {

void raise_fault(int error_number) { throw make_fault(error_number); }

void raise_fault_in_words(int error_number, const std::string& words) {
  Fault f = make_fault(error_number);
  f.words = words;
  throw f;
}

Fault make_fault(int error_number) {
  Fault f;
  f.error_number = static_cast<int16_t>(error_number);
  f.error_line = detail::g_section;
  const InputPosition& input = detail::g_input;
  if (input.file_name != nullptr && !input.file_name->empty()) {
    f.file_name = *input.file_name;
    f.input_line = *input.line;
  }
  return f;
}

Fault out_of_memory_fault() {
  Fault f;
  f.error_number = 14;
  f.error_line = detail::g_section;
  f.words = "out of memory";  // short enough to be held without an allocation
  return f;
}

namespace {

// A fault of the current section that concerns the named file.
Fault file_fault(int error_number, const std::string& file_name) {
  Fault f;
  f.error_number = static_cast<int16_t>(error_number);
  f.error_line = detail::g_section;
  f.file_name = file_name;
  return f;
}

}  // namespace

void raise_file_fault(int error_number, const std::string& file_name, int64_t input_line) {
  Fault f = file_fault(error_number, file_name);
  f.input_line = input_line;
  throw f;
}

void raise_explained_fault(int error_number, const std::string& file_name, const std::string& words) {
  Fault f = file_fault(error_number, file_name);
  f.words = words;
  throw f;
}

}  // namespace textrec
