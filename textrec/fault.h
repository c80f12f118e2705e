// Numbered faults and the error line number.
//
// Every failure of the toolkit or of a program is a Fault: it carries the
// error number and the error line number (the program section that was
// current when it was raised) and unwinds to the program's one error report.
#pragma once

#include <cstdint>
#include <string>

namespace textrec {

struct Fault {
  int16_t error_number = 0;
  int32_t error_line = 0;
  std::string file_name;    // file the fault concerns, empty when none
  int64_t input_line = 0;   // line of that input file being handled, 0 when none
  std::string words;        // plain words for this fault, when the error number's say too little
};

// Where the program stands in its input: the name and line counter of the
// file whose lines it is handling (set_current_input, text_input.h).  A
// fault raised without a file of its own names that file and its line.
struct InputPosition {
  const std::string* file_name = nullptr;  // empty text: the file is not open
  const int64_t* line = nullptr;
};

// The section currently running; raise_fault() copies it into the fault.
// Inline: programs set sections several times per input line.
namespace detail {
inline int32_t g_section = 0;
inline InputPosition g_input;
}
inline int32_t current_section() { return detail::g_section; }
// The line of the current input being handled (0 when there is none):
// inline, for a program that notes it for every line.
inline int64_t current_input_line() { return detail::g_input.line != nullptr ? *detail::g_input.line : 0; }
inline void set_section(int32_t section) { detail::g_section = section; }

// Sets a section for the lifetime of the scope and puts the previous one
// back on normal exit.  A fault has already taken its number when this
// destructor runs during unwinding, so restoring does no harm there.
class SectionScope {
 public:
  explicit SectionScope(int32_t section) : saved_(current_section()) { set_section(section); }
  ~SectionScope() { set_section(saved_); }
  SectionScope(const SectionScope&) = delete;
  SectionScope& operator=(const SectionScope&) = delete;

 private:
  int32_t saved_;
};

// The Fault that raise_fault would throw, for a failure that arrives in
// another form.
Fault make_fault(int error_number);

// A failed allocation, anywhere in the run (the library's std::bad_alloc):
// error 14, the error number of exhausted memory, with the plain words
// "out of memory" and no file, since no input line caused it.  Building it
// allocates nothing.
Fault out_of_memory_fault();

// Throws a Fault with the current section.  The file and input line are
// filled in from the file operation that raised it, when there is one.
[[noreturn]] void raise_fault(int error_number);
[[noreturn]] void raise_file_fault(int error_number, const std::string& file_name,
                                   int64_t input_line = 0);
// raise_fault with the plain words that the report gives for it.
[[noreturn]] void raise_fault_in_words(int error_number, const std::string& words);
// The same, with the plain words that the report gives for it.
[[noreturn]] void raise_explained_fault(int error_number, const std::string& file_name, const std::string& words);

}  // namespace textrec
