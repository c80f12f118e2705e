// The JSON Lines writer: one object per finding, written as it is found,
// and one verdict object at the end (the README lists every field).
#include "textrec/findings_writers.h"

namespace textrec {

namespace {

struct JsonWriter {
  FindingsOutput* out = nullptr;
  Text file;                      // the file of the last finding, and as shown
  Text shown;
};

void put_field(FindingsOutput& out, std::string_view name, std::string_view text) {
  put(out, ",\"");
  put(out, name);
  put(out, "\":");
  put_json_string(out, text);
}

// A field whose text needs no escaping (a kind, a level, the program's name).
void put_plain_field(FindingsOutput& out, std::string_view name, std::string_view text) {
  put(out, ",\"");
  put(out, name);
  put(out, "\":\"");
  put(out, text);
  put(out, "\"");
}

void put_number_field(FindingsOutput& out, std::string_view name, int64_t n) {
  put(out, ",\"");
  put(out, name);
  put(out, "\":");
  put_number(out, n);
}

void record_json(void* context, const Finding& f) {
  JsonWriter& w = *static_cast<JsonWriter*>(context);
  FindingsOutput& out = *w.out;
  if (f.file != w.file) {
    w.file = f.file;
    w.shown = shown_path(f.file);
  }
  put(out, "{\"type\":\"finding\"");
  put_plain_field(out, "program", findings_program());
  put_plain_field(out, "kind", f.kind);
  put_plain_field(out, "level", level_name(f.level));
  if (!f.file.empty()) put_field(out, "file", w.shown);
  if (f.line > 0) put_number_field(out, "line", f.line);
  put_field(out, "message", f.message);
  if (!f.hint.empty()) put_field(out, "hint", f.hint);
  if (f.related_line > 0) {
    put(out, ",\"related\":{\"line\":");
    put_number(out, f.related_line);
    put_field(out, "message", f.related_message);
    put(out, "}");
  }
  if (!f.details.empty()) {
    put(out, ",\"details\":{");
    bool first = true;
    for (const Detail& d : f.details) {
      if (!first) put(out, ",");
      first = false;
      put_json_string(out, d.name);
      put(out, ":");
      if (d.number) put(out, d.text);
      else put_json_string(out, d.text);
    }
    put(out, "}");
  }
  put(out, "}\n");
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
