// The one stream of findings of a run.
//
// A finding is anything a run has to tell the person about its input
// besides the outputs themselves: each occurrence of a warning, each fault
// line and conflict of frame's map, each record twingen rejected into
// simul.err, and the fault that ended a run.  Every one of them is handed
// to record_finding, wherever it was found; the stream counts it and hands
// it at once to every sink (a writer of one format, or any other consumer)
// in the order the sinks were added.  The verdict and --strict count from
// the stream alone, so they can never disagree with what is listed.
//
// A second consumer (for instance a page that lists the findings) adds a
// FindingSink of its own with add_finding_sink before the run reads its
// first input: its `record` then receives every finding as it is recorded,
// and its `finish` the end of the run.  The texts of a Finding are views,
// valid only during the call: a sink that keeps one copies it.
//
// File names in findings are the names by which the run reaches its files
// ("QX_check.txt" in the run's directory, an output's path in the output
// directory); writers show them with shown_path, as the person gave them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "textrec/text_input.h"

namespace textrec {

enum class Level { error, warning, note };

// "error", "warning", "note": the names every format uses.
std::string_view level_name(Level level);

// A named value of a finding for the machine-readable formats (the
// variable, the frame, the address, the bit index, ...); `number` says it
// is written as a JSON number.
struct Detail {
  std::string_view name;          // an identifier (letters, digits, '_'): written as it is
  std::string_view text;
  bool number = false;
};

struct Finding {
  std::string_view kind;          // short stable identifier: "conflict", "lf-line-ends", "fault-53"
  Level level = Level::warning;
  std::string_view rule;          // what findings of this kind are, in a few words (the same for every one)
  std::string_view file;          // the input it concerns, in the run's directory; empty for none
  int64_t line = 0;               // its line there, 0 for none
  std::string_view message;       // what was found, one line
  std::string_view hint;          // what to do about it; may be empty
  // A second place it concerns: for a conflict, the line of the variable
  // that holds the bit (in the same file); 0 for none.
  int64_t related_line = 0;
  std::string_view related_message;
  std::span<const Detail> details;
  // True for the fault that ended the run: its message is the error
  // report's plain words, with the error number and error line number.
  bool ends_run = false;
};

// How a run ended, for the sinks' finish.
struct RunEnd {
  int status = 0;                 // the exit status
  bool finished = false;          // the run ended normally (status 0 or 3)
  std::string_view verdict;       // the verdict words, empty for none
};

// A consumer of the stream.  `record` is called for every finding as it is
// recorded; `flush` before the error report writes the console line, so
// that what a sink holds back comes first; `finish` once, at the end of the
// run.  Each may be null.
struct FindingSink {
  void* context = nullptr;
  void (*record)(void* context, const Finding& finding) = nullptr;
  void (*flush)(void* context) = nullptr;
  void (*finish)(void* context, const RunEnd& end) = nullptr;
};

// Starts the stream of a run: the program's name, and the directory as the
// person gave it (given false: the run's directory is the one the program
// was started in).  Removes the sinks of an earlier run.
void begin_findings(const char* program, bool directory_given, const Text& directory);
const char* findings_program();
// At most 8 sinks.
void add_finding_sink(const FindingSink& sink);
// Whether any sink has been added (the writers have started).
bool findings_have_sinks();

void record_finding(const Finding& finding);

// Findings recorded in this run: all of them, of one level, of one kind.
int64_t findings_recorded();
int64_t findings_of_level(Level level);
int64_t findings_of_kind(std::string_view kind);
// Each kind met in this run, in the order first met, with its count.
struct KindCount {
  Text kind;
  int64_t count = 0;
};
const std::vector<KindCount>& kinds_recorded();

// Hands flush to every sink.
void flush_findings();
// Hands the end of the run to every sink; returns `end.status`, or 1 when a
// sink could not write its findings (it has then said so on standard error).
int finish_findings(const RunEnd& end);
// A sink reports that its findings could not be written: finish_findings
// then ends the run with status 1.
void note_findings_lost();

// A file of the run as the person sees it: "QX_check.txt" with no
// directory given, "exports/boiler/QX_check.txt" after `frame
// exports/boiler`; an output in the output directory by that directory as
// given (output_directory.h); another absolute path as it is.
Text shown_path(std::string_view file);

}  // namespace textrec
