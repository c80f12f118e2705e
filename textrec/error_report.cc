// The error report that ends a run after a fault.
#include <cstdio>

#include "textrec/platform.h"
#include "textrec/text_output.h"

namespace textrec {

namespace {

const char* g_stack_base = nullptr;
bool g_report_running = false;

[[gnu::noinline]] const char* stack_position() {
  return static_cast<const char*>(__builtin_frame_address(0));
}

// The console line of a fault raised inside the report itself.
void write_fatal_message(const Fault& inner, const Fault& outer) {
  const Text text = join({"Fatal fault: error ", trimmed_number_text(inner.error_number), " at line ",
                          trimmed_number_text(inner.error_line), " in the report of error ",
                          trimmed_number_text(outer.error_number), " at line ",
                          trimmed_number_text(outer.error_line)});
  try {
    print_item(kConsole, "", Sep::line_end);
    print_item(kConsole, text, Sep::line_end);
  } catch (const Fault&) {
  }
}

}  // namespace

void install_error_report() {
  g_stack_base = stack_position();
  platform::binary_console();
  g_report_running = false;
}

int32_t free_stack_space() {
  if (g_stack_base == nullptr) return 0;
  int64_t free_bytes = platform::stack_bytes_below(stack_position(), g_stack_base);
  if (free_bytes < 0) free_bytes = 0;
  if (free_bytes > INT32_MAX) free_bytes = INT32_MAX;
  return static_cast<int32_t>(free_bytes);
}

int report_fault(const Fault& fault, void (*program_steps)(const Fault&)) {
  g_report_running = true;
  try {
    print_item(kConsole, "erreur ", Sep::comma);
    print_item(kConsole, fault.error_number, Sep::comma);
    print_item(kConsole, fault.error_line, Sep::comma);
    print_item(kConsole, free_stack_space(), Sep::line_end);
    if (program_steps != nullptr) program_steps(fault);
  } catch (const Fault& inner) {
    write_fatal_message(inner, fault);
  }
  close_all_files_quietly();
  std::fflush(stdout);
  g_report_running = false;
  return 1;
}

}  // namespace textrec
