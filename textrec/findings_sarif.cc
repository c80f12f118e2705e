// The SARIF 2.1.0 writer: one log with one run.  Its results are written
// as they are found; the tool's driver with the rules (one per kind met,
// in the order first met, which ruleIndex counts) and the invocation with
// the exit status follow them, so that nothing but the rules is held.  An
// interrupt ends the log with the rules met so far and an invocation that
// did not succeed.
#include <vector>

#include "textrec/findings_writers.h"

namespace textrec {

namespace {

struct Rule {
  Text id;
  Text text;
  Level level;
};

struct SarifWriter {
  FindingsOutput* out = nullptr;
  const char* version = "";
  std::vector<Rule> rules;
  bool first_result = true;
};

Text json_string(std::string_view text) {
  Text s;
  append_json_string(s, text);
  return s;
}

// The tool and the invocation, up to the exit status.
Text ending(const SarifWriter& w, bool successful) {
  Text s = "],\"tool\":{\"driver\":{\"name\":" + json_string(findings_program()) +
           ",\"version\":" + json_string(w.version) + ",\"rules\":[";
  for (size_t i = 0; i < w.rules.size(); ++i) {
    const Rule& r = w.rules[i];
    if (i > 0) s += ",";
    s += "{\"id\":" + json_string(r.id) + ",\"shortDescription\":{\"text\":" + json_string(r.text) +
         "},\"defaultConfiguration\":{\"level\":\"" + Text(level_name(r.level)) + "\"}}";
  }
  s += "]}},\"invocations\":[{\"executionSuccessful\":";
  s += successful ? "true" : "false";
  s += ",\"exitCode\":";
  return s;
}

constexpr std::string_view kClose = "}]}]}\n";

size_t rule_index(SarifWriter& w, const Finding& f) {
  for (size_t i = 0; i < w.rules.size(); ++i)
    if (w.rules[i].id == f.kind) return i;
  w.rules.push_back(Rule{Text(f.kind), Text(f.rule.empty() ? f.kind : f.rule), f.level});
  set_tail(*w.out, ending(w, false), Text(kClose));
  return w.rules.size() - 1;
}

void put_location(FindingsOutput& out, const Text& uri, int64_t line) {
  put(out, "\"physicalLocation\":{\"artifactLocation\":{\"uri\":");
  put_json_string(out, uri);
  put(out, "}");
  if (line > 0) {
    put(out, ",\"region\":{\"startLine\":");
    put_number(out, line);
    put(out, "}");
  }
  put(out, "}");
}

void record_sarif(void* context, const Finding& f) {
  SarifWriter& w = *static_cast<SarifWriter*>(context);
  FindingsOutput& out = *w.out;
  const size_t index = rule_index(w, f);
  put(out, w.first_result ? "{\"ruleId\":" : ",{\"ruleId\":");
  w.first_result = false;
  put_json_string(out, f.kind);
  put(out, ",\"ruleIndex\":");
  put_number(out, static_cast<int64_t>(index));
  put(out, ",\"level\":\"");
  put(out, level_name(f.level));
  put(out, "\",\"message\":{\"text\":");
  put_json_string(out, f.hint.empty() ? Text(f.message) : Text(f.message) + "; " + Text(f.hint));
  put(out, "}");
  if (!f.file.empty()) {
    const Text uri = artifact_uri(shown_path(f.file));
    put(out, ",\"locations\":[{");
    put_location(out, uri, f.line);
    put(out, "}]");
    if (f.related_line > 0) {
      put(out, ",\"relatedLocations\":[{\"id\":1,");
      put_location(out, uri, f.related_line);
      put(out, ",\"message\":{\"text\":");
      put_json_string(out, f.related_message);
      put(out, "}}]");
    }
  }
  if (!f.details.empty() || !f.hint.empty()) {
    put(out, ",\"properties\":{");
    bool first = true;
    if (!f.hint.empty()) {
      put(out, "\"hint\":");
      put_json_string(out, f.hint);
      first = false;
    }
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
  put(out, "}");
  commit(out);
}

void finish_sarif(void* context, const RunEnd& end) {
  SarifWriter* w = static_cast<SarifWriter*>(context);
  put(*w->out, ending(*w, end.finished));
  put_number(*w->out, end.status);
  put(*w->out, kClose);
  close_findings_output(*w->out);
  delete w;
}

}  // namespace

void add_sarif_writer(FindingsOutput& out, const char* version) {
  SarifWriter* w = new SarifWriter{&out, version, {}, true};
  put(out,
      "{\"$schema\":\"https://json.schemastore.org/sarif-2.1.0.json\",\"version\":\"2.1.0\",\"runs\":[{\"results\":[");
  commit(out);
  set_tail(out, ending(*w, false), Text(kClose));
  add_finding_sink(FindingSink{w, record_sarif, nullptr, finish_sarif});
}

}  // namespace textrec
