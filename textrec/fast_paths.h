// The fast paths: ways of doing a step that give the same bytes as the
// general way beside them, only with fewer instructions.  Each has one bit
// of a mask; all are on unless the mask says otherwise, so that a test can
// run an input with every fast path on and with every one off and compare
// what comes out.
//
// The programs take the mask from the environment variable
// TOOLS_FAST_PATHS (a decimal or 0x-prefixed number: the bits of the paths
// left on) at their start; without it every path is on.  Nothing else may
// depend on it: the outputs are the same for every mask.
#pragma once

#include <cstdint>

namespace textrec {

enum FastPath : uint32_t {
  // A line that stands whole in the input buffer is handled where it
  // stands, without a copy (read_plain_line).
  kLineView = 1u << 0,
  // Sixteen bytes at a time, where the processor can (SSE2): the index of
  // a line's commas and double quotes, upper-casing and the fold compare,
  // searches and separator counts, the end of a line in the buffer, and
  // the page's test for markup in a text.
  kByteBlocks = 1u << 1,
  // Eight bytes at a time, in portable code: upper-casing and the fold
  // compare where sixteen at a time is not taken, a file's output column,
  // a run of NUL bytes in the input.
  kWordBlocks = 1u << 2,
  // A field of decimal digits only is read without the number syntax, and
  // the number text of a whole real is written without its decimal
  // expansion.
  kDigitFields = 1u << 3,
  // An address or a number of the page from 0 to 99999 (an address to
  // FFFFh in hexadecimal) is written by the short writers, two digits at a
  // time, not by the general ones.
  kShortNumbers = 1u << 4,
  // The page's usual pieces (a block over a whole row, a row label of a
  // frame whose addresses follow one another) are written inline.
  kUsualPieces = 1u << 5,
};

constexpr uint32_t kAllFastPaths = (1u << 6) - 1;

namespace detail {
inline uint32_t g_fast_paths = kAllFastPaths;
}

inline bool fast_path(FastPath path) { return (detail::g_fast_paths & path) != 0; }
inline uint32_t fast_paths() { return detail::g_fast_paths; }
inline void set_fast_paths(uint32_t mask) { detail::g_fast_paths = mask & kAllFastPaths; }

// Sets the mask from TOOLS_FAST_PATHS, when it is set and a number.
void take_fast_paths_from_environment();

}  // namespace textrec
