// The writers of the stream of findings (findings.h), one per format:
//   text    the lines a person reads: "PROGRAM: FILE:LINE: warning: ...";
//           a warning that repeats in a file is one line with its count and
//           its first ten line numbers; errors (conflicts, fault lines,
//           rejected records) one line each, the first kMostListed of them;
//           then the verdict.  Collected (bounded) and written at the end of
//           the run or before the error report.
//   json    JSON Lines: one object per finding as it is found, then one
//           verdict object.
//   sarif   one SARIF 2.1.0 log; its results are written as they are found
//           and the rules and the invocation after them.
//   github  GitHub Actions workflow commands, one per finding as it is found.
// With --findings FILE the chosen format goes to FILE and the text to
// standard error; otherwise the chosen format goes to standard error.
// quiet (-q) silences standard error only, but for the fault's plain words.
#pragma once

#include "textrec/findings.h"
#include "textrec/findings_output.h"

namespace textrec {

enum class FindingsFormat { text, json, sarif, github };

// "text", "json", "sarif", "github"; false for another word.
bool parse_findings_format(const Text& word, FindingsFormat& format);

// The errors the text lists one per line before it gives only their count.
constexpr int kMostListed = 20;

struct FindingsChoice {
  FindingsFormat format = FindingsFormat::text;
  bool quiet = false;
  bool to_file = false;
  Text file_path;                 // the file to open: a bare name in the output directory
                                  // with -o, otherwise from the start directory
  Text file_shown;                // as the person gave it
  const char* version = "";       // the tool's version, for SARIF
};

// The choice from the options: format_word as given to --format (empty:
// text), findings_file as given to --findings (empty: none).  False, with
// the usage error's words in `problem`, for an unknown format.
bool choose_findings(const Text& format_word, const Text& findings_file, bool quiet, FindingsChoice& choice,
                     Text& problem);

// Adds the writers of `choice` to the stream begun with begin_findings.
// False when the findings file cannot be created (a message has been
// written on standard error).
bool start_findings_writers(const FindingsChoice& choice);

// One writer each (findings_text.cc, findings_json.cc, findings_sarif.cc,
// findings_github.cc) into `out`, which they close at the run's end.
void add_text_writer(FindingsOutput& out, bool quiet);
void add_json_writer(FindingsOutput& out);
void add_sarif_writer(FindingsOutput& out, const char* version);
void add_github_writer(FindingsOutput& out);

// A finding's file as a SARIF artifact URI: the shown path with '/'
// between directories, relative as given or a file: URI when absolute,
// with every byte but letters, digits and -._~/ percent-encoded.
Text artifact_uri(std::string_view shown);
// GitHub's escaping of a command's data (%, CR, LF) and, with
// `property`, of a property's value (also : and ,).
Text github_escaped(std::string_view text, bool property);

}  // namespace textrec
