// A whole frame run over a "QX_check.txt" made of the bytes.
//
// The run ends cleanly or through the error report, as in main.  Each
// input is checked three times: alone, with the HTML page written beside
// it, and with the page and every fast path off (textrec/fast_paths.h);
// the map and the fault must come out the same every time, and the page
// the same with the fast paths and without.  Beyond what
// the sanitizers see, the target checks that a fault carries an error
// number that a check file can cause and an error line number of the
// checker, and that a fault once the map is open leaves the report's line
// at the end of the map.
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/driver.h"
#include "frame/map_report.h"
#include "frame/page/html_page.h"
#include "fuzz_support.h"
#include "textrec/fast_paths.h"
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

// One run as main makes it, with the fast paths of the mask; returns the
// map as it was left, then the fault's error number, section, file and
// input line.
std::string run_once(bool with_page, uint32_t fast_paths) {
  textrec::set_fast_paths(fast_paths);
  fuzz_support::remove_file(kMapFile);
  fuzz_support::remove_file(kPageFile);
  frame::CheckerState state;
  frame::PageState page;
  if (with_page) {
    page.path = fuzz_support::private_dir() + "/" + kPageFile;
    state.page = &page;
  }
  textrec::install_error_report();
  frame::create_checker_state(state);
  try {
    frame::run_checker(state);
  } catch (const textrec::Fault& fault) {
    check_fault(fault);
    const std::string words = textrec::describe_fault("frame", fault, frame::explain_fault);
    if (words.empty()) broken("no plain words");
    frame::end_map_report_after_fault(state, words);
    textrec::report_fault(fault, frame::report_internal_error);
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
  const std::string alone = run_once(false, textrec::kAllFastPaths);
  if (run_once(true, textrec::kAllFastPaths) != alone) broken("the map or fault differs when the page is written");
  const std::string page = fuzz_support::read_bytes(kPageFile);
  if (run_once(true, 0) != alone) broken("the map or fault differs with every fast path off");
  if (fuzz_support::read_bytes(kPageFile) != page) broken("the page differs with every fast path off");
  textrec::set_fast_paths(textrec::kAllFastPaths);
  return 0;
}
