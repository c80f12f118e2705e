// The checker's run: state creation, the main loop over "QX_check.txt",
// the network section and the plain words of the checker's faults.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/checker_state.h"
#include "textrec/fault.h"

namespace frame {

// Fills a fresh state: map_size 4096, an empty occupancy map of
// map_size + 1 entries, the separators "," and ";".
void create_checker_state(CheckerState& state);

// Opens the check file, takes the language from its first line, creates
// the map file, hands every further line to its section handler, writes
// the last frame's summary and closes all files.  Every failure is raised
// as a textrec::Fault with the section it arose in.
void run_checker(CheckerState& state);

// Before any output is opened: error 75 when the map or the page is the
// same file as the check file, or the two are one file (textrec's guard);
// `findings_file`, the file of --findings when there is one (shown as
// `findings_shown`), is an output like them, and must not name either.
void refuse_outputs_over_inputs(const CheckerState& state, const Text& findings_file = Text(),
                                const Text& findings_shown = Text());

// What a line of the check file starts: a network, equipment or frame
// section (the line is exactly the section word), or else a variable.
enum class LineKind { network, equipment, frame, variable };
LineKind kind_of_line(std::string_view line);

// Reads the network code item that follows "START_NETWORK".
void read_network_header(CheckerState& state);

// Plain words for a fault of the checker, when better ones than the error
// number's can be given from the section it arose in; null otherwise.
const char* explain_fault(const textrec::Fault& fault);

}  // namespace frame
