// The frame map as a page to look at: frame --html FILE.
//
// What the page promises:
// - One self-contained HTML file: inline CSS, no script, nothing fetched
//   from elsewhere.  It is written through the file table as file 3 beside
//   the map, so its faults go to the error report like the map's.
// - For each frame, in file order: its title as the map has it and a grid
//   of its bits, one row per frame element (8 bits a row for byte frames,
//   16 for word and bit frames, 32 for 32-bit frames), each row labelled
//   with the address that a variable starting at the row's first bit would
//   be given (a bit variable in bit frames, a text variable in byte frames,
//   a 16-bit value otherwise).  A placed variable is one block over the bits
//   it holds (one piece per row it touches), labelled with its Variable
//   column and address; free bits are plain, free bits after the last
//   taken one up to the frame's length are shaded as free space, bits past
//   the frame's length are greyed, and a bit that a second variable wanted
//   is red.  Under the grid stand the frame's fault and conflict lines
//   exactly as the map has them, each with its line number in the check
//   file.  Variable lines that the map lists outside any frame (before the
//   first frame, or between an equipment line and its first frame) get a
//   picture of their own, 16 bits a row, labelled by bit index.
//   Only the map's 4096 bits are drawn; a longer frame says so.  Runs of
//   two or more wholly free rows of one kind are one band labelled with
//   their first and last rows' addresses.  Each grid is one CSS grid whose
//   children (row labels, pieces, bands) the browser places in order, and
//   lays out only when it comes into view.
// - The page's own words are English or French, as the check file's
//   language line chooses for the map.
// - At the top: the check file's name, the counts of equipment, frames,
//   placed variables, conflicts and fault lines (check file lines that the
//   map reports with a fault), and the list of frames, each linking to its
//   picture and marked when it has conflicts or faults.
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
//   (apart from PageState) and write to the page.
// Every call does nothing when no page is being written.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "frame/checker_state.h"

namespace frame {

// A page text built in place: `size` bytes of `bytes` are written, the
// rest is room for the next ones (and some slack that may be overwritten,
// so that short pieces are copied in whole blocks).
struct PageText {
  std::string bytes;
  size_t size = 0;
};

// A placed variable's label as the page shows it: its Variable column, a
// blank and its address, kept in PageState::label_bytes.  It is copied as
// it is when the variable is placed, and escaped (when it needs it) before
// the grid is drawn.
struct PieceLabel {
  int32_t at = 0;                  // where the label starts in label_bytes
  int32_t size = 0;                // its bytes
  int32_t name_size = 0;           // bytes of it before the blank
  int32_t prefix_size = 0;         // bytes of the address prefix after the blank, until escaped
  int32_t characters = 0;          // code points of the label's texts, for its width
};

// What the page keeps between the calls: the run's counts, the frame whose
// picture is being drawn, and per bit of that frame the labels of placed
// variables and the bits a second variable wanted.  Nothing here grows
// with the number of frames; the tables are sized map_size + 1 when the
// page is opened.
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
  std::vector<PieceLabel> labels;  // per first bit: the placed variable's label
  PageText label_bytes;            // the labels of the picture, one after another
  std::vector<uint8_t> clashes;    // per bit: 1 when a second variable wanted it
  std::vector<int32_t> touched;    // the bits set in clashes, to clear
  std::vector<uint64_t> starts;    // of the grid being drawn, a bit per bit: its first bits,
  std::vector<uint64_t> breaks;    // and where a held run may end (first bits, free bits)
  std::string line;                // the page line being built
  std::string scratch;             // a text being put together for the page
  PageText grid;                   // the grid being built, written with the lines after it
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

// A variable took first_bit: its Variable column, and its address label
// as address_prefix followed by address.
void show_placed_variable(CheckerState& state, int32_t first_bit, std::string_view name,
                          std::string_view address_prefix, std::string_view address);

// The variable of the current line, starting at first_bit, found
// taken_bit held: the map's conflict lines, and the bit drawn red.
void show_conflict(CheckerState& state, int32_t taken_bit, int64_t first_bit,
                   std::initializer_list<std::string_view> lines);

// The frame summary is about to write out the map: draws the grid from
// state.occupancy, ends the picture and adds its entry to the frame list.
void show_frame_picture(CheckerState& state);

}  // namespace frame
