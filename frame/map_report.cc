#include "frame/map_report.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <span>
#include <vector>

#include "frame/page/html_page.h"
#include "textrec/findings.h"
#include "textrec/text_output.h"
#include "textrec/output_directory.h"
#include "textrec/warnings.h"

namespace frame {

namespace {

using textrec::Sep;

constexpr int kMapFile = 2;  // the error report's step has no state

Text joined(std::initializer_list<std::string_view> parts) {
  Text text;
  for (std::string_view part : parts) text += part;
  return text;
}

struct FaultLineKind {
  FaultLine kind;
  const char* id;
  const char* rule;
  const char* what;               // the message, before the values
  const char* hint;
};

constexpr FaultLineKind kFaultLineKinds[] = {
    {FaultLine::unknown_key, "unknown-key", "a variable line without the key of its frame",
     "the variable line does not hold the key of its frame", "write the line under its frame, or correct the key in it"},
    {FaultLine::out_of_range, "out-of-range", "a variable line whose bit index is outside the frame map",
     "the bit index (offset times 8 plus bit) is outside the map", "correct the offset or the bit"},
    {FaultLine::zero_length, "zero-length", "a variable line whose length is zero or less",
     "the length is zero or less", "give the variable its length in bits"},
    {FaultLine::too_long, "too-long", "a variable line whose length is over 255 bits or runs past the map",
     "the length is over 255 bits or runs past the end of the map", "correct the length, the offset or the bit"},
    {FaultLine::unknown_type, "unknown-type", "a variable line whose type designator is not known",
     "the type designator is not one of the known types", "correct the type designator"},
    {FaultLine::type_too_long, "type-too-long", "a variable line whose length is over the longest of its type",
     "the length is over the longest of the variable's type", "correct the length or the type"},
};

constexpr std::string_view kConflict = "conflict";

// The finding of a fault line, with the line, the frame and the values of
// the variable line being handled.
void record_line_finding(const CheckerState& state, std::string_view kind, std::string_view rule,
                         const Text& message, std::string_view hint, std::span<const textrec::Detail> details) {
  const Text file = textrec::file_name_of(state.check_file);
  textrec::Finding f;
  f.kind = kind;
  f.level = textrec::Level::error;
  f.rule = rule;
  f.file = file;
  f.line = textrec::lines_read(state.check_file);
  f.message = message;
  f.hint = hint;
  f.details = details;
  textrec::record_finding(f);
}

// The frame's title without the blank its key's last comma leaves.
std::string_view frame_named(const CheckerState& state) {
  std::string_view title = state.current_frame.frame_title;
  while (!title.empty() && title.back() == ' ') title.remove_suffix(1);
  return title;
}

// " in frame \"NET1 PLC1 FR1\"", or nothing before the first frame.
Text in_frame(const CheckerState& state) {
  if (frame_named(state).empty()) return Text();
  return " in frame " + textrec::shown(frame_named(state));
}

void record_fault_line(const CheckerState& state, FaultLine kind) {
  const FaultLineKind* k = &kFaultLineKinds[0];
  for (const FaultLineKind& entry : kFaultLineKinds)
    if (entry.kind == kind) k = &entry;
  const VariableValues& v = state.variable;
  Text value;
  switch (kind) {
    case FaultLine::unknown_key: value = "key " + textrec::shown(state.current_frame.frame_key); break;
    case FaultLine::out_of_range: value = "bit index " + std::to_string(v.bit_index) + ", the map ending at bit " +
                                          std::to_string(state.map_size); break;
    case FaultLine::unknown_type: value = "type designator " + textrec::shown(v.type_designator); break;
    default: value = "length " + std::to_string(v.bit_length); break;
  }
  const Text message = Text(k->what) + " (" + value + ")" + in_frame(state) + ", so the variable is not placed";
  const Text bit = std::to_string(v.bit_index), length = std::to_string(v.bit_length);
  const bool cut = kind != FaultLine::unknown_key;
  const textrec::Detail details[] = {{"frame", frame_named(state), false},
                                     {"line_text", state.line_text, false},
                                     {"bit", bit, true},
                                     {"length", length, true}};
  record_line_finding(state, k->id, k->rule, message, k->hint,
                      std::span<const textrec::Detail>(details, cut ? 4 : 2));
}

// The Variable column of the variable just placed, as its row text has it.
std::string_view placed_name(const CheckerState& state) {
  const OccupancyMap& map = state.occupancy;
  return std::string_view(map.rows_text.data() + map.rows.back().row_from + state.variable.name_at,
                          state.variable.name_size);
}

// The picture of the frame: the variable just placed takes its bits, all
// it asked for until a conflict says otherwise, with its label.
void picture_placed_variable(CheckerState& state, int32_t first_bit) {
  FramePicture& picture = state.picture;
  const std::string_view name = placed_name(state);
  const std::string_view prefix = state.current_frame.label_prefix;
  const std::string_view address = address_column(state.variable);
  const size_t size = name.size() + 1 + prefix.size() + address.size();
  if (picture.label_bytes.size() < picture.label_used + size + FramePicture::kLabelSlack)
    picture.label_bytes.resize(2 * (picture.label_used + size + FramePicture::kLabelSlack));
  char* const at = picture.label_bytes.data() + picture.label_used;
  std::memcpy(at, name.data(), name.size());
  at[name.size()] = ' ';
  std::memcpy(at + name.size() + 1, prefix.data(), prefix.size());
  std::memcpy(at + name.size() + 1 + prefix.size(), address.data(), address.size());
  PictureRun run;
  run.first = first_bit;
  run.wanted = state.variable.bit_length;
  run.taken = run.wanted;
  run.label_at = static_cast<int32_t>(picture.label_used);
  run.label_size = static_cast<int32_t>(size);
  run.name_size = static_cast<int32_t>(name.size());
  run.prefix_size = static_cast<int32_t>(prefix.size());
  if (!picture.runs.empty() && first_bit < picture.runs.back().first + picture.runs.back().taken)
    picture.in_order = false;
  picture.runs.push_back(run);
  picture.label_used += size;
}

// The picture of the frame: a second variable wanted taken_bit; when it
// was not its first bit, the variable of the current line took the bits
// before it.
void picture_conflict(CheckerState& state, int32_t taken_bit, bool at_first_bit) {
  FramePicture& picture = state.picture;
  if (!at_first_bit) picture.runs.back().taken = taken_bit - picture.runs.back().first;
  picture.clashes[static_cast<size_t>(taken_bit)] = 1;
  picture.clashed.push_back(taken_bit);
}

// Hands the frame's picture to the page, its runs in the order of their
// bits, and empties it.
void hand_over_picture(CheckerState& state) {
  FramePicture& picture = state.picture;
  if (!picture.in_order)
    std::sort(picture.runs.begin(), picture.runs.end(),
              [](const PictureRun& a, const PictureRun& b) { return a.first < b.first; });
  show_frame_picture(state, picture);
  picture.runs.clear();
  picture.in_order = true;
  picture.label_used = 0;
  for (const int32_t bit : picture.clashed) picture.clashes[static_cast<size_t>(bit)] = 0;
  picture.clashed.clear();
}

// The page's sink of the stream of findings: each finding as it is
// recorded, for the page's list.  The fault that ended a run is told by
// the page's own ending.
void page_record(void* context, const textrec::Finding& f) {
  CheckerState& state = *static_cast<CheckerState*>(context);
  if (f.ends_run) return;
  PageFinding shown;
  shown.error = f.level == textrec::Level::error;
  shown.conflict = f.kind == kConflict;
  for (const textrec::Detail& detail : f.details)
    if (detail.name == "bit") std::from_chars(detail.text.data(), detail.text.data() + detail.text.size(), shown.bit);
  shown.file = f.file;
  shown.line = f.line;
  shown.kind = f.kind;
  shown.message = f.message;
  show_finding(state, shown);
}

}  // namespace

void listen_to_findings(CheckerState& state) {
  if (page_open(state)) textrec::add_finding_sink({&state, page_record, nullptr, nullptr});
}

std::vector<Text> report_outputs(const CheckerState& state) {
  std::vector<Text> outputs = {"QX_Map.csv"};
  if (page_open(state)) outputs.push_back(state.page->path);
  return outputs;
}

void begin_map_report(CheckerState& state) {
  if (!page_open(state)) return;
  state.picture.clashes.assign(static_cast<size_t>(state.map_size) + 1, 0);
  open_page(state);
}

void end_map_report(CheckerState& state) {
  if (page_open(state)) close_page(state);
}

void end_map_report_after_fault(CheckerState& state, const Text& words) {
  if (page_open(state)) end_page_after_fault(state, words);
}

void report_equipment_line(CheckerState& state, std::string_view equipment_text) {
  textrec::print_item(state.map_file, "** ", Sep::semicolon);
  textrec::print_item(state.map_file, equipment_text, Sep::line_end);
}

void report_frame_title(CheckerState& state, const Text& title, std::string_view column_header,
                        const Text& start_text) {
  ++state.counts.frames;
  textrec::print_item(state.map_file, ";*", Sep::comma);
  textrec::print_item(state.map_file, title, Sep::line_end);
  textrec::print_line(state.map_file, column_header);
  if (page_open(state)) show_frame_start(state, start_text, title);
}

void report_fault_line(CheckerState& state, FaultLine kind, std::initializer_list<std::string_view> items) {
  record_fault_line(state, kind);
  for (std::string_view item : items) textrec::print_item(state.map_file, item, Sep::semicolon);
  textrec::print_item(state.map_file, state.line_text, Sep::line_end);
  if (page_open(state)) {
    Text line = joined(items);
    line += state.line_text;
    show_fault(state, {line});
  }
}

void report_long_fault(CheckerState& state, std::string_view message, std::string_view length_item) {
  record_fault_line(state, FaultLine::type_too_long);
  textrec::print_item(state.map_file, message, Sep::semicolon);
  textrec::print_item(state.map_file, length_item, Sep::line_end);
  textrec::print_item(state.map_file, "Variable =", Sep::semicolon);
  textrec::print_item(state.map_file, state.line_text, Sep::line_end);
  textrec::print_line(state.map_file, "");
  if (page_open(state)) show_fault(state, {joined({message, length_item}), joined({"Variable =", state.line_text}), ""});
}

// (Out of line: without a page, the usual run, a placed variable is only
// counted, and saves no registers for the page's work.)
[[gnu::noinline]] void show_placed_on_page(CheckerState& state, int32_t first_bit) {
  picture_placed_variable(state, first_bit);
  show_placed_variable(state);
}

namespace {

// The Variable column of the line that met the conflict, as its row text
// has it: the row of a variable refused at its first bit is built but not
// kept, the row of one placed short of the bit is the last kept.
std::string_view conflicting_name(const CheckerState& state, bool at_first_bit) {
  const OccupancyMap& map = state.occupancy;
  const size_t row_from = at_first_bit ? map.rows_used : map.rows.back().row_from;
  return std::string_view(map.rows_text.data() + row_from + state.variable.name_at, state.variable.name_size);
}

char* put_bytes(char* to, std::string_view bytes) {
  std::memcpy(to, bytes.data(), bytes.size());
  return to + bytes.size();
}

char* put_decimal(char* to, int64_t n) { return std::to_chars(to, to + 20, n).ptr; }

// The conflict's finding, its texts put together in place (it is met
// once for every line that wants a bit already held, so thousands of
// times in a check file given twice): "bit 40 (address DB 20-5) is held by
// line 47: not placed".
void record_conflict(const CheckerState& state, int64_t holder_line, int32_t taken_bit, bool at_first_bit) {
  // The address as the map's Adress column writes it: the frame's prefix
  // ("DB 20-", "DB WORD ") before the address text.  The prefix is cut
  // from the frame header and may be long, so the texts are kept in
  // buffers that grow once and are reused.
  static std::vector<char> buffer;
  const std::string_view prefix = state.current_frame.label_prefix;
  const size_t room = 2 * (prefix.size() + kAddressColumnRoom) + 96;
  if (buffer.size() < room) buffer.resize(room);
  char* const notation_at = buffer.data();
  char* const notation_end = put_bytes(put_bytes(notation_at, prefix), address_column(state.variable));
  const std::string_view address(notation_at, static_cast<size_t>(notation_end - notation_at));
  char* const words = notation_end;
  char* to = put_bytes(words, "bit ");
  char* const bit_at = to;
  to = put_decimal(to, taken_bit);
  const std::string_view bit(bit_at, static_cast<size_t>(to - bit_at));
  to = put_bytes(to, " (address ");
  to = put_bytes(put_bytes(to, address), ") is held by line ");
  to = put_decimal(to, holder_line);
  to = put_bytes(to, at_first_bit ? ": not placed" : ": placed short of it");
  char related[48];
  char* const related_end = put_decimal(put_bytes(related, "the variable that holds bit "), taken_bit);
  const textrec::Detail details[] = {{"frame", frame_named(state), false},
                                     {"variable", conflicting_name(state, at_first_bit), false},
                                     {"address", address, false},
                                     {"bit", bit, true}};
  const Text file = textrec::file_name_of(state.check_file);
  textrec::Finding f;
  f.kind = kConflict;
  f.level = textrec::Level::error;
  f.rule = "two variables of a frame want the same bit";
  f.file = file;
  f.line = textrec::lines_read(state.check_file);
  f.message = std::string_view(words, static_cast<size_t>(to - words));
  f.hint = "move one of the two variables, or remove a line given twice";
  f.related_line = holder_line;
  f.related_message = std::string_view(related, static_cast<size_t>(related_end - related));
  f.details = details;
  textrec::record_finding(f);
}

}  // namespace

void report_conflict(CheckerState& state, std::string_view holder_row, int64_t holder_line, int32_t taken_bit,
                     bool at_first_bit) {
  record_conflict(state, holder_line, taken_bit, at_first_bit);
  const Text& message = state.current_equipment.conflict_message;
  textrec::print_item(state.map_file, message, Sep::semicolon);
  textrec::print_item(state.map_file, holder_row, Sep::line_end);
  textrec::print_item(state.map_file, "Variable =", Sep::semicolon);
  textrec::print_item(state.map_file, state.line_text, Sep::line_end);
  if (at_first_bit) textrec::print_line(state.map_file, "");
  if (!page_open(state)) return;
  picture_conflict(state, taken_bit, at_first_bit);
  const Text holder = joined({message, holder_row});
  const Text asking = joined({"Variable =", state.line_text});
  const int64_t first_bit = state.variable.bit_index;
  if (at_first_bit) show_conflict(state, taken_bit, first_bit, {holder, asking, ""});
  else show_conflict(state, taken_bit, first_bit, {holder, asking});
}

void report_summary_start(CheckerState& state) {
  if (page_open(state)) hand_over_picture(state);
}

void report_row(CheckerState& state, std::string_view row_text) { textrec::print_line(state.map_file, row_text); }

void report_gap(CheckerState& state, std::string_view gap_line) { textrec::print_line(state.map_file, gap_line); }

void report_free_space(CheckerState& state, std::string_view free_space_line) {
  textrec::print_line(state.map_file, free_space_line);
}

Text run_verdict(const CheckerState& state) {
  const RunCounts& c = state.counts;
  const int64_t conflicts = textrec::findings_of_kind(kConflict);
  int64_t fault_lines = 0;
  for (const FaultLineKind& k : kFaultLineKinds) fault_lines += textrec::findings_of_kind(k.id);
  if (conflicts == 0 && fault_lines == 0) return Text();
  Text words;
  if (conflicts > 0) words = textrec::counted(conflicts, "conflict", "conflicts");
  if (conflicts > 0 && fault_lines > 0) words += " and ";
  if (fault_lines > 0) words += textrec::counted(fault_lines, "fault line", "fault lines");
  return words + " among " + textrec::counted(c.placed, "variable", "variables") + " in " +
         textrec::counted(c.frames, "frame", "frames") + " (" + textrec::shown_path(textrec::output_path("QX_Map.csv")) +
         ")";
}

void report_internal_error(const textrec::Fault& fault) {
  textrec::print_item(kMapFile, "Internal Error Number ", Sep::comma);
  textrec::print_item(kMapFile, fault.error_number, Sep::comma);
  textrec::print_item(kMapFile, fault.error_line, Sep::line_end);
}

}  // namespace frame
