// Warnings and the verdict line on standard error.
//
// A warning tells the person about input that the programs read as the
// line and field rules say, but that is most likely not what was meant: one
// line each, "PROGRAM: FILE:LINE: warning: WORDS", with what to do about it.
// Warnings change no output byte and no exit status by themselves.
//
// At most one warning of a kind is given per file: a later occurrence only
// counts, and the warning then says how many lines it concerns.  So they
// are collected while the run goes on and written by flush_warnings, at the
// end of the run or before the error report.  With quiet set nothing is
// written, but warnings are still counted.
#pragma once

#include <cstdint>
#include <string_view>

#include "textrec/text_input.h"

namespace textrec {

// Names the program for every message; quiet: write no warnings and no
// verdict.  Also makes interrupts say which outputs they leave incomplete.
void begin_messages(const char* program, bool quiet);

// The kinds of warning, with their texts in warnings.cc.
// A file read by lines whose line ends are line feeds alone.
void warn_lf_line_ends(const Text& file);
// A byte-order mark at the start of an input; mark is "EF BB BF", "FF FE"
// or "FE FF".
void warn_byte_order_mark(const Text& file, std::string_view mark);
// An end-of-file byte at byte `position` (counted from 1) of the file,
// with `ignored` bytes after it.
void warn_early_end_of_file(const Text& file, int64_t line, int64_t position, int64_t ignored);
// A double-quoted text with a comma in it, in a record cut at commas.
void warn_quoted_comma(const Text& file, int64_t line, std::string_view quoted_text);
// frame: a language line that would be "English" but for blanks or case.
void warn_language_line(const Text& file, std::string_view line);
// frame: a line that is a section word but for blanks or case.
void warn_section_word(const Text& file, int64_t line, std::string_view line_text, std::string_view word);
// twingen: a "simul.err" of an earlier run beside a run that rejected nothing.
void warn_old_error_log(const Text& file);

// Checks a record whose fields are cut at commas for a double-quoted text
// with a comma in it, and warns about the first one (file: the input the
// record was read from, by its number).
void check_quoted_comma(int file_number, std::string_view record);

// Writes the warnings collected so far, in the order they first arose.
void flush_warnings();
// Warnings given in this run, written or not.
int64_t warnings_given();

// The run's verdict: "PROGRAM: WORDS" on standard error, unless quiet.
void write_verdict(const Text& words);
// A count with a comma between thousands: 1,204.
Text count_text(int64_t n);
// A count and its noun: "1 conflict", "24 conflicts".
Text counted(int64_t n, std::string_view one, std::string_view many);

}  // namespace textrec
