// Warnings: input that the programs read as the line and field rules say,
// but that is most likely not what was meant.  Each occurrence is a finding
// of the stream (findings.h) at level warning, with its kind, its file and
// line, what was found and what to do about it; the writers decide how it
// is shown (the text gives one line per kind and file, with the count).
// Warnings change no output byte and no exit status by themselves.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "textrec/findings_writers.h"
#include "textrec/text_input.h"

namespace textrec {

// Starts the messages of a run: the stream of findings with the directory
// as the person gave it (directory_given false: none) and the writers of
// `choice`; also makes interrupts say which outputs they leave incomplete.
// False when the findings file cannot be created (said on standard error).
bool begin_messages(const char* program, const FindingsChoice& choice, bool directory_given, const Text& directory);

// What a warning about a whole input costs this run, in the program's own
// words: for each of its inputs, what line ends of LF alone do to its
// outputs ("QX_Map.csv will be empty"), and what a byte-order mark does
// ("so the map is in French").  The
// program names them once, before it reads; a file it does not name gets
// the general words.
struct InputCost {
  const char* file;
  const char* lf_line_ends;
  const char* byte_order_mark;
};
void set_input_costs(std::initializer_list<InputCost> costs);

// The kinds of warning, with their texts in warnings.cc.
// A file read by lines whose line ends are line feeds alone.
void warn_lf_line_ends(const Text& file);
// A line of a file with CR line ends that holds `line_feeds` line feeds
// without a carriage return before them: the lines they end are read as
// part of this one.
void warn_mixed_line_ends(const Text& file, int64_t line, int64_t line_feeds);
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
// A line that is `word` (the language line or a section word, or a comment
// line of twingen's inputs) followed only by commas and blanks: the
// padding a spreadsheet gives every row when it saves the file again.
// `cost` says what it does to this run.
void warn_spreadsheet_padding(const Text& file, int64_t line, std::string_view line_text, std::string_view word,
                              std::string_view cost);
// The first field of a line that is that field followed only by commas
// and blanks (at least one comma), as a spreadsheet pads a row; empty for
// any other line.
std::string_view padded_field(std::string_view line);
// frame: an empty line among the variable lines.
void warn_empty_line(const Text& file, int64_t line);
// twingen: a "simul.err" of an earlier run beside a run that rejected nothing.
void warn_old_error_log(const Text& file);
// twingen: a "varexp.OOO" of an earlier run beside the "varexp.opc" of a
// run with OPC variables.
void warn_old_opc_list(const Text& file);

// Checks a record whose fields are cut at commas for a double-quoted text
// with a comma in it, and warns about the first one (file: the input the
// record was read from, by its number).
void check_quoted_comma(int file_number, std::string_view record);

// A text from the input as a message quotes it: in double quotes, at most
// 40 bytes, control bytes by name, a UTF-8 byte-order mark as <EF BB BF>.
Text shown(std::string_view text);

// A count with a comma between thousands: 1,204.
Text count_text(int64_t n);
// A count and its noun: "1 conflict", "24 conflicts".
Text counted(int64_t n, std::string_view one, std::string_view many);

}  // namespace textrec
