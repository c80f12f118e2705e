// The guard that keeps a run from destroying what it reads or writes: an
// output name may stand for the same file as an input (a symbolic or hard
// link, or another spelling of the name), and creating or emptying it would
// destroy the input; two outputs may stand for one file (a link from one to
// the other, dangling before the first run, or two links to one path), and
// the one written last would silently replace the other.
#pragma once

#include <initializer_list>
#include <vector>

#include "textrec/text_input.h"

namespace textrec {

// True when both names exist and stand for the same file.
bool same_file(const Text& a, const Text& b);

// True when `path` names the file `own` (a name in the current directory,
// or a path): it lies in the directory of `own` under its name in any
// letter case.  (Links to it are the guard's to find, below.)
bool would_replace(const Text& path, const Text& own);

// Before any output is created, raises error 75 with plain words that name
// both files, and nothing is created or changed:
// - when an existing output is the same file as an input (found as
//   open_text_file finds it);
// - when two outputs of the run are, or would be once written, one file:
//   the same existing file, or names whose links lead to the same path,
//   whether that path exists yet or not.
// An output that is a link to any other file is written through the link.
// Outputs are bare names, taken in the output directory
// (output_directory.h), or paths.
void refuse_outputs_that_clash(const std::vector<Text>& outputs, const std::vector<Text>& inputs);
// Before an output that the person named (`path`, shown as `shown`, the
// file of `option`) is created: error 75 when it names one of the run's
// own files in any letter case, an output of `outputs` (bare names, in the
// output directory) or an input of `inputs`; the words say which, and
// nothing is created or changed.  (Links to them are
// refuse_outputs_that_clash's to find.)
void refuse_own_file_as(const Text& path, const Text& shown, const char* option, const std::vector<Text>& outputs,
                        const std::vector<Text>& inputs);
// The same for outputs and inputs of fixed names.
void refuse_outputs_over_inputs(std::initializer_list<const char*> outputs,
                                std::initializer_list<const char*> inputs);

}  // namespace textrec
