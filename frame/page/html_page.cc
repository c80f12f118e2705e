#include "frame/page/html_page.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "frame/address_text.h"
#include "textrec/file_guard.h"
#include "textrec/text_output.h"

namespace frame {

namespace {

using std::string;

const char* const kStyle[] = {
    "body{margin:16px 24px;font:14px/1.4 system-ui,sans-serif;color:#1d1d1d;background:#fff}",
    "main{display:flex;flex-direction:column;gap:4px}",
    "header.run{order:0}",
    ".list,.entry{order:1}",
    "section{order:2;display:flex;flex-direction:column;gap:6px;margin-top:16px;padding-top:8px;"
    "border-top:2px solid #c8ced6}",
    "h1{font-size:20px;margin:0 0 4px}h2{font-size:15px;margin:0;white-space:pre-wrap}.list{margin-top:12px}",
    "code,.grid,.entry{font-family:ui-monospace,Menlo,Consolas,monospace}",
    ".counts span{font-weight:bold}.ended{color:#b00000;font-weight:bold}",
    ".entry{display:grid;grid-template-columns:10em 24em 8em 6em 5em auto;gap:0 10px;padding:2px 4px;"
    "font-size:13px;color:inherit;text-decoration:none;border-bottom:1px solid #eee}",
    ".entry span{overflow:hidden;text-overflow:ellipsis;white-space:pre}",
    "a.entry:hover{background:#eef4fb}.entry.head{font-weight:bold;border-bottom:1px solid #999}",
    ".entry.bad .mark,.sum.bad{color:#b00000;font-weight:bold}",
    ".eqt{margin:0;color:#555}.sum{order:2;margin:0;color:#555}",
    ".grid{order:1;display:flex;flex-direction:column;width:max-content;font-size:11px}",
    ".faults{order:3;margin:0;padding-left:1.5em}.faults:not(:has(li)){display:none}",
    ".faults li{margin:4px 0}.where{color:#b00000}",
    ".faults code{display:block;white-space:pre-wrap;word-break:break-all;min-height:1.3em}",
    ".row{display:grid;grid-template-columns:80px repeat(var(--w),22px);grid-template-rows:22px}",
    ".row>*{grid-row:1;box-sizing:border-box;overflow:hidden;white-space:nowrap;text-overflow:ellipsis}",
    ".at{align-self:center;text-align:right;padding-right:6px;color:#555}",
    ".row.head>*{text-align:center;color:#888;font-size:10px;align-self:end}.row.head>.at{text-align:right}",
    ".gap,.space,.out,.var{background-image:linear-gradient(to right,rgba(0,0,0,.13) 1px,transparent 1px);"
    "background-size:22px 100%}",
    ".gap{border-bottom:1px solid #e2e2e2}.space{background-color:#dde5ee}",
    ".out{background-color:#f3f3f3;"
    "background-image:repeating-linear-gradient(135deg,#f3f3f3 0 3px,#d6d6d6 3px 4px)}",
    ".var{margin:1px 0;padding:0 4px;line-height:18px;border:1px solid #3a4a5e;border-radius:4px;"
    "font-weight:600}",
    ".var.cont{border-left-style:dashed;border-top-left-radius:0;border-bottom-left-radius:0}",
    ".var.more{border-right-style:dashed;border-top-right-radius:0;border-bottom-right-radius:0}",
    ".c0{background-color:#a9d3f5}.c1{background-color:#b8e3b0}.c2{background-color:#f6d59a}",
    ".c3{background-color:#d7c2f0}.c4{background-color:#f4b7c9}.c5{background-color:#a7e2dc}",
    ".clash{z-index:1;background:rgba(220,0,0,.62);box-shadow:inset 0 0 0 2px #c00000;color:#fff;"
    "font-weight:bold;text-align:center;line-height:22px}",
    ".legend>i,.legend>b{display:inline-block;width:30px;height:16px;margin:0 4px 0 10px;"
    "vertical-align:middle;line-height:16px}",
};

constexpr int kColours = 6;   // c0 to c5

// --- escaping ----------------------------------------------------------

// Length of the well-formed UTF-8 sequence at s[i], 0 when there is none.
size_t utf8_length(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) n = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) n = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) n = 4;
  if (n == 0 || i + n > s.size()) return 0;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < n; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return n;
}

string hex_reference(unsigned value) {
  static const char kDigits[] = "0123456789ABCDEF";
  string digits;
  do {
    digits.insert(digits.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  return "&#x" + digits + ";";
}

// Text for the page, usable in content and in quoted attributes.
string html_text(std::string_view s) {
  string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      case '\'': out += "&#39;"; continue;
      case '\t': out += '\t'; continue;
      default: break;
    }
    if (c < 0x20) {
      out += hex_reference(0x2400u + c);   // the control's picture
    } else if (c == 0x7F) {
      out += hex_reference(0x2421u);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (size_t n = utf8_length(s, i); n != 0) {
      out.append(s.substr(i, n));
      i += n - 1;
    } else {
      out += hex_reference(c);   // a byte of another code page: its Latin-1 character
    }
  }
  return out;
}

string number(int64_t n) { return std::to_string(n); }

string counted(int64_t n, const char* one, const char* many) { return number(n) + " " + (n == 1 ? one : many); }

void put(const CheckerState& state, std::string_view line) { textrec::print_line(state.page->page_file, line); }

// --- row labels --------------------------------------------------------

// Nearest signed 32-bit integer, halves to even; false outside the range.
bool nearest_int32(double x, int32_t& out) {
  const double r = std::nearbyint(x);
  if (!(r >= INT32_MIN && r <= INT32_MAX)) return false;
  out = static_cast<int32_t>(r);
  return true;
}

int32_t bits_per_row(int16_t unit_size) { return unit_size == 8 ? 8 : unit_size == 32 ? 32 : 16; }

// The address a variable starting at first_bit would be given: a bit
// variable in bit frames, a text variable (by byte) in byte frames, a
// 16-bit value in word and 32-bit frames.  Outside any frame, the bit index.
Text row_label(const CheckerState& state, int32_t first_bit) {
  const EquipmentSettings& eq = state.current_equipment;
  const FrameSettings& fr = state.current_frame;
  if (!state.page->in_frame) return "bit " + number(first_bit);
  const int32_t offset = first_bit / 8;
  const double word = eq.address_family == 0   ? offset / 2 + eq.address_offset + fr.start
                      : eq.address_family == 1 ? offset / 2 + fr.start
                                               : offset + fr.start;
  double address = word;
  const char* suffix = "";
  if (fr.unit_size == 8) {
    address = offset + fr.start;
  } else if (fr.unit_size == 1) {
    const bool bit_addresses = eq.address_family == 0 && !fr.word_bit && fr.type_code == 0;
    if (bit_addresses) address = first_bit + fr.start + eq.address_offset;
    else suffix = ".0";
  }
  int32_t a = 0;
  if (!nearest_int32(address, a)) return "?";
  return address_text(state, a) + suffix;
}

// --- the grid ----------------------------------------------------------

enum class Cell { held, gap, space, out };

// What drawing a grid carries from one piece to the next.
struct GridScan {
  int32_t width = 16;        // bits a row
  bool in_frame = false;     // false: lines outside any frame, which have no length
  int32_t highest = -1;      // highest taken bit
  int32_t frame_bits = 0;    // bits within the frame's length
  int32_t owner = -1;        // first bit of the variable being drawn
  int32_t owner_end = -1;    // one past its last held bit
  int32_t colour = -1;
};

bool bit_taken(const OccupancyMap& map, int32_t bit) {
  return bit >= 0 && static_cast<size_t>(bit) < map.units.size() && map.units[static_cast<size_t>(bit)] != 0;
}

bool is_first_bit(const OccupancyMap& map, int32_t bit) {
  return bit_taken(map, bit) && map.units[static_cast<size_t>(bit)] > 0;
}

// Free bits of a frame past its length are out, whatever follows them.
Cell cell_kind(const GridScan& g, const OccupancyMap& map, int32_t bit) {
  if (bit_taken(map, bit)) return Cell::held;
  if (g.in_frame && bit >= g.frame_bits) return Cell::out;
  if (bit <= g.highest) return Cell::gap;
  if (bit < g.frame_bits) return Cell::space;
  return Cell::out;
}

string columns(int32_t column, int32_t count) {
  return " style=\"grid-column:" + number(column + 2) + "/span " + number(count) + "\"";
}

string bit_range(int32_t from, int32_t count) {
  return count == 1 ? "bit " + number(from) : "bits " + number(from) + " to " + number(from + count - 1);
}

string free_piece(Cell kind, int32_t from, int32_t count, int32_t column) {
  struct FreeLook {
    Cell kind;
    const char* css_class;
    const char* words;
  };
  static const FreeLook kLooks[] = {
      {Cell::gap, "gap", "free: "},
      {Cell::space, "space", "free space: "},
      {Cell::out, "out", "past the frame's length: "},
  };
  const FreeLook* look = &kLooks[0];
  for (const FreeLook& l : kLooks)
    if (l.kind == kind) look = &l;
  return string("<i class=\"") + look->css_class + "\"" + columns(column, count) + " title=\"" + look->words +
         bit_range(from, count) + "\"></i>";
}

string block_piece(const CheckerState& state, const GridScan& g, int32_t from, int32_t count, int32_t column) {
  const PageState& page = *state.page;
  const OccupancyMap& map = state.occupancy;
  string css = "var c" + number(g.colour % kColours);
  if (from > g.owner) css += " cont";
  if (from + count < g.owner_end) css += " more";
  string name, address, asked;
  if (g.owner >= 0) {
    name = html_text(page.names[static_cast<size_t>(g.owner)]);
    address = html_text(page.addresses[static_cast<size_t>(g.owner)]);
    const int32_t wanted = map.units[static_cast<size_t>(g.owner)];
    if (wanted != g.owner_end - g.owner) asked = ", of " + number(wanted) + " asked for";
  }
  const string tip = name + "&#10;" + address + "&#10;" + bit_range(g.owner, g.owner_end - g.owner) + asked;
  return "<b class=\"" + css + "\"" + columns(column, count) + " data-first=\"" + number(g.owner) +
         "\" title=\"" + tip + "\">" + name + " " + address + "</b>";
}

// One past the last bit held by the variable that starts at first_bit.
int32_t held_end(const OccupancyMap& map, int32_t first_bit) {
  int32_t end = first_bit + 1;
  while (bit_taken(map, end) && map.units[static_cast<size_t>(end)] < 0) ++end;
  return end;
}

void write_row(const CheckerState& state, GridScan& g, int32_t first) {
  const OccupancyMap& map = state.occupancy;
  const int32_t end = first + g.width;
  string line = "<div class=\"row\"><span class=\"at\">" + html_text(row_label(state, first)) + "</span>";
  for (int32_t bit = first; bit < end;) {
    const Cell kind = cell_kind(g, map, bit);
    if (kind == Cell::held && is_first_bit(map, bit)) {
      g.owner = bit;
      g.owner_end = held_end(map, bit);
      ++g.colour;
    }
    int32_t to = bit + 1;
    while (to < end && cell_kind(g, map, to) == kind && !is_first_bit(map, to)) ++to;
    line += kind == Cell::held ? block_piece(state, g, bit, to - bit, bit - first)
                               : free_piece(kind, bit, to - bit, bit - first);
    bit = to;
  }
  const std::vector<uint8_t>& clashes = state.page->clashes;
  for (int32_t bit = first; bit < end; ++bit)
    if (static_cast<size_t>(bit) < clashes.size() && clashes[static_cast<size_t>(bit)] != 0)
      line += "<i class=\"clash\" style=\"grid-column:" + number(bit - first + 2) + "\" title=\"bit " +
              number(bit) + ": wanted by a second variable\">!</i>";
  put(state, line + "</div>");
}

void write_grid(const CheckerState& state) {
  const OccupancyMap& map = state.occupancy;
  const FrameSettings& fr = state.current_frame;
  GridScan g;
  g.in_frame = state.page->in_frame;
  g.width = g.in_frame ? bits_per_row(fr.unit_size) : 16;
  for (int32_t bit = state.map_size; bit >= 0 && g.highest < 0; --bit)
    if (bit_taken(map, bit)) g.highest = bit;
  const double frame_bits = fr.length * fr.unit_size;
  if (frame_bits > 0)
    g.frame_bits = static_cast<int32_t>(std::min<double>(std::floor(frame_bits), state.map_size));
  const int32_t rows = (std::max(g.frame_bits, g.highest + 1) + g.width - 1) / g.width;
  put(state, "<div class=\"grid\" style=\"--w:" + number(g.width) + "\">");
  string head = "<div class=\"row head\"><span class=\"at\">bit</span>";
  for (int32_t j = 0; j < g.width; ++j)
    head += "<span style=\"grid-column:" + number(j + 2) + "\">" + number(j) + "</span>";
  put(state, head + "</div>");
  for (int32_t row = 0; row < rows; ++row) write_row(state, g, row * g.width);
  put(state, "</div>");
}

// --- pictures ----------------------------------------------------------

void begin_picture(CheckerState& state, bool in_frame) {
  PageState& page = *state.page;
  page.section_open = true;
  page.in_frame = in_frame;
  page.frame_conflicts = 0;
  page.frame_faults = 0;
  ++page.pictures;
  put(state,
      "<section id=\"p" + number(page.pictures) + "\" class=\"" + (in_frame ? "frame" : "loose") + "\">");
}

// Lines of variables outside any frame are drawn in a picture of their own.
void ensure_picture(CheckerState& state) {
  if (state.page->section_open) return;
  begin_picture(state, false);
  put(state, "<h2>Variable lines outside any frame</h2>");
  if (state.page->frames == 0) {
    put(state, "<p class=\"eqt\">These lines come before the first frame; with no frame key yet, each is read "
               "as a variable of no frame.</p>");
  } else {
    put(state, "<p class=\"eqt\">These lines come after the equipment line of " +
                   html_text(state.current_equipment.name) +
                   " and before its first frame; they are matched against the key of the frame before, " +
                   html_text(state.current_frame.frame_key) + ".</p>");
  }
  put(state, "<ol class=\"faults\">");
}

string map_lines(std::initializer_list<std::string_view> lines) {
  string out;
  for (std::string_view line : lines) out += "<code>" + html_text(line) + "</code>";
  return out;
}

string check_line_number(const CheckerState& state) { return number(textrec::lines_read(state.check_file)); }

// The frame list's entry of the picture; `ended` when the run ended in it.
void write_entry(const CheckerState& state, bool ended) {
  const PageState& page = *state.page;
  const FrameSettings& fr = state.current_frame;
  const bool bad = ended || page.frame_conflicts + page.frame_faults != 0;
  string mark = ended ? "the run ended here" : "";
  if (page.frame_conflicts != 0)
    mark += (mark.empty() ? "" : ", ") + counted(page.frame_conflicts, "conflict", "conflicts");
  if (page.frame_faults != 0)
    mark += (mark.empty() ? "" : ", ") + counted(page.frame_faults, "fault line", "fault lines");
  string cells;
  if (page.in_frame) {
    for (const Text& cell : {state.current_equipment.name, fr.frame_title, fr.data_type, page.start_text,
                             textrec::trimmed_number_text(fr.length)})
      cells += "<span>" + html_text(cell) + "</span>";
  } else {
    cells = "<span></span><span>(variable lines outside any frame)</span>"
            "<span></span><span></span><span></span>";
  }
  put(state, string("<a class=\"entry") + (bad ? " bad" : "") + "\" href=\"#p" + number(page.pictures) + "\">" +
                 cells + "<span class=\"mark\">" + (bad ? "! " + mark : "") + "</span></a>");
}

void clear_picture_tables(PageState& page) {
  for (Text& name : page.names) name.clear();
  for (Text& address : page.addresses) address.clear();
  std::fill(page.clashes.begin(), page.clashes.end(), 0);
}

int64_t placed_count(const OccupancyMap& map) {
  return std::count_if(map.units.begin(), map.units.end(), [](int16_t u) { return u > 0; });
}

// --- the run summary ---------------------------------------------------

Text check_file_path() {
  std::error_code error;
  const std::filesystem::path directory = std::filesystem::current_path(error);
  return error ? Text("QX_check.txt") : (directory / "QX_check.txt").string();
}

void write_run_summary(const CheckerState& state, const string& note) {
  const PageState& page = *state.page;
  struct Count {
    const char* key;
    int64_t value;
    const char* one;
    const char* many;
  };
  const Count counts[] = {
      {"equipment", state.equipment_count, "equipment", "equipment"},
      {"frames", page.frames, "frame", "frames"},
      {"placed", page.placed, "placed variable", "placed variables"},
      {"conflicts", page.conflicts, "conflict", "conflicts"},
      {"faults", page.faults, "fault line", "fault lines"},
  };
  string line = "<p class=\"counts\">";
  for (const Count& c : counts)
    line += string(&c == counts ? "" : " &middot; ") + "<span data-count=\"" + c.key + "\">" + number(c.value) +
            "</span> " + (c.value == 1 ? c.one : c.many);
  put(state, "<header class=\"run\">");
  put(state, "<h1>Frame map of <code>" + html_text(check_file_path()) + "</code></h1>");
  put(state, line + "</p>");
  if (!note.empty()) put(state, "<p class=\"ended\">" + note + "</p>");
  put(state, "<p class=\"legend\">Bits:<b class=\"var c0\"></b>placed variable<i class=\"gap\"></i>free"
             "<i class=\"space\"></i>free space after the last one<i class=\"out\"></i>past the frame's length"
             "<i class=\"clash\">!</i>wanted by two variables</p>");
  put(state, "</header>");
  put(state, "</main>");
  put(state, "</body>");
  put(state, "</html>");
}

}  // namespace

bool page_would_replace_own_file(const Text& path) {
  return textrec::would_replace(path, "QX_check.txt") || textrec::would_replace(path, "QX_Map.csv");
}

void open_page(CheckerState& state) {
  PageState& page = *state.page;
  const size_t bits = static_cast<size_t>(state.map_size) + 1;
  page.names.assign(bits, Text());
  page.addresses.assign(bits, Text());
  page.clashes.assign(bits, 0);
  textrec::open_text_file(page.path, page.page_file, textrec::FileMode::output);
  page.open = true;
  put(state, "<!DOCTYPE html>");
  put(state, "<html lang=\"en\">");
  put(state, "<head>");
  put(state, "<meta charset=\"utf-8\">");
  put(state, "<title>Frame map of " + html_text(check_file_path()) + "</title>");
  put(state, "<style>");
  for (const char* rule : kStyle) put(state, rule);
  put(state, "</style>");
  put(state, "</head>");
  put(state, "<body>");
  put(state, "<main>");
  put(state, "<h2 class=\"list\">Frames</h2>");
  put(state, "<div class=\"entry head\"><span>Equipment</span><span>Frame</span><span>Data type</span>"
             "<span>Start</span><span>Length</span><span>Faults</span></div>");
}

void close_page(CheckerState& state) {
  if (!state.page->open) return;
  write_run_summary(state, "");
  state.page->open = false;
  // Closed here, while the map is still open, so that a fault in writing
  // out the page can still be reported on the map.
  textrec::close_file(state.page->page_file);
}

void end_page_after_fault(CheckerState& state, const Text& words) {
  PageState& page = *state.page;
  if (!page.open) return;
  page.open = false;
  try {
    if (page.section_open) {
      put(state, "</ol>");
      put(state, "<p class=\"sum bad\">The run ended before this picture was drawn.</p>");
      put(state, "</section>");
      write_entry(state, true);
    }
    write_run_summary(state, "The run ended at a fault: " + html_text(words) +
                                 ". The map ends with its Internal Error Number line.");
  } catch (const textrec::Fault&) {
    // The page keeps what was written; the error report closes it.
  }
}

void show_frame_start(CheckerState& state, const Text& start_text, const Text& title) {
  PageState& page = *state.page;
  if (!page.open) return;
  ++page.frames;
  page.start_text = start_text;
  begin_picture(state, true);
  put(state, "<p class=\"eqt\">Equipment " + html_text(state.current_equipment.name) + ", type " +
                 html_text(state.current_equipment.type_text) + "</p>");
  put(state, "<h2>" + html_text(title) + "</h2>");
  put(state, "<ol class=\"faults\">");
}

void show_fault(CheckerState& state, std::initializer_list<std::string_view> lines) {
  PageState& page = *state.page;
  if (!page.open) return;
  ensure_picture(state);
  ++page.frame_faults;
  ++page.faults;
  put(state, "<li class=\"fault\" data-line=\"" + check_line_number(state) + "\"><span class=\"where\">line " +
                 check_line_number(state) + "</span>" + map_lines(lines) + "</li>");
}

void show_placed_variable(CheckerState& state, int32_t first_bit, const Text& name, const Text& address) {
  PageState& page = *state.page;
  if (!page.open) return;
  ensure_picture(state);
  page.names[static_cast<size_t>(first_bit)] = name;
  page.addresses[static_cast<size_t>(first_bit)] = address;
}

void show_conflict(CheckerState& state, int32_t taken_bit, int64_t first_bit,
                   std::initializer_list<std::string_view> lines) {
  PageState& page = *state.page;
  if (!page.open) return;
  ensure_picture(state);
  ++page.frame_conflicts;
  ++page.conflicts;
  page.clashes[static_cast<size_t>(taken_bit)] = 1;
  const bool at_first_bit = first_bit == taken_bit;
  const string what = at_first_bit ? "the variable is refused"
                                   : "the variable keeps " + bit_range(static_cast<int32_t>(first_bit),
                                                                       static_cast<int32_t>(taken_bit - first_bit));
  put(state, "<li class=\"conflict\" data-line=\"" + check_line_number(state) + "\" data-bit=\"" +
                 number(taken_bit) + "\"><span class=\"where\">line " + check_line_number(state) + ": bit " +
                 number(taken_bit) + " is held already; " + what + "</span>" + map_lines(lines) + "</li>");
}

void show_frame_picture(CheckerState& state) {
  PageState& page = *state.page;
  if (!page.open) return;
  if (!page.section_open && state.occupancy.last_start == -1) return;
  ensure_picture(state);
  put(state, "</ol>");
  page.section_open = false;
  const int64_t placed = placed_count(state.occupancy);
  page.placed += placed;
  write_grid(state);
  const bool bad = page.frame_conflicts + page.frame_faults != 0;
  const FrameSettings& fr = state.current_frame;
  const bool cut = page.in_frame && fr.length * fr.unit_size > state.map_size;
  put(state, string("<p class=\"sum") + (bad ? " bad" : "") + "\">" + counted(placed, "variable", "variables") +
                 " placed &middot; " + counted(page.frame_conflicts, "conflict", "conflicts") + " &middot; " +
                 counted(page.frame_faults, "fault line", "fault lines") +
                 (cut ? " &middot; the frame is longer than the " + number(state.map_size) +
                            " bits of the map; only those are drawn"
                      : "") +
                 "</p>");
  put(state, "</section>");
  write_entry(state, false);
  clear_picture_tables(page);
}

}  // namespace frame
