// Text output: PrintWriter with print zones, number texts, replace_all and
// the error report that ends a run after a fault.
//
// Every line written ends with CR LF.  Channel 0 is the console (standard
// output); channels 1 to 255 are files open for output or append.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "textrec/fault.h"
#include "textrec/text_input.h"

namespace textrec {

constexpr int kConsole = 0;

enum class Sep { comma, semicolon, line_end };

// Writes one item, then acts on the separator: comma pads to the next
// 14-column zone, semicolon does nothing, line_end writes CR LF.
// A number item is its number_text followed by one blank.
void print_item(int channel, std::string_view text, Sep sep);
void print_item(int channel, const char* text, Sep sep);
void print_item(int channel, int16_t value, Sep sep);
void print_item(int channel, int32_t value, Sep sep);
void print_item(int channel, double value, Sep sep);
// One text item ended by a line end: the common way to write a record.
void print_line(int channel, std::string_view text);
// Lines already ended by CR LF, written as they stand: the same bytes, at
// the same moments of the buffer, as print_line of each line without its
// CR LF.  The output column ends at 0.
void print_lines(int channel, std::string_view lines);
// How many bytes can be written to a file before its buffer is written
// out (a fault of that write arises in the print that goes past them);
// 0 for the console or a number not open for output.
size_t room_before_write(int channel);

// The current output column of a channel (files: 8-bit counter).
int output_column(int channel);

// Sign position (blank or "-") then the digits; reals with at most 16
// significant digits, fixed or "D" notation.
Text number_text(int16_t value);
Text number_text(int32_t value);
Text number_text(int64_t value);
Text number_text(double value);
// The number text of an integer written at `to`, which has room for
// kLongestNumberText bytes; returns its end.
constexpr size_t kLongestNumberText = 20;   // "-9223372036854775808"
char* put_number_text(char* to, int64_t value);
Text trimmed_number_text(int16_t value);
Text trimmed_number_text(int32_t value);
Text trimmed_number_text(double value);
// Upper-case hexadecimal of the unsigned 32-bit pattern, no leading zeros.
Text hex_text(int32_t value);
// Every occurrence of search replaced by replacement.
Text replace_all(std::string_view source, char search, std::string_view replacement);
// The bell byte 07h on the console.
void beep();

// --- Error report ----------------------------------------------------------
// Records where the stack starts, so that free_stack_space() can measure,
// and opens the null device on standard streams the program was started
// without.  Call once at the start of main, before any file is touched.
void install_error_report();
// Bytes of stack this process has not used, as far as can be measured.
int32_t free_stack_space();

// The report: writes the console line "erreur " / number / line / stack,
// then runs the program's own steps (program_steps may be null), then closes
// all files.  A fault inside the report (in program_steps, or a last buffer
// that closing cannot write) is not reported again: the fatal message goes
// to the console instead, and the files left are closed without a fault.
// Returns the exit status (1).
int report_fault(const Fault& fault, void (*program_steps)(const Fault&));

// When a program has named itself, the report also records the fault as the
// run's last finding (findings.h, kind "fault-N"), which the text shows as
// one line on standard error that says in plain words what went wrong, e.g.
//   twingen: param.dat: file not found (error 53, line 14)
// (the file as the person sees it, with the directory given).
// `explain` may give better words for a fault than the error number's
// (it returns null to keep them).
void set_report_program(const char* program, const char* (*explain)(const Fault&) = nullptr);
// The run's outputs (bare names, taken in the output directory, or paths):
// when a fault ends the run, its plain words name those that the run did
// not reach and that exist, left from an earlier run, so that nobody takes
// them for this run's.
void set_run_outputs(const std::vector<Text>& outputs);
// That line, without its line end; and its words alone.
Text fault_words(const Fault& fault, const char* (*explain)(const Fault&) = nullptr);
Text describe_fault(const char* program, const Fault& fault, const char* (*explain)(const Fault&) = nullptr);
// The plain meaning of an error number.
const char* error_meaning(int error_number);

}  // namespace textrec
