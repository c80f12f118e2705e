// The frame map as a page to look at: frame --html FILE.
//
// What the page promises:
// - One self-contained HTML file: inline CSS, one inline script at its end
//   (page_script.h: the search, and links followed once more), nothing
//   fetched from elsewhere; without scripts it shows everything but the
//   search.  It is written through the file table as file 3 beside the
//   map, so its faults go to the error report like the map's.
// - For each frame, in file order: its title as the map has it and a grid
//   of its bits, one row per frame element (8 bits a row for byte frames,
//   16 for word and bit frames, 32 for 32-bit frames), each row labelled
//   with the address that a variable starting at the row's first bit would
//   be given (a bit variable in bit frames, a text variable in byte frames,
//   a 16-bit value otherwise).  A placed variable is one block over the bits
//   it holds (one piece per row it touches, labelled in the first, the
//   others marked as its continuation), labelled with its Variable column
//   and address, or where that is too wide its name alone, or the name's
//   end (…PUMP2.RUN); free bits are plain, free bits after the last
//   taken one up to the frame's length are shaded as free space, bits past
//   the frame's length are greyed, and a bit that a second variable wanted
//   is red.  Under the grid stand the frame's fault and conflict lines
//   exactly as the map has them, each with its line number in the check
//   file.  Variable lines that the map lists outside any frame (before the
//   first frame, or between an equipment line and its first frame) get a
//   picture of their own, 16 bits a row, labelled by bit index.
//   Only the map's 4096 bits are drawn; a longer frame says so.  Runs of
//   two or more wholly free rows of one kind are one band labelled with
//   its exact range: the addresses of its first and last elements (bit,
//   byte or word) in the frame's notation.  A conflict's item names the
//   bit in the map's notation with its index beside it.  Each grid is one CSS grid whose
//   children (row labels, pieces, bands) the browser places in order, and
//   lays out only when it comes into view.
// - The page's own words are English or French, as the check file's
//   language line chooses for the map.
// - At the top: the check file's name, the counts of equipment, frames,
//   placed variables, conflicts and fault lines (check file lines that the
//   map reports with a fault), with thousands separators in the page's
//   language, the counts of findings linking to the list of findings (the
//   run's stream, page_findings.h), and the list of frames, those with
//   conflicts or faults first and marked, each linking to its picture.
// - Every text taken from the check file is escaped: markup characters
//   become entities, control bytes their visible pictures, bytes that are
//   not UTF-8 the character of that byte value.
// - The page is written frame by frame while the check file is read, and
//   keeps only the current frame (PageState).  So the run summary, known
//   only at the end, comes last in the file, and each frame's entry of the
//   frame list right after its picture; the style sheet shows the summary
//   and the list first.  Likewise a frame's fault lines come before its
//   grid in the file and are shown under it.
// - The map file is not touched: the calls below only read the run state
//   (apart from PageState) and write to the page.  A frame's grid is drawn
//   from the picture of the frame that the map's way out hands over
//   (frame/frame_picture.h), never from the occupancy map.
// The page's parts: this page frame (head, pictures, fault lists, frame
// list, run summary), the grid (page_grid.h: a picture to markup), the
// labels and the escaping (page_labels.h), the style sheet (page_style.h)
// and the page's own words (page_words.h).
// Every call does nothing when no page is being written.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "frame/checker_state.h"
#include "frame/page/page_findings.h"
#include "frame/page/page_grid.h"

namespace frame {

// What the page keeps between the calls: the run's counts, the frame whose
// picture is being drawn, and room for drawing its grid.  Nothing here
// grows with the number of frames.
struct PageState {
  Text path;                       // the page file
  Text check_file_name;            // the check file as the title names it: the
                                   // directory as given on the command line
                                   // and QX_check.txt, or QX_check.txt alone
  int page_file = 3;
  bool open = false;               // the page file is open
  bool section_open = false;       // a picture has been begun, its fault list is open
  bool in_frame = false;           // that picture is of a frame, not of lines outside one
  int64_t pictures = 0;            // pictures begun, for their anchors
  int64_t frames = 0;              // run totals
  int64_t placed = 0;
  int64_t conflicts = 0;
  int64_t faults = 0;
  int64_t frame_conflicts = 0;     // of the picture being drawn
  int64_t frame_faults = 0;
  Text start_text;                 // of the frame being drawn: its start address
  FindingsList findings;           // the list of findings, as far as it is written
  std::string line;                // the page line being built
  GridRoom grid;                   // the grid being built, written with the lines after it
};

// The check file's name for the page's title: DIR/QX_check.txt for the
// directory as the user gave it, QX_check.txt without one.
Text check_file_name(const Text& directory_given, bool directory_was_given);

// True when the page path names the check file or the map of the current
// directory (in any letter case, or through a link): writing the page there
// would destroy them.
bool page_would_replace_own_file(const Text& path);

// Creates the page at state.page->path and writes its head.  Called once
// the map file is open.
void open_page(CheckerState& state);

// Writes the run summary and the frame list and ends the page.  Called
// after the last frame's summary.
void close_page(CheckerState& state);

// After a fault: ends the open picture, then the page with the summary so
// far and `words`, the fault in plain words.  Never raises; what cannot be
// written is left out.
void end_page_after_fault(CheckerState& state, const Text& words);

// A frame header was read and its title line written: begins its picture.
void show_frame_start(CheckerState& state, const Text& start_text, const Text& title);

// A fault of the current variable line, as the map's lines show it.
void show_fault(CheckerState& state, std::initializer_list<std::string_view> lines);

// A variable took its first bit (its run and label are in the frame's
// picture): begins a picture of lines outside any frame when none is open.
void show_placed_variable(CheckerState& state);

// The variable of the current line, starting at first_bit, found
// taken_bit held: the map's conflict lines, and the bit drawn red.
void show_conflict(CheckerState& state, int32_t taken_bit, int64_t first_bit,
                   std::initializer_list<std::string_view> lines);

// A finding of the run's stream: listed at the top of the page, linking
// to its place (page_findings.h).
void show_finding(CheckerState& state, const PageFinding& finding);

// The frame summary is about to write out the map: draws the grid from
// the picture the map hands over, ends the picture and adds its entry to
// the frame list.
void show_frame_picture(CheckerState& state, const FramePicture& picture);

}  // namespace frame
