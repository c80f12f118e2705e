// What the fuzz targets share: a private working directory that the
// process enters once, whole-file writes and removals in it, a quiet
// console, and the checks that stop a run at the first broken promise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace fuzz_support {

// Creates a fresh directory under TMPDIR (or /tmp), enters it, and removes
// it with everything in it when the process ends.  Standard output, where
// the error report writes its console line, goes to /dev/null unless
// FUZZ_CONSOLE is set.  Called from LLVMFuzzerInitialize with its
// arguments, which it makes absolute first (corpus directories, inputs to
// replay, artifact paths), so that relative ones still name what they
// named; crash inputs go to the directory the fuzzer was started in unless
// -artifact_prefix says otherwise.
void enter_private_dir(const char* purpose, int* argc, char*** argv);

// The absolute path of that directory.
const std::string& private_dir();

void write_bytes(const char* name, std::string_view bytes);
void remove_file(const char* name);
bool file_exists(const char* name);
std::string read_bytes(const char* name);   // empty when missing

// Prints what broke and aborts, so that libFuzzer keeps the input.
[[noreturn]] void broken(const std::string& what);

// True when value is one of the listed numbers.
bool one_of(int value, std::initializer_list<int> allowed);

}  // namespace fuzz_support
