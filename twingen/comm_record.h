// Communication records: "comm.dat" to the slave configuration
// "com_slav.dat".
//
// Type-263 networks become type-264 networks with fixed settings; their
// equipment records are switched to the slave setting with fixed
// parameters and their frame records made readable and writable.  Networks
// of any other type are left out with every record up to the next network.
#pragma once

#include "twingen/generator_state.h"

namespace twingen {

// Handler for every line of "comm.dat"; writes at most one line.
void convert_comm_line(const CommRecord& line, GeneratorState& state);

// "NETWORK," record: writes the type-264 form for type 263 (field 5
// rounded to a 16-bit integer) and sets network_state to 1, else -1.
void convert_network_record(const CommRecord& line, GeneratorState& state);

// "EQT" record: field 6 becomes "2"; the field holding the first "#" and
// every later field are replaced by the fixed slave parameters.
void convert_equipment_record(const CommRecord& line);

// "FRAME" record: the first ",R," becomes ",RW,", and the three fields five
// to seven after the access field become "0,0,0".
void convert_frame_record(const CommRecord& line);

}  // namespace twingen
