// The error report that ends a run after a fault.
#include <cstdio>
#include <new>
#include <vector>

#include "textrec/file_table.h"
#include "textrec/output_directory.h"
#include "textrec/findings.h"
#include "textrec/platform.h"
#include "textrec/text_output.h"

namespace textrec {

namespace {

const char* g_stack_base = nullptr;
bool g_report_running = false;
const char* g_program = nullptr;
const char* (*g_explain)(const Fault&) = nullptr;
std::vector<Text> g_run_outputs;

struct Meaning {
  int error_number;
  const char* words;
};

const Meaning kMeanings[] = {
    {5, "a record is too short or lacks a separator needed to cut it (illegal call)"},
    {6, "a number does not fit its field (overflow)"},
    {13, "a number's type suffix does not fit its value (type mismatch)"},
    {14, "a line or text is longer than 32767 bytes (out of text space)"},
    {52, "bad file name or number"},
    {53, "file not found"},
    {54, "bad file mode: the file is open the other way"},
    {55, "file already open"},
    {57, "device input/output error"},
    {58, "file already exists"},
    {61, "disk full: the output could not be written"},
    {62, "the file ended before the data expected there (input past end of file)"},
    {64, "bad file name"},
    {67, "too many files open"},
    {70, "permission denied"},
    {74, "cannot rename across disks"},
    {75, "the name exists but cannot be opened as asked (a directory?)"},
    {76, "path not found"},
};

[[gnu::noinline]] const char* stack_position() {
  return static_cast<const char*>(__builtin_frame_address(0));
}

// The console line of a fault raised inside the report itself.  (Built
// without an allocation: the fault may be that memory ran out.)
void write_fatal_message(const Fault& inner, const Fault& outer) {
  char text[160];
  const int n = std::snprintf(text, sizeof text, "Fatal fault: error %d at line %ld in the report of error %d at line %ld",
                              inner.error_number, static_cast<long>(inner.error_line), outer.error_number,
                              static_cast<long>(outer.error_line));
  try {
    print_item(kConsole, "", Sep::line_end);
    print_item(kConsole, std::string_view(text, n > 0 ? static_cast<size_t>(n) : 0), Sep::line_end);
  } catch (...) {
  }
}

// "; script.sim and com_slav.dat are left from an earlier run: this run
// stopped before it wrote them", for the outputs that exist but were not
// opened in this run (the fault's own file aside); empty when there are
// none.
Text outputs_not_reached(const Fault& fault) {
  // A run that wrote nothing leaves all its outputs as they were, as its
  // words say; only beside outputs of this run do old ones look current.
  bool any_reached = false;
  for (const Text& output : g_run_outputs) any_reached = any_reached || output_reached(output_path(output));
  if (!any_reached) return Text();
  std::vector<Text> left;
  for (const Text& output : g_run_outputs) {
    const Text path = output_path(output);
    if (path == fault.file_name || output_reached(path) || !platform::exists(path.c_str())) continue;
    left.push_back(path_as_given(path));
  }
  if (left.empty()) return Text();
  Text words = "; ";
  for (size_t i = 0; i < left.size(); ++i) {
    if (i > 0) words += i + 1 == left.size() ? " and " : ", ";
    words += left[i];
  }
  return words + (left.size() == 1 ? " is" : " are") + " left from an earlier run: this run stopped before it wrote " +
         (left.size() == 1 ? "it" : "them");
}

// The plain words go out as the run's last finding, which the writers
// show at once; before the writers are started (a fault while the command
// line is read), straight on standard error.
void write_plain_words(const Fault& fault) {
  if (g_program == nullptr) return;
  std::fflush(stdout);
  try {
    const Text not_reached = outputs_not_reached(fault);
    if (!findings_have_sinks()) {
      platform::write_message(describe_fault(g_program, fault, g_explain) + not_reached + "\n");
      return;
    }
    const Text message = fault_words(fault, g_explain) + " (error " + std::to_string(fault.error_number) +
                         ", line " + std::to_string(fault.error_line) + ")" + not_reached;
    const Text kind = "fault-" + std::to_string(fault.error_number);
    const Text rule = "the run was ended by error " + std::to_string(fault.error_number) + ": " +
                      error_meaning(fault.error_number);
    const Text number = std::to_string(fault.error_number), line = std::to_string(fault.error_line);
    const Detail details[] = {{"error", number, true}, {"error_line", line, true}};
    Finding f;
    f.kind = kind;
    f.level = Level::error;
    f.rule = rule;
    f.file = fault.file_name;
    f.line = fault.file_name.empty() ? 0 : fault.input_line;
    f.message = message;
    f.details = details;
    f.ends_run = true;
    record_finding(f);
  } catch (const std::bad_alloc&) {
    // No memory for the line: the fault's own words, without its file.
    char line[320];
    const char* words = fault.words.empty() ? error_meaning(fault.error_number) : fault.words.c_str();
    const int n = std::snprintf(line, sizeof line, "%s: %s (error %d, line %ld)\n", g_program, words,
                                fault.error_number, static_cast<long>(fault.error_line));
    if (n > 0) std::fwrite(line, 1, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1, stderr);
  }
}

}  // namespace

const char* error_meaning(int error_number) {
  for (const Meaning& m : kMeanings)
    if (m.error_number == error_number) return m.words;
  return "unexpected fault";
}

void set_run_outputs(const std::vector<Text>& outputs) { g_run_outputs = outputs; }

void set_report_program(const char* program, const char* (*explain)(const Fault&)) {
  g_program = program;
  g_explain = explain;
}

Text fault_words(const Fault& fault, const char* (*explain)(const Fault&)) {
  if (!fault.words.empty()) return fault.words;
  const char* words = explain ? explain(fault) : nullptr;
  return words ? words : error_meaning(fault.error_number);
}

Text describe_fault(const char* program, const Fault& fault, const char* (*explain)(const Fault&)) {
  Text line(program);
  line += ": ";
  if (!fault.file_name.empty()) {
    line += shown_path(fault.file_name);
    if (fault.input_line > 0) {
      line += ':';
      line += std::to_string(fault.input_line);
    }
    line += ": ";
  }
  line += fault_words(fault, explain);
  line += " (error " + std::to_string(fault.error_number) + ", line " + std::to_string(fault.error_line) + ")";
  return line;
}

void install_error_report() {
  g_stack_base = stack_position();
  platform::open_missing_standard_streams();
  platform::prepare_console();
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
  bool words_written = false;
  try {
    print_item(kConsole, "erreur ", Sep::comma);
    print_item(kConsole, fault.error_number, Sep::comma);
    print_item(kConsole, fault.error_line, Sep::comma);
    print_item(kConsole, free_stack_space(), Sep::line_end);
    // The program's steps come right after the console line (twingen's two
    // bells follow its line end), then the plain words on standard error,
    // so that a console that shows both streams keeps the bells in place.
    if (program_steps != nullptr) program_steps(fault);
    write_plain_words(fault);
    words_written = true;
    // Closing writes out the last buffers; a disk that cannot take them is
    // a fault of the report like any other.  The file whose write is the
    // fault being reported is closed first and quietly: failing again on
    // the bytes it still holds would only repeat that fault.
    if (fault.error_number == 61 || fault.error_number == 57) close_output_quietly(fault.file_name);
    close_all_files();
  } catch (const Fault& inner) {
    if (!words_written) write_plain_words(fault);
    write_fatal_message(inner, fault);
  } catch (const std::bad_alloc&) {
    if (!words_written) write_plain_words(fault);
    write_fatal_message(out_of_memory_fault(), fault);
  }
  close_all_files_quietly();
  std::fflush(stdout);
  g_report_running = false;
  return 1;
}

}  // namespace textrec
