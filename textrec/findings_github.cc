// The GitHub Actions writer: one workflow command per finding, written as
// it is found ("::error file=F,line=N,title=T::MESSAGE"), and a notice
// with the verdict at the end.
#include "textrec/findings_writers.h"

namespace textrec {

namespace {

// Allocated by add_github_writer and freed by finish_github; the output it points to belongs to
// the caller and must outlive the run.
struct GithubWriter {
  FindingsOutput* out = nullptr;
};

std::string_view command_of(Level level) {
  switch (level) {
    case Level::error: return "error";
    case Level::warning: return "warning";
    case Level::note: return "notice";
  }
  return "notice";
}

void record_github(void* context, const Finding& f) {
  FindingsOutput& out = *static_cast<GithubWriter*>(context)->out;
  Text line = "::" + Text(command_of(f.level)) + " ";
  if (!f.file.empty()) {
    line += "file=" + github_escaped(shown_path(f.file), true) + ",";
    // The trailing comma is sound because a title always follows.
    if (f.line > 0) line += "line=" + std::to_string(f.line) + ",";
  }
  line += "title=" + github_escaped(Text(findings_program()) + " " + Text(f.kind), true) + "::";
  Text message(f.message);
  if (!f.hint.empty()) message += "; " + Text(f.hint);
  line += github_escaped(message, false);
  line += '\n';
  put(out, line);
  // Committed only once the line is whole, so the buffer state the platform holds never ends
  // inside a command.
  commit(out);
}

void finish_github(void* context, const RunEnd& end) {
  GithubWriter* w = static_cast<GithubWriter*>(context);
  // A run that ended on a fault gets no notice here.
  if (end.finished && !end.verdict.empty())
    put(*w->out, "::notice title=" + github_escaped(Text(findings_program()) + " verdict", true) +
                     "::" + github_escaped(end.verdict, false) + "\n");
  // Closing writes out what is still buffered, so it comes after the notice.
  close_findings_output(*w->out);
  delete w;
}

}  // namespace

void add_github_writer(FindingsOutput& out) {
  GithubWriter* w = new GithubWriter{&out};
  // Takes effect only for a file: set_tail does nothing when the output is standard error.
  set_tail(out, "::error title=" + Text(findings_program()) + "::the run did not finish: it was stopped with exit status ",
           "\n");
  add_finding_sink(FindingSink{w, record_github, nullptr, finish_github});
}

}  // namespace textrec
