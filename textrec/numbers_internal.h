// The number syntax, for the item reader.
#pragma once

#include <string_view>

namespace textrec {

// Value of the number at the start of s (after blanks, tabs and line feeds).
double parse_number(std::string_view s);

}  // namespace textrec
