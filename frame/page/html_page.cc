#include "frame/page/html_page.h"

#include <new>
#include <string>
#include <string_view>

#include "frame/page/page_findings.h"
#include "frame/page/page_grid.h"
#include "frame/page/page_script.h"
#include "frame/page/page_style.h"
#include "frame/page/page_text.h"
#include "frame/page/page_words.h"
#include "textrec/file_guard.h"
#include "textrec/output_directory.h"
#include "textrec/text_output.h"

namespace frame {

namespace {

using std::string;

const Words& words(const CheckerState& state) { return page_words(state.english); }

// A count as the page's language writes it: its digits in groups of
// three ("100,002"; in French "100 002", with a narrow no-break space).
void add_count(string& out, const Words& w, int64_t n) {
  const string digits = number(n);
  const size_t sign = n < 0 ? 1 : 0;
  out.append(digits, 0, sign);
  for (size_t i = sign; i < digits.size(); ++i) {
    if (i != sign && (digits.size() - i) % 3 == 0) out += w.thousands;
    out += digits[i];
  }
}

// n and the word for n things.
void add_counted(string& out, const Words& w, int64_t n, const char* one, const char* many) {
  add_count(out, w, n);
  out += ' ';
  out += n == 1 || (n == 0 && w.zero_is_one) ? one : many;
}

void put(const CheckerState& state, std::string_view line) { textrec::print_line(state.page->page_file, line); }

void add_bit_range(string& out, const Words& w, int32_t from, int32_t count) {
  out += count == 1 ? w.bit : w.bits;
  add_number(out, from);
  if (count == 1) return;
  out += w.to;
  add_number(out, from + count - 1);
}

string bit_range(const Words& w, int32_t from, int32_t count) {
  string out;
  add_bit_range(out, w, from, count);
  return out;
}

// --- pictures ----------------------------------------------------------

void begin_picture(CheckerState& state, bool in_frame) {
  PageState& page = *state.page;
  page.section_open = true;
  page.in_frame = in_frame;
  page.frame_conflicts = 0;
  page.frame_faults = 0;
  ++page.pictures;
  string& line = page.line;
  line = "<section id=p";
  add_number(line, page.pictures);
  line += in_frame ? " class=frame>" : " class=loose>";
}

// Lines of variables outside any frame are drawn in a picture of their own.
void ensure_picture(CheckerState& state) {
  if (state.page->section_open) return;
  const Words& w = words(state);
  begin_picture(state, false);
  put(state, state.page->line);
  put(state, string("<h2>") + w.outside_heading + "</h2>");
  if (state.page->frames == 0) {
    put(state, string("<p class=eqt>") + w.before_first_frame + "</p>");
  } else {
    put(state, string("<p class=eqt>") + w.after_equipment_1 + html_text(state.current_equipment.name) +
                   w.after_equipment_2 + html_text(state.current_frame.frame_key) + ".</p>");
  }
  put(state, "<ol class=faults>");
}

string map_lines(std::initializer_list<std::string_view> lines) {
  string out;
  for (std::string_view line : lines) {
    out += "<code>";
    append_html(out, line);
    out += "</code>";
  }
  return out;
}

string check_line_number(const CheckerState& state) { return number(textrec::lines_read(state.check_file)); }

// The frame list's entry of the picture, built in PageState::line;
// `ended` when the run ended in it.
void build_entry(const CheckerState& state, bool ended) {
  PageState& page = *state.page;
  const FrameSettings& fr = state.current_frame;
  const Words& w = words(state);
  const bool bad = ended || page.frame_conflicts + page.frame_faults != 0;
  string& line = page.line;
  line = bad ? "<a class=\"entry bad\" href=#p" : "<a class=entry href=#p";
  add_number(line, page.pictures);
  line += '>';
  if (page.in_frame) {
    const Text length = textrec::trimmed_number_text(fr.length);
    const Text* const cells[] = {&state.current_equipment.name, &fr.frame_title, &fr.data_type, &page.start_text,
                                 &length};
    for (const Text* cell : cells) {
      line += "<span>";
      append_html(line, *cell);
      line += "</span>";
    }
  } else {
    line += "<span></span><span>";
    line += w.outside_entry;
    line += "</span><span></span><span></span><span></span>";
  }
  line += "<span class=mark>";
  if (bad) {
    line += "! ";
    bool first = true;
    if (ended) {
      line += w.ended_here;
      first = false;
    }
    if (page.frame_conflicts != 0) {
      if (!first) line += ", ";
      add_counted(line, w, page.frame_conflicts, w.one_conflict, w.many_conflicts);
      first = false;
    }
    if (page.frame_faults != 0) {
      if (!first) line += ", ";
      add_counted(line, w, page.frame_faults, w.one_fault, w.many_faults);
    }
  }
  line += "</span></a>";
}

void write_entry(const CheckerState& state, bool ended) {
  build_entry(state, ended);
  put(state, state.page->line);
}

// --- the run summary ---------------------------------------------------

// grid_drawn: the findings not yet written belong to a drawn picture
// (after a fault, none does: a picture's grid is drawn at its end).
void write_run_summary(CheckerState& state, const string& note, bool grid_drawn) {
  write_listed_findings(state.page->findings, words(state), state.page->page_file, grid_drawn);
  const PageState& page = *state.page;
  const Words& w = words(state);
  struct Count {
    const char* key;
    int64_t value;
    const char* one;
    const char* many;
  };
  const Count counts[] = {
      {"equipment", state.equipment_count, w.one_equipment, w.many_equipment},
      {"frames", page.frames, w.one_frame, w.many_frames},
      {"placed", page.placed, w.one_placed, w.many_placed},
      {"conflicts", page.conflicts, w.one_conflict, w.many_conflicts},
      {"faults", page.faults, w.one_fault, w.many_faults},
  };
  string line = "<p class=counts>";
  for (const Count& c : counts) {
    const bool one = c.value == 1 || (c.value == 0 && w.zero_is_one);
    // The counts of findings link to their list.
    const bool found = c.value != 0 && (&c == &counts[3] || &c == &counts[4]);
    line += string(&c == counts ? "" : " &middot; ") + (found ? "<a href=#findings>" : "") + "<span data-count=" +
            c.key + ">";
    add_count(line, w, c.value);
    line += string("</span> ") + (one ? c.one : c.many) + (found ? "</a>" : "");
  }
  put(state, "<header class=run>");
  put(state, string("<h1>") + w.frame_map_of + "<code>" + html_text(page.check_file_name) + "</code></h1>");
  put(state, line + "</p>");
  if (!note.empty()) put(state, "<p class=ended>" + note + "</p>");
  put(state, string("<p class=legend>") + w.legend + "</p>");
  put(state, "</header>");
  put(state, findings_heading(page.findings, w));
  put(state, "</main>");
  put(state, page_script(w));
  put(state, "</body>");
  put(state, "</html>");
}

}  // namespace

Text check_file_name(const Text& directory_given, bool directory_was_given) {
  if (!directory_was_given) return "QX_check.txt";
  return textrec::path_in_directory(directory_given, "QX_check.txt");
}

bool page_would_replace_own_file(const Text& path) {
  return textrec::would_replace(path, "QX_check.txt") ||
         textrec::would_replace(path, textrec::output_path("QX_Map.csv"));
}

void open_page(CheckerState& state) {
  PageState& page = *state.page;
  const Words& w = words(state);
  if (page.check_file_name.empty()) page.check_file_name = "QX_check.txt";
  textrec::open_text_file(page.path, page.page_file, textrec::FileMode::output);
  page.open = true;
  put(state, "<!DOCTYPE html>");
  put(state, string("<html lang=") + w.lang + ">");
  put(state, "<head>");
  put(state, "<meta charset=utf-8>");
  put(state, string("<title>") + w.frame_map_of + html_text(page.check_file_name) + "</title>");
  put(state, "<style>");
  for (const string& rule : style_sheet_lines()) put(state, rule);
  put(state, "</style>");
  put(state, "</head>");
  put(state, "<body>");
  put(state, "<main>");
  put(state, string("<h2 class=list>") + w.frames_heading + "</h2>");
  string head = "<div class=\"entry head\">";
  for (const char* column : w.columns) head += string("<span>") + column + "</span>";
  put(state, head + "</div>");
}

void close_page(CheckerState& state) {
  if (!state.page->open) return;
  write_run_summary(state, "", true);
  state.page->open = false;
  // Closed here, while the map is still open, so that a fault in writing
  // out the page can still be reported on the map.
  textrec::close_file(state.page->page_file);
}

void end_page_after_fault(CheckerState& state, const Text& fault_words) {
  PageState& page = *state.page;
  if (!page.open) return;
  page.open = false;
  const Words& w = words(state);
  try {
    if (page.section_open) {
      put(state, "</ol>");
      put(state, string("<p class=\"sum bad\">") + w.ended_before_picture + "</p>");
      put(state, "</section>");
      write_entry(state, true);
    }
    write_run_summary(state, w.ended_at_fault_1 + html_text(fault_words) + w.ended_at_fault_2, false);
  } catch (const textrec::Fault&) {
    // The page keeps what was written; the error report closes it.
  } catch (const std::bad_alloc&) {
    // The same when memory has run out.
  }
}

void show_frame_start(CheckerState& state, const Text& start_text, const Text& title) {
  PageState& page = *state.page;
  if (!page.open) return;
  const Words& w = words(state);
  ++page.frames;
  page.start_text = start_text;
  begin_picture(state, true);
  // Its first lines, written at once.
  string& line = page.line;
  line += "\r\n<p class=eqt>";
  line += w.equipment_type_1;
  append_html(line, state.current_equipment.name);
  line += w.equipment_type_2;
  append_html(line, state.current_equipment.type_text);
  line += "</p>\r\n<h2>";
  append_html(line, title);
  line += "</h2>\r\n<ol class=faults>";
  put(state, line);
}

void show_fault(CheckerState& state, std::initializer_list<std::string_view> lines) {
  PageState& page = *state.page;
  if (!page.open) return;
  ensure_picture(state);
  ++page.frame_faults;
  ++page.faults;
  const string at = check_line_number(state);
  put(state, "<li class=fault id=L" + at + " data-line=" + at + "><span class=where>" + words(state).line + at +
                 "</span>" +
                 map_lines(lines) + "</li>");
}

void show_placed_variable(CheckerState& state) {
  PageState& page = *state.page;
  if (!page.open) return;
  if (!page.section_open) ensure_picture(state);
}

void show_conflict(CheckerState& state, int32_t taken_bit, int64_t first_bit,
                   std::initializer_list<std::string_view> lines) {
  PageState& page = *state.page;
  if (!page.open) return;
  const Words& w = words(state);
  ensure_picture(state);
  ++page.frame_conflicts;
  ++page.conflicts;
  const bool at_first_bit = first_bit == taken_bit;
  const string what = at_first_bit ? string(w.refused)
                                   : w.keeps + bit_range(w, static_cast<int32_t>(first_bit),
                                                         static_cast<int32_t>(taken_bit - first_bit));
  const string at = check_line_number(state);
  // The bit in the map's notation, as a bit variable there would be
  // addressed, with its index beside it; outside any frame, the index.
  string held = w.held_already_1;
  if (page.in_frame) {
    append_html(held, state.current_frame.label_prefix);
    char address[2 * kRowLabelRoom];
    held.append(address, copy_address_at(address, state, AddressKind::bit, taken_bit));
    held += " (";
    held += w.bit;
    held += number(taken_bit);
    held += ')';
  } else {
    held += w.the_bit;
    held += number(taken_bit);
  }
  put(state, "<li class=conflict id=L" + at + " data-line=" + at + " data-bit=" + number(taken_bit) +
                 "><span class=where>" +
                 w.line + at + held + w.held_already_2 + what + "</span>" + map_lines(lines) + "</li>");
}

void show_frame_picture(CheckerState& state, const FramePicture& picture) {
  PageState& page = *state.page;
  if (!page.open) return;
  // Every variable line handed to the map began a picture: with none
  // since the last one, there is nothing to draw.
  if (!page.section_open) return;
  const Words& w = words(state);
  ensure_picture(state);
  page.section_open = false;
  // The end of the fault list, the grid, the frame's summary, the end of
  // the picture and its entry of the frame list: one record.
  size_t grid_start = 0;
  const int64_t placed = build_grid(state, picture, page.pictures, page.in_frame, page.grid, "</ol>", grid_start);
  page.placed += placed;
  const bool bad = page.frame_conflicts + page.frame_faults != 0;
  const FrameSettings& fr = state.current_frame;
  const bool cut = page.in_frame && fr.length * fr.unit_size > state.map_size;
  string& line = page.line;
  line = bad ? "\r\n<p class=\"sum bad\"" : "\r\n<p class=sum";
  // The names of the picture's variables in the order of their blocks,
  // one a line, for the search of the page's script.
  if (!page.grid.labels.empty()) {
    line += " data-n=\"";
    for (const PieceLabel& label : page.grid.labels) {
      if (&label != page.grid.labels.data()) line += '\n';
      line.append(label.text, static_cast<size_t>(label.name_size));
    }
    line += '"';
  }
  line += '>';
  add_counted(line, w, placed, w.one_variable_placed, w.many_variables_placed);
  line += " &middot; ";
  add_counted(line, w, page.frame_conflicts, w.one_conflict, w.many_conflicts);
  line += " &middot; ";
  add_counted(line, w, page.frame_faults, w.one_fault, w.many_faults);
  if (cut) {
    line += w.cut_1;
    add_number(line, state.map_size);
    line += w.cut_2;
  }
  line += "</p>\r\n</section>\r\n";
  PageText& out = page.grid.text;
  done(out, copy(room(out, line.size()), line));
  build_entry(state, false);
  done(out, copy(room(out, line.size()), line));
  put(state, std::string_view(out.bytes.data() + grid_start, out.size - grid_start));
  write_listed_findings(state.page->findings, words(state), state.page->page_file, true);
}

void show_finding(CheckerState& state, const PageFinding& finding) {
  PageState& page = *state.page;
  // Findings after the page has ended are not on it.
  if (!page.open && page.pictures != 0) return;
  // A line outside any frame begins its picture after its finding.
  list_finding(page.findings, words(state), finding, page.section_open ? page.pictures : page.pictures + 1,
               page.section_open && page.in_frame);
}

}  // namespace frame