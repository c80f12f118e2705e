#include "textrec/findings.h"

#include <cstdio>
#include <new>
#include <vector>

#include "textrec/output_directory.h"
#include "textrec/platform.h"

namespace textrec {

namespace {

constexpr size_t kMostSinks = 8;

struct Stream {
  const char* program = "";
  Text directory;                 // the directory as given; empty for none
  FindingSink sinks[kMostSinks];
  size_t sink_count = 0;
  std::vector<KindCount> kinds;   // one entry per kind met: a few dozen at most
  int64_t by_level[3] = {0, 0, 0};
  bool lost = false;
};

Stream g_stream;

KindCount* kind_entry(std::string_view kind) {
  for (KindCount& k : g_stream.kinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::error: return "error";
    case Level::warning: return "warning";
    case Level::note: return "note";
  }
  return "note";
}

void begin_findings(const char* program, bool directory_given, const Text& directory) {
  g_stream = Stream();
  g_stream.program = program;
  if (directory_given && !directory.empty() && directory != ".") g_stream.directory = directory;
}

const char* findings_program() { return g_stream.program; }

bool findings_have_sinks() { return g_stream.sink_count > 0; }

void add_finding_sink(const FindingSink& sink) {
  if (g_stream.sink_count < kMostSinks) g_stream.sinks[g_stream.sink_count++] = sink;
}

void record_finding(const Finding& finding) {
  ++g_stream.by_level[static_cast<int>(finding.level)];
  if (KindCount* k = kind_entry(finding.kind)) ++k->count;
  else g_stream.kinds.push_back(KindCount{Text(finding.kind), 1});
  for (size_t i = 0; i < g_stream.sink_count; ++i) {
    const FindingSink& s = g_stream.sinks[i];
    if (s.record != nullptr) s.record(s.context, finding);
  }
}

int64_t findings_recorded() { return g_stream.by_level[0] + g_stream.by_level[1] + g_stream.by_level[2]; }

int64_t findings_of_level(Level level) { return g_stream.by_level[static_cast<int>(level)]; }

int64_t findings_of_kind(std::string_view kind) {
  const KindCount* k = kind_entry(kind);
  return k == nullptr ? 0 : k->count;
}

const std::vector<KindCount>& kinds_recorded() { return g_stream.kinds; }

namespace {

// A sink that ran out of memory has lost findings; the words are written
// as they stand, since there may be no memory to put a line together.
void note_findings_lost_for_memory() {
  if (!g_stream.lost) {
    std::fputs(g_stream.program, stderr);
    std::fputs(": out of memory: the findings could not all be written\n", stderr);
  }
  note_findings_lost();
}

}  // namespace

// (Both run after a fault as well, on the way to the error report, so a
// failed allocation in a sink must not escape them.)
void flush_findings() {
  for (size_t i = 0; i < g_stream.sink_count; ++i) {
    const FindingSink& s = g_stream.sinks[i];
    try {
      if (s.flush != nullptr) s.flush(s.context);
    } catch (const std::bad_alloc&) {
      note_findings_lost_for_memory();
    }
  }
}

int finish_findings(const RunEnd& end) {
  for (size_t i = 0; i < g_stream.sink_count; ++i) {
    const FindingSink& s = g_stream.sinks[i];
    try {
      if (s.finish != nullptr) s.finish(s.context, end);
    } catch (const std::bad_alloc&) {
      note_findings_lost_for_memory();
    }
  }
  g_stream.sink_count = 0;
  return g_stream.lost ? 1 : end.status;
}

void note_findings_lost() { g_stream.lost = true; }

Text shown_path(std::string_view file) {
  const Text path(file);
  const Text given = path_as_given(path);
  if (given != path || g_stream.directory.empty() || path.empty() || platform::is_absolute_path(path)) return given;
  return path_in_directory(g_stream.directory, path);
}

}  // namespace textrec
