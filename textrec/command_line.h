// The command line shared by both programs:
//   PROGRAM [OPTIONS] [DIR]
// --help (-h, and on Windows /?) and --version (-V) print on standard
// output and end the run with 0; an unknown option, an option given twice
// or a second directory prints a one-line message and a hint to --help on
// standard error and ends it with 2.  DIR, when given, becomes the current
// directory before anything is read.  -o OUT (--output-dir OUT) sends every
// output to OUT, which must exist (else status 2), named in messages as it
// was given (output_directory.h); an OUT that is DIR changes nothing.  On
// Windows an argument that starts with "/" and is not an existing
// directory is an unknown option.
#pragma once

#include <initializer_list>

#include "textrec/text_input.h"

namespace textrec {

struct ProgramInfo {
  const char* name;      // "twingen"
  const char* version;   // TOOLS_VERSION
  const char* usage;     // the --help text, ending in a line feed
  // The program's main input ("QX_check.txt"): a DIR that names that file
  // (in any letter case) stands for the directory it is in.  Null: none.
  const char* main_input = nullptr;
};

// An option that takes a value: "--name VALUE" or "--name=VALUE".
struct ValueOption {
  const char* name;   // with its dashes, "--html"
  Text* value;
};

// An option that takes no value: "--name", or its short form "-n" when it
// has one.  Giving it again changes nothing.
struct FlagOption {
  const char* name;         // "--quiet"
  const char* short_name;   // "-q", or null
  bool* value;              // set when given
};

constexpr int kRunProgram = -1;

// The directory argument as the user gave it, for messages and titles.
struct DirectoryGiven {
  bool given = false;
  Text text;   // as given (after the platform's reading of the argument)
};

// Returns kRunProgram when the program should run (in DIR, already
// entered), otherwise the exit status to end with.  When `directory` is
// not null it receives DIR as given, or given = false without one.
int parse_command_line(int argc, char** argv, const ProgramInfo& info,
                       std::initializer_list<ValueOption> options = {},
                       std::initializer_list<FlagOption> flags = {}, DirectoryGiven* directory = nullptr);

// Writes "PROGRAM: MESSAGE" and the hint to --help on standard error;
// returns the usage error's status, 2.
int usage_error(const ProgramInfo& info, const Text& message);

// A path given on the command line, made absolute against the directory the
// program was started in, so that it still names the same file after DIR
// has been entered.
Text path_from_start_directory(const Text& path);

// An output file named on the command line (frame --html FILE): a bare
// name goes into the output directory when -o gave one, beside the other
// outputs; any other path, and every path without -o, is taken from the
// directory the program was started in.
Text path_of_named_output(const Text& path);

}  // namespace textrec
