// The page's list of findings: every finding of the run's stream
// (conflicts, fault lines, warnings) that the map's way out hands on while
// the page is written, each with its line in the check file, in the order
// they were found, shown at the top of the page under the run summary.
//
// A conflict links to the bit it wanted in its frame's picture (the red
// bit's anchor, "pNbB"), a fault line to its item under the picture
// ("LN", N the line); a warning concerns a line or a file, not a place in
// a picture: one of a line of a frame links to the frame's picture, the
// others nowhere.  Like the frame list, the list is written as the page
// goes, a picture's findings right after it, and the style sheet shows it
// on top; its heading, with the counts, comes with the run summary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/page/page_words.h"

namespace frame {

// A finding as the page lists it.
struct PageFinding {
  bool error = false;              // a conflict or a fault line, else a warning or a note
  bool conflict = false;           // a conflict: its place is the bit it wanted
  int64_t bit = -1;
  std::string_view file;           // the input, as the run's directory names it
  int64_t line = 0;                // its line there, 0 for none
  std::string_view kind;           // the stream's short identifier
  std::string_view message;
};

// Room for the entries of one picture's findings (about 4,000): the ones
// beyond it are counted, and told as one entry that links to the picture,
// under which its conflicts and fault lines all stand; so the page's
// memory does not grow with the lines of a frame.
constexpr size_t kMostPendingBytes = 1 << 20;

// The entries not yet written, and the count of those listed.
struct FindingsList {
  std::string pending;             // entries, each ended by CR LF
  // The links of the pending conflicts to their bits: where they stand in
  // `pending`, and the line of each.
  struct BitLink {
    size_t at = 0;
    size_t size = 0;
    int64_t line = 0;
  };
  std::vector<BitLink> bit_links;
  // Findings past the room of one picture's entries, told as one entry.
  int64_t unlisted = 0;
  int64_t unlisted_picture = 0;
  int64_t errors = 0;              // conflicts and fault lines listed
  int64_t others = 0;              // warnings and notes listed
};

// Adds the entry of a finding to the ones to be written; `picture` is the
// number of the picture it belongs to (the one being drawn, or the one
// about to be begun for lines outside any frame), in_frame when it was
// found while a frame's picture was being drawn: a warning then links to
// that picture.
void list_finding(FindingsList& list, const Words& w, const PageFinding& finding, int64_t picture,
                  bool in_frame);

// Writes the entries listed since the last call to the page file.  When
// the grid of their picture was not drawn (the run ended before it), the
// conflicts link to their items under the picture instead of their bits.
void write_listed_findings(FindingsList& list, const Words& w, int page_file, bool grid_drawn);

// The list's heading, with its anchor "findings" that the counts link to.
std::string findings_heading(const FindingsList& list, const Words& w);

}  // namespace frame
