// The JSON Lines writer: one object per finding, written as it is found,
// and one verdict object at the end (the README lists every field).
#include <charconv>
#include <cstdint>
#include <cstring>

#include "textrec/findings_writers.h"

namespace textrec {

namespace {

// A field whose text is often that of the finding before (a file, a
// hint): its bytes, name and escaped text, are kept and written again
// while the text stays the same.
struct RepeatedField {
  Text text;
  Text bytes;
};

struct JsonWriter {
  FindingsOutput* out = nullptr;
  RepeatedField file;             // the finding's file, written as shown
  RepeatedField hint;
};

void put_field(FindingsOutput& out, std::string_view name, std::string_view text) {
  put(out, ",\"");
  put(out, name);
  put(out, "\":");
  put_json_string(out, text);
}

void put_number_field(FindingsOutput& out, std::string_view name, int64_t n) {
  put(out, ",\"");
  put(out, name);
  put(out, "\":");
  put_number(out, n);
}

// Writes in place, in room already made for the whole line.
struct InPlace {
  char* at;
  // A piece of 8 to 16 bytes (most names and values) as two moves of
  // eight that may overlap, without a call.
  void bytes(std::string_view b) {
    const size_t n = b.size();
    if (n >= 8 && n <= 16) {
      uint64_t first, last;
      std::memcpy(&first, b.data(), 8);
      std::memcpy(&last, b.data() + n - 8, 8);
      std::memcpy(at, &first, 8);
      std::memcpy(at + n - 8, &last, 8);
    } else {
      std::memcpy(at, b.data(), n);
    }
    at += n;
  }
  void string(std::string_view text) { at = write_json_string(at, text); }
  void number(int64_t n) { at = std::to_chars(at, at + 20, n).ptr; }
};

// Puts through the buffer piece by piece, for a line longer than it.
struct Piecewise {
  FindingsOutput& out;
  void bytes(std::string_view b) { put(out, b); }
  void string(std::string_view text) { put_json_string(out, text); }
  void number(int64_t n) { put_number(out, n); }
};

// One line per finding: the fixed parts as whole literals, the kind, the
// level and the detail names as they are (identifiers), the file and the
// hint from the last finding's bytes while they repeat, every other text
// escaped.
template <class Out>
void json_line(Out& o, const JsonWriter& w, const Finding& f) {
  o.bytes("{\"type\":\"finding\",\"kind\":\"");
  o.bytes(f.kind);
  o.bytes("\",\"level\":\"");
  o.bytes(level_name(f.level));
  o.bytes("\"");
  if (!f.file.empty()) o.bytes(w.file.bytes);
  if (f.line > 0) {
    o.bytes(",\"line\":");
    o.number(f.line);
  }
  o.bytes(",\"message\":");
  o.string(f.message);
  if (!f.hint.empty()) o.bytes(w.hint.bytes);
  if (f.related_line > 0) {
    o.bytes(",\"related\":{\"line\":");
    o.number(f.related_line);
    o.bytes("}");
  }
  std::string_view open = ",\"details\":{\"";
  for (const Detail& d : f.details) {
    o.bytes(open);
    open = ",\"";
    o.bytes(d.name);
    o.bytes("\":");
    if (d.number) o.bytes(d.text);
    else o.string(d.text);
  }
  if (!f.details.empty()) o.bytes("}");
  o.bytes("}\n");
}

void keep_repeated(RepeatedField& field, std::string_view name, std::string_view text, bool shown_as_path) {
  if (!field.bytes.empty() && field.text == text) return;
  field.text = text;
  field.bytes = ",\"" + Text(name) + "\":";
  append_json_string(field.bytes, shown_as_path ? std::string_view(shown_path(text)) : text);
}

void record_json(void* context, const Finding& f) {
  JsonWriter& w = *static_cast<JsonWriter*>(context);
  FindingsOutput& out = *w.out;
  if (!f.file.empty()) keep_repeated(w.file, "file", f.file, true);
  if (!f.hint.empty()) keep_repeated(w.hint, "hint", f.hint, false);
  // The longest the line can be: every text escaped at six bytes a byte.
  size_t most = 160 + f.kind.size() + w.file.bytes.size() + w.hint.bytes.size() + 6 * f.message.size();
  for (const Detail& d : f.details) most += 8 + d.name.size() + 6 * d.text.size();
  if (char* at = room_for(out, most)) {
    InPlace o{at};
    json_line(o, w, f);
    wrote(out, o.at);
  } else {
    Piecewise o{out};
    json_line(o, w, f);
  }
  commit(out);
}

void finish_json(void* context, const RunEnd& end) {
  JsonWriter* w = static_cast<JsonWriter*>(context);
  FindingsOutput& out = *w->out;
  put(out, "{\"type\":\"verdict\"");
  put_field(out, "program", findings_program());
  put(out, end.finished ? ",\"finished\":true" : ",\"finished\":false");
  put_number_field(out, "status", end.status);
  put_number_field(out, "findings", findings_recorded());
  put_number_field(out, "errors", findings_of_level(Level::error));
  put_number_field(out, "warnings", findings_of_level(Level::warning));
  put_number_field(out, "notes", findings_of_level(Level::note));
  put(out, ",\"kinds\":{");
  bool first = true;
  for (const KindCount& k : kinds_recorded()) {
    if (!first) put(out, ",");
    first = false;
    put_json_string(out, k.kind);
    put(out, ":");
    put_number(out, k.count);
  }
  put(out, "}");
  if (!end.verdict.empty()) put_field(out, "verdict", end.verdict);
  put(out, "}\n");
  close_findings_output(out);
  delete w;
}

}  // namespace

void add_json_writer(FindingsOutput& out) {
  JsonWriter* w = new JsonWriter{&out, {}, {}};
  set_tail(out, "{\"type\":\"verdict\",\"program\":\"" + Text(findings_program()) + "\",\"finished\":false,\"status\":",
           ",\"stopped_by\":\"signal\"}\n");
  add_finding_sink(FindingSink{w, record_json, nullptr, finish_json});
}

}  // namespace textrec
