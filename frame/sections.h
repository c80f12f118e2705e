// Error line numbers of the checker: the group of steps in which a fault
// arose, as the error report names it.  The numbers are the checker's
// fixed ones; they do not follow the order of the steps.
#pragma once

#include <cstdint>

namespace frame::section {

// The run and its main loop.
constexpr int32_t kStart = 6;              // opening the check file, its language line
constexpr int32_t kLoop = 10;              // opening the map; the loop's test and line reading
constexpr int32_t kFrameOrVariable = 12;   // the calls of the frame and variable-line handlers
constexpr int32_t kLoopReturn = 14;        // back to the loop's test; the end of the run
// Network and equipment sections (and the summary's last step).
constexpr int32_t kSectionItems = 72;
// The frame section.
constexpr int32_t kFrameLine = 100;        // the summary before it, reading the frame line
constexpr int32_t kFrameTitle = 110;       // upper-casing the key, building the title
constexpr int32_t kFrameItems = 112;       // the seven items, the unit size
constexpr int32_t kLabelPrefix = 114;      // word-bit test, label prefix, the "#" cut
constexpr int32_t kFrameStart = 115;       // the start address
constexpr int32_t kTitleLines = 118;       // the title line and the column header
constexpr int32_t kIgnoredLines = 120;     // the two lines after the items
// Inside address_text.
constexpr int32_t kHexAddress = 4;
constexpr int32_t kDecimalAddress = 6;
// A variable line.
constexpr int32_t kKeyLookup = 20;         // key, key-not-found line, type designator
constexpr int32_t kOffsetAndBit = 25;
constexpr int32_t kLengthChecks = 27;      // bit index, range and length checks, their lines
constexpr int32_t kBitType = 29;           // "B": its limit, word-bit addressing
constexpr int32_t kWordType = 30;          // "B" address; "U"/"I" test and limit
constexpr int32_t kLongType = 31;          // "U"/"I" address; "L"/"F" test and limit
constexpr int32_t kTextType = 32;          // "L"/"F" address; "C"/"S"/"T" test and limit
// Each kind's address is worked out in the section after its test's.
constexpr int32_t kBitAddress = kWordType;
constexpr int32_t kTextBase = 33;          // the offset as the text's address base
constexpr int32_t kTextAddress = 34;       // the text address; the unknown-type line
constexpr int32_t kRowText = 35;           // the row text; the first step of placing
// Placing a variable and the frame summary.
constexpr int32_t kPlaceFirstBit = 40;
constexpr int32_t kPlaceLaterBits = 45;    // the later bits and the conflict lines
constexpr int32_t kSummaryRows = 70;       // rows, gap lines, the free-space line
constexpr int32_t kSummaryClear = 71;
constexpr int32_t kSummaryEnd = 72;
constexpr int32_t kGap = 360;              // a gap line and the choice of its message

}  // namespace frame::section
