// A whole twingen run over a project directory made from the bytes.
//
// The bytes are cut at each two-byte marker FF 00 into at most five parts,
// which become "varexp.dat", "RemoteIP.txt", "param.dat", "script.dat" and
// "comm.dat" in this order (the fifth part runs to the end, markers and
// all).  A part that is exactly the two bytes FF 01 leaves its file out, as
// do missing parts, so the runs also meet missing inputs.  Every output is
// removed before the run.
//
// The run ends cleanly or through the error report, as in main.  Beyond
// what the sanitizers see, the target checks that a fault carries an error
// number that these inputs can cause and an error line number of the
// generator, that a stage's output exists only when the stage before it
// finished, and that a clean run leaves every output.
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "textrec/text_output.h"
#include "twingen/driver.h"

namespace {

using fuzz_support::broken;
using fuzz_support::file_exists;
using fuzz_support::one_of;

const char* const kInputs[] = {"varexp.dat", "RemoteIP.txt", "param.dat", "script.dat", "comm.dat"};
const char* const kOutputs[] = {"varexp.int", "varexp.eqt", "varexp.opc", "varexp.OOO", "simul.err",
                                "param.sim",  "prog.sim",   "script.sim", "com_slav.dat"};
constexpr std::string_view kMarker("\xFF\x00", 2);
constexpr std::string_view kLeftOut("\xFF\x01", 2);

void write_project(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  size_t part = 0;
  for (; part < 5; ++part) {
    const size_t cut = part < 4 ? rest.find(kMarker) : std::string_view::npos;
    const std::string_view bytes = rest.substr(0, cut);
    if (bytes != kLeftOut) fuzz_support::write_bytes(kInputs[part], bytes);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + kMarker.size());
  }
}

// A later stage's output is there only when the stage before it finished.
void check_stage_order() {
  struct Order {
    const char* later;
    const char* earlier;
  } const kOrder[] = {{"param.sim", "varexp.int"}, {"script.sim", "param.sim"}, {"com_slav.dat", "script.sim"}};
  for (const Order& o : kOrder)
    if (file_exists(o.later) && !file_exists(o.earlier))
      broken(std::string(o.later) + " was written although " + o.earlier + " was not");
  if (file_exists("varexp.opc") && file_exists("varexp.OOO")) broken("both varexp.opc and varexp.OOO");
}

void check_fault(const textrec::Fault& fault) {
  if (!one_of(fault.error_number, {5, 6, 13, 14, 53, 62}))
    broken("unexpected error " + std::to_string(fault.error_number));
  if (!one_of(fault.error_line, {6, 10, 14, 22, 29, 200, 360, 370, 380, 390, 400, 1000, 1400, 1500, 1600, 2900,
                                 4000, 5000}))
    broken("error line number " + std::to_string(fault.error_line) + " is none of the generator's");
  if (file_exists("varexp.OOO")) broken("varexp.OOO after a fault");
}

void check_clean_run(const twingen::GeneratorState& state) {
  for (const char* name : {"varexp.int", "varexp.eqt", "param.sim", "script.sim", "com_slav.dat"})
    if (!file_exists(name)) broken(std::string(name) + " missing after a clean run");
  if (file_exists(state.opc_variable_count == 0 ? "varexp.opc" : "varexp.OOO"))
    broken("varexp.opc kept or renamed against the OPC count");
  if (file_exists("simul.err") != (state.error_log_entries > 0)) broken("simul.err against the count of entries");
}

void report_steps(const textrec::Fault&) {
  textrec::beep();
  textrec::beep();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_support::enter_private_dir("twingen", argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* name : kInputs) fuzz_support::remove_file(name);
  for (const char* name : kOutputs) fuzz_support::remove_file(name);
  write_project(data, size);
  textrec::install_error_report();
  twingen::GeneratorState state;
  try {
    twingen::run(state);
    check_clean_run(state);
  } catch (const textrec::Fault& fault) {
    check_fault(fault);
    // The plain-words line, built but not shown.
    if (textrec::describe_fault("twingen", fault, twingen::explain_fault).empty()) broken("no plain words");
    textrec::report_fault(fault, report_steps);
  } catch (const std::bad_alloc&) {
    textrec::report_fault(textrec::out_of_memory_fault(), report_steps);
  }
  check_stage_order();
  return 0;
}
