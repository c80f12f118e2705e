#include "textrec/fault.h"

namespace textrec {

namespace {
int32_t g_section = 0;
}

int32_t current_section() { return g_section; }
void set_section(int32_t section) { g_section = section; }

void raise_fault(int error_number) {
  Fault f;
  f.error_number = static_cast<int16_t>(error_number);
  f.error_line = g_section;
  throw f;
}

void raise_file_fault(int error_number, const std::string& file_name, int64_t input_line) {
  Fault f;
  f.error_number = static_cast<int16_t>(error_number);
  f.error_line = g_section;
  f.file_name = file_name;
  f.input_line = input_line;
  throw f;
}

}  // namespace textrec
