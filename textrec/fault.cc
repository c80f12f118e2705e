#include "textrec/fault.h"

#include "textrec/text_input.h"

namespace textrec {

namespace {
int g_current_input = 0;
thread_local const std::string* t_input_name = nullptr;
thread_local int64_t t_input_line = 0;
}

void set_current_input(int file_number) { g_current_input = file_number; }

void set_thread_input_line(const std::string* file_name, int64_t line) {
  t_input_name = file_name;
  t_input_line = line;
}

void raise_fault(int error_number) { throw make_fault(error_number); }

Fault make_fault(int error_number) {
  Fault f;
  f.error_number = static_cast<int16_t>(error_number);
  f.error_line = detail::g_section;
  if (t_input_name != nullptr) {
    f.file_name = *t_input_name;
    f.input_line = t_input_line;
  } else if (g_current_input != 0) {
    f.file_name = file_name_of(g_current_input);
    f.input_line = f.file_name.empty() ? 0 : lines_read(g_current_input);
  }
  return f;
}

void raise_file_fault(int error_number, const std::string& file_name, int64_t input_line) {
  Fault f;
  f.error_number = static_cast<int16_t>(error_number);
  f.error_line = detail::g_section;
  f.file_name = file_name;
  f.input_line = input_line;
  throw f;
}

}  // namespace textrec
