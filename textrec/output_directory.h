// Where a run writes its outputs: beside its inputs (the directory the run
// works in), or in the directory given with -o / --output-dir.
//
// The programs name their outputs by bare names ("varexp.int"), and
// output_path puts such a name in the output directory.  Messages name a
// file as the person gave it: an output in the output directory by that
// directory as it was typed, followed by the output's name.
#pragma once

#include "textrec/text_input.h"

namespace textrec {

// From here on outputs go to the directory `path` (as the run reaches it:
// absolute, or from the current directory), which messages call
// `as_given`.  Not called when the outputs stay beside the inputs; an
// empty path sends them back there.
void set_output_directory(const Text& path, const Text& as_given);

// A bare output name in the output directory; the name itself when there
// is none, and a name that has a directory part of its own as it is.
Text output_path(const Text& name);

// A file of the output directory by the directory as given and its name;
// an output named on the command line as it was typed; any other path as
// it is.  Messages name files through shown_path
// (findings.h), which builds on this and names the run's own directory as
// it was given too.
Text path_as_given(const Text& path);

// Remembers that the output `path` (as the run reaches it) was named on
// the command line as `as_given`, so that path_as_given names it so.
void name_output_as_given(const Text& path, const Text& as_given);

// `name` in `directory` as the person would type it: with the system's
// separator between them, unless the directory already ends with one.
Text path_in_directory(const Text& directory, const Text& name);

}  // namespace textrec
