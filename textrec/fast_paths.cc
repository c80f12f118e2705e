/*
 * Parses an environment variable into the fast-path mask; text that is unset, empty or not wholly
 * a number leaves the mask unchanged.
 */
#include "textrec/fast_paths.h"

#include <cstdlib>
#include <string>

#include "textrec/platform.h"

namespace textrec {

void take_fast_paths_from_environment() {
  std::string text;
  if (!platform::environment_value("TOOLS_FAST_PATHS", text) || text.empty()) return;
  char* end = nullptr;
  const unsigned long mask = std::strtoul(text.c_str(), &end, 0);
  if (end != nullptr && *end == '\0') set_fast_paths(static_cast<uint32_t>(mask));
}

}  // namespace textrec
