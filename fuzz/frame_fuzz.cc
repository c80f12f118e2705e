// A whole frame run over a "QX_check.txt" made of the bytes.
//
// The run ends cleanly or through the error report, as in main.  Each
// input is checked three times: on one thread, with worker threads that
// take a run of one line at a time, and with the HTML page written beside
// it; the map and the fault must come out the same every time.  Beyond what
// the sanitizers see, the target checks that a fault carries an error
// number that a check file can cause and an error line number of the
// checker, and that a fault once the map is open leaves the report's line
// at the end of the map.
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/driver.h"
#include "frame/html_page.h"
#include "fuzz_support.h"
#include "textrec/text_output.h"

namespace {

using fuzz_support::broken;
using fuzz_support::one_of;

constexpr const char* kCheckFile = "QX_check.txt";
constexpr const char* kMapFile = "QX_Map.csv";
constexpr const char* kPageFile = "page.html";

void check_fault(const textrec::Fault& fault) {
  if (!one_of(fault.error_number, {5, 6, 13, 14, 62}))
    broken("unexpected error " + std::to_string(fault.error_number));
  if (!one_of(fault.error_line, {3, 4, 6, 10, 12, 14, 20, 25, 27, 29, 30, 31, 32, 33, 34, 35, 40, 45, 70, 71, 72,
                                 100, 110, 112, 114, 115, 118, 120, 360}))
    broken("error line number " + std::to_string(fault.error_line) + " is none of the checker's");
}

struct Way {
  bool with_page;
  frame::WorkSharing sharing;
};
constexpr Way kOneThread = {false, {0, 256 * 1024, 4 << 20, 384}};
constexpr Way kWorkers = {false, {2, 1, 1, 2}};  // a run per line, reading held back, two pieces
constexpr Way kUsualWorkers = {false, {3, 256 * 1024, 4 << 20, 384}};  // frames sharing pieces
constexpr Way kWithPage = {true, {-1, 256 * 1024, 4 << 20, 384}};

// One run as main makes it; returns the map as it was left, then the
// fault's error number, section, file and input line.
std::string run_once(const Way& way) {
  fuzz_support::remove_file(kMapFile);
  fuzz_support::remove_file(kPageFile);
  frame::CheckerState state;
  if (way.with_page) state.page.path = fuzz_support::private_dir() + "/" + kPageFile;
  textrec::install_error_report();
  frame::create_checker_state(state);
  state.sharing = way.sharing;
  try {
    frame::run_checker(state);
  } catch (const textrec::Fault& fault) {
    check_fault(fault);
    if (textrec::describe_fault("frame", fault, frame::explain_fault).empty()) broken("no plain words");
    frame::end_page_after_fault(state, fault);
    textrec::report_fault(fault, frame::write_map_error_report);
    const std::string map = fuzz_support::read_bytes(kMapFile);
    if (fuzz_support::file_exists(kMapFile)) {
      const size_t last = map.rfind("Internal Error Number ");
      if (last == std::string::npos || map.find("\r\n", last) + 2 != map.size())
        broken("the map does not end with the report's line");
    }
    return map + "\n-- error " + std::to_string(fault.error_number) + " line " + std::to_string(fault.error_line) +
           " " + fault.file_name + " " + std::to_string(fault.input_line);
  }
  if (!fuzz_support::file_exists(kMapFile)) broken("no map after a clean run");
  return fuzz_support::read_bytes(kMapFile);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_support::enter_private_dir("frame", argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::write_bytes(kCheckFile, std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string alone = run_once(kOneThread);
  if (run_once(kWorkers) != alone) broken("the map or fault differs with worker threads");
  if (run_once(kUsualWorkers) != alone) broken("the map or fault differs with frames sharing pieces");
  if (run_once(kWithPage) != alone) broken("the map or fault differs when the page is written");
  return 0;
}
