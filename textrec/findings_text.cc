// The text writer: the lines a person reads on standard error.
//
// A warning is one line per kind and file: a later occurrence only counts,
// and the line then says how many lines it concerns and which (the first
// ten).  Errors are listed one per line, the first kMostListed of the run;
// after them one line says how many more there are.  All of it is held
// (bounded: one entry per kind and file, kMostListed lines) and written
// when the run ends or before the error report, in the order found; the
// fault that ends a run is written at once, and the verdict last.
#include <vector>

#include "textrec/findings_writers.h"
#include "textrec/warnings.h"

namespace textrec {

namespace {

constexpr int kLinesNamed = 10;

struct Group {
  Text kind;
  Text file;
  Text text;                      // the line of its first occurrence, without the count
  int64_t count = 0;
  int64_t lines[kLinesNamed] = {};
  int named = 0;
  bool written = false;
};

struct TextWriter {
  FindingsOutput* out = nullptr;
  bool quiet = false;
  std::vector<Group> groups;      // warnings and notes, in the order first met
  std::vector<Text> listed;       // errors not yet written
  int64_t errors_listed = 0;
  int64_t errors_not_listed = 0;
  bool more_written = false;
};

Text head(const Finding& f) {
  Text line = Text(findings_program()) + ": ";
  if (!f.file.empty()) {
    line += shown_path(f.file);
    if (f.line > 0) {
      line += ':';
      line += std::to_string(f.line);
    }
    line += ": ";
  }
  return line;
}

Text body(const Finding& f) {
  Text text = Text(level_name(f.level)) + ": " + Text(f.message);
  if (!f.hint.empty()) text += "; " + Text(f.hint);
  return text;
}

// " (3 lines like this in the file: 212, 230 and 245)".
Text count_words(const Group& g) {
  Text s = " (" + count_text(g.count) + " lines like this in the file" + (g.count > kLinesNamed ? "; the first ten: " : ": ");
  for (int i = 0; i < g.named; ++i) {
    if (i > 0) s += i + 1 == g.named && g.count <= kLinesNamed ? " and " : ", ";
    s += std::to_string(g.lines[i]);
  }
  return s + ")";
}

void record_text(void* context, const Finding& f) {
  TextWriter& w = *static_cast<TextWriter*>(context);
  if (f.ends_run) {
    flush_findings_output(*w.out);
    put(*w.out, head(f) + Text(f.message) + "\n");
    flush_findings_output(*w.out);
    return;
  }
  if (w.quiet) return;
  if (f.level == Level::error) {
    if (w.errors_listed < kMostListed) {
      ++w.errors_listed;
      w.listed.push_back(head(f) + body(f) + "\n");
    } else {
      ++w.errors_not_listed;
    }
    return;
  }
  for (Group& g : w.groups) {
    if (g.kind == f.kind && g.file == f.file) {
      ++g.count;
      if (g.named < kLinesNamed && f.line > 0) g.lines[g.named++] = f.line;
      return;
    }
  }
  Group g;
  g.kind = f.kind;
  g.file = f.file;
  g.text = head(f) + body(f);
  g.count = 1;
  if (f.line > 0) g.lines[g.named++] = f.line;
  w.groups.push_back(std::move(g));
}

void flush_text(void* context) {
  TextWriter& w = *static_cast<TextWriter*>(context);
  for (Group& g : w.groups) {
    if (g.written) continue;
    g.written = true;
    put(*w.out, g.text + (g.count > 1 ? count_words(g) : Text()) + "\n");
  }
  for (const Text& line : w.listed) put(*w.out, line);
  w.listed.clear();
  if (w.errors_not_listed > 0 && !w.more_written) {
    w.more_written = true;
    put(*w.out, Text(findings_program()) + ": " + count_text(w.errors_not_listed) + " more " +
                    (w.errors_not_listed == 1 ? "error" : "errors") +
                    " not listed here (--format json lists every one)\n");
  }
  commit(*w.out);
  flush_findings_output(*w.out);
}

void finish_text(void* context, const RunEnd& end) {
  TextWriter* w = static_cast<TextWriter*>(context);
  flush_text(context);
  if (end.finished && !end.verdict.empty() && !w->quiet)
    put(*w->out, Text(findings_program()) + ": " + Text(end.verdict) + "\n");
  close_findings_output(*w->out);
  delete w;
}

}  // namespace

void add_text_writer(FindingsOutput& out, bool quiet) {
  TextWriter* w = new TextWriter;
  w->out = &out;
  w->quiet = quiet;
  set_tail(out, Text(findings_program()) + ": the run did not finish: it was stopped with exit status ", "\n");
  add_finding_sink(FindingSink{w, record_text, flush_text, finish_text});
}

}  // namespace textrec
