// The guard that keeps a run from writing over its own inputs: an output
// name may stand for the same file as an input (a symbolic or hard link,
// or another spelling of the name), and creating or emptying it would
// destroy the input.
#pragma once

#include <initializer_list>

#include "textrec/text_input.h"

namespace textrec {

// True when both names exist and stand for the same file.
bool same_file(const Text& a, const Text& b);

// True when creating `path` would replace the file `own` (a name in the
// current directory, or a path): they are the same file, or `path` lies in
// the directory of `own` under its name in any letter case.
bool would_replace(const Text& path, const Text& own);

// Before any output is created: when an existing output (by its bare name
// in the output directory, output_directory.h) is the same file as an
// input (found as open_text_file finds it), raises error 75 with plain
// words that name both.  Nothing is created or changed.
void refuse_outputs_over_inputs(std::initializer_list<const char*> outputs,
                                std::initializer_list<const char*> inputs);

}  // namespace textrec
