// The page's style sheet, written once in its head, and the classes of it
// that the grids use.
#pragma once

#include <string>
#include <vector>

namespace frame {

constexpr int kColours = 6;        // c0 to c5: the colours of placed variables
constexpr int kLargestSpan = 32;   // n1 to n31, r2 to r32: the spans of a piece

// The style sheet's lines, in order.
std::vector<std::string> style_sheet_lines();

}  // namespace frame
