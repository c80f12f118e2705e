// Checking with worker threads.
//
// This thread reads the check file and its sections; each run of variable
// lines (the stretches of input buffers they stand in, the settings they
// are read under, the rest of the frame section that opens the run and,
// when a section ends it, the frame summary) goes to a worker thread;
// the runs of small frames that follow one another go together, in one
// piece of output.  What any of them writes to the map file is captured
// and written in the order of the check file, so the map file, the fault
// and the section it names are those of checking every line on this
// thread.  A run that follows a section without a summary goes on with the
// map its predecessor left.  When the process may use enough processors,
// each of the threads runs on one of its own for the length of the run.
#pragma once

#include "frame/checker_state.h"

namespace frame {

// Worker threads to use: sharing.workers when set, else one fewer than
// the processors the process may run on (at most 10); 0 when there are no
// threads.
int worker_count(const WorkSharing& sharing);

// After the map file is opened: every further line of the check file and
// the last frame's summary, as the plain main loop would, with `workers`
// threads and one that writes the map file.  Faults are raised here in the
// order of the check file.  Returns false, having read nothing, when the
// threads cannot be started.
bool check_lines_with_workers(CheckerState& state, int workers);

}  // namespace frame
