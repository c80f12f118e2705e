#include "frame/shared_work.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "frame/driver.h"
#include "frame/headers.h"
#include "frame/occupancy_map.h"
#include "frame/variable_line.h"
#include "textrec/text_output.h"

namespace frame {

namespace {

constexpr int kMostWorkers = 10;
constexpr size_t kMostPieces = 512;      // reading waits while this many are unwritten
constexpr size_t kKeptCapacity = 64 * 1024;  // a reused piece keeps buffers up to this size
constexpr size_t kJobBytes = 64 * 1024;  // lines handed to a worker at a time
constexpr size_t kMostRuns = 16;         // runs in a piece at most

// What the handlers of a variable line and the summary read of the state,
// as it stands when the run of lines begins.  The part that only an
// equipment section changes is made once per section and shared by its
// pieces (a worker copies it only when it changes).
struct EquipmentRunSettings {
  bool english = false;
  int16_t map_size = 0;
  Text field_separator;
  Text column_separator;
  EquipmentSettings equipment;
};

struct RunSettings {
  FrameSettings frame;             // as read: what is worked out from it is left to the worker
  bool frame_read = false;         // a frame section has been read
  int16_t frame_family = 0;        // the address family of the equipment at that frame
};

// The occupancy map a run leaves to the next one when no summary ends it.
struct MapHandover {
  bool ready = false;                 // guarded by the mutex
  std::unique_ptr<OccupancyMap> map;  // null when the run ended with a fault
};

// Lines of a run: a stretch of lines in an input buffer, or (its owner
// null) one line read by the reader's full rules, copied into the run's
// text.
struct Segment {
  textrec::LineStretch lines;
  size_t copied_at = 0;
  size_t copied_size = 0;
};

// Lines handled under one set of settings, and what ends them.  Only the
// first run of a piece can go on with a map left by another piece, and
// only the last can leave its map to one: every run before the last ends
// with its frame's summary.
struct Run {
  RunSettings settings;
  size_t segments_end = 0;                       // its segments end here in the piece's list
  bool summary = false;                          // the run ends with the frame summary
  int64_t summary_line = 0;                      // the line being handled then
  std::shared_ptr<MapHandover> map_from;         // the map to go on with, or a clear one
  std::shared_ptr<MapHandover> map_to;           // where to leave the map (no summary)
  bool frame_start = false;                      // the run opens with its frame's start lines
  int64_t frame_line = 0;                        // the line of the frame's items
  std::optional<textrec::Fault> reading_fault;   // raised after the frame's start lines
};

// A piece of the map file in the order of the check file: the output of
// the section line that opens it (the equipment line is written on the
// reading thread, a frame's start lines on the worker), then what the
// handlers of its runs' lines and summaries write (on the worker).  The
// frames that follow one another under the same equipment share a piece
// while it holds few lines (WorkSharing::piece_bytes): one handover,
// wake-up and write-out for a few of them.
struct Piece {
  std::shared_ptr<const EquipmentRunSettings> equipment;  // of all its runs: no piece spans an equipment section
  std::vector<Run> runs;                         // the first run_count are in use
  size_t run_count = 0;
  std::vector<Segment> segments;                 // the runs' lines, in order
  Text copied;                                   // the lines that are not in a stretch
  size_t line_bytes = 0;                         // bytes of all its lines
  size_t held = 0;                               // bytes counted in Shared::pending
  std::atomic<bool> done{false};
  textrec::OutputCapture output;
  std::optional<textrec::Fault> fault;           // nothing after this piece is written
  Run& last_run() { return runs[run_count - 1]; }
  // The piece ends the work: a fault of its own, or one of reading.
  bool ends_with_fault() const { return fault || (run_count != 0 && runs[run_count - 1].reading_fault); }
};

using PieceList = std::vector<std::unique_ptr<Piece>>;

// Consecutive pieces handed over together, handled in order by one worker
// (one wake-up of a thread for many small frames).
using Job = std::vector<Piece*>;

// What the threads share.  The reader adds pieces and jobs a job at a time
// and the writer takes pieces in batches, so the mutex is taken rarely;
// the flags that decide a wake-up are atomic, and a thread is woken only
// when what it waits for has come (every wake-up is a system call).
struct Shared {
  std::mutex mutex;
  std::condition_variable work_ready;  // a job is queued, or stopping
  std::condition_variable run_done;    // the writer's front piece or a map is ready
  std::condition_variable room;        // pieces were written, or the writer ended
  std::deque<Job> jobs;
  std::deque<std::unique_ptr<Piece>> pieces;  // unwritten, in file order
  PieceList spare;                            // written, for reuse
  size_t pending = 0;                         // bytes held by unwritten pieces
  size_t most_pending = 0;                    // the reader waits above this
  std::atomic<bool> writer_waits{false};      // for the front piece to be done
  bool reader_waits = false;                  // for room
  bool reading_done = false;                  // no piece will be added
  std::atomic<bool> stopping{false};          // workers end after their run
  bool writer_done = false;
  std::optional<textrec::Fault> outcome;      // the first fault in file order
  Text input_name;                            // the check file, for the faults of lines
};

// With the mutex held: whether the writer can go on, and whether the
// reader may.
bool writer_can_go_on(const Shared& s) {
  return s.stopping || (s.pieces.empty() ? s.reading_done : s.pieces.front()->done.load());
}

bool reader_has_room(const Shared& s) {
  return s.writer_done || (s.pending <= s.most_pending / 2 && s.pieces.size() <= kMostPieces / 2);
}

// The threads, joined when this is left (after a fault too), and the
// states of the workers, made on the reading thread.
struct Threads {
  Shared& shared;
  std::vector<std::thread> workers;
  std::vector<std::unique_ptr<CheckerState>> worker_states;
  std::thread writer;

  ~Threads() {
    {
      std::lock_guard<std::mutex> lock(shared.mutex);
      shared.stopping = true;
      shared.reading_done = true;
    }
    shared.work_ready.notify_all();
    shared.run_done.notify_all();
    if (writer.joinable()) writer.join();
    for (std::thread& t : workers) t.join();
  }
};

// --- workers -------------------------------------------------------------

// `taken` is the shared part the worker's state holds already.
void take_settings(CheckerState& state, const std::shared_ptr<const EquipmentRunSettings>& equipment,
                   const RunSettings& settings, std::shared_ptr<const EquipmentRunSettings>& taken) {
  if (equipment != taken) {
    const EquipmentRunSettings& shared = *equipment;
    state.english = shared.english;
    state.map_size = shared.map_size;
    state.field_separator = shared.field_separator;
    state.column_separator = shared.column_separator;
    state.current_equipment = shared.equipment;
    taken = equipment;
  }
  state.current_frame = settings.frame;
}

// Takes the map the run goes on with; false when the run before it ended
// with a fault (nothing after that is written) or the work is stopped.
bool take_map(Shared& s, Run& run, int16_t map_size, CheckerState& state) {
  if (run.map_from == nullptr) {
    // (A map left by a run that ran out of memory while clearing it may
    // lack a table: it is made again.)
    if (!is_clear_map(state.occupancy, map_size)) make_clear_map(state.occupancy, map_size);
    return true;
  }
  std::unique_lock<std::mutex> lock(s.mutex);
  s.run_done.wait(lock, [&] { return run.map_from->ready || s.stopping; });
  if (!run.map_from->ready || run.map_from->map == nullptr) return false;
  state.occupancy = std::move(*run.map_from->map);
  run.map_from->map.reset();
  return true;
}

// The handlers of the run's lines, as the main loop calls them, and the
// summary or the map left for the next run.
void handle_line(Shared& s, CheckerState& state, std::string_view line, int64_t number) {
  textrec::set_thread_input_line(&s.input_name, number);
  textrec::set_section(10);
  state.line_text.assign(line);
  textrec::upper_case_into(state.line_text, state.line_upper);
  textrec::set_section(12);
  process_variable_line(state);
  textrec::set_section(14);
}

// The run's lines are the piece's segments from `from` on.
void handle_lines(Shared& s, Piece& piece, size_t from, const Run& run, CheckerState& state) {
  for (size_t i = from; i < run.segments_end; ++i) {
    Segment& segment = piece.segments[i];
    const textrec::LineStretch& lines = segment.lines;
    if (lines.owner == nullptr) {
      handle_line(s, state, std::string_view(piece.copied).substr(segment.copied_at, segment.copied_size),
                  lines.first_number);
      continue;
    }
    int64_t number = lines.first_number;
    for (size_t at = 0; at < lines.bytes.size();)
      handle_line(s, state, textrec::next_stretch_line(lines.bytes, at), number++);
    segment.lines.owner.reset();  // the input buffer can be read into again
  }
  textrec::set_thread_input_line(&s.input_name, run.summary_line);
  if (run.summary) write_frame_summary(state);
  else run.map_to->map = std::make_unique<OccupancyMap>(std::move(state.occupancy));
}

void mark_done(Shared& s, Piece& piece) {
  const std::shared_ptr<MapHandover>& map_to = piece.last_run().map_to;
  if (map_to != nullptr) {
    std::lock_guard<std::mutex> lock(s.mutex);
    map_to->ready = true;
    piece.done = true;
    s.run_done.notify_all();  // the next piece may wait for the map
    return;
  }
  piece.done = true;
  // The writer sets writer_waits before it looks at done for the last
  // time, under the mutex; taking the mutex here means it is asleep by now.
  if (s.writer_waits) {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.writer_waits && writer_can_go_on(s)) s.run_done.notify_all();
  }
}

// The frame settings worked out from the fields read and, in the run that
// the frame section opens, the frame's start lines: the frame section's
// work that needs no reading, done here to spare the reading thread.
void start_frame(Shared& s, const Run& run, CheckerState& state) {
  textrec::set_thread_input_line(&s.input_name, run.frame_line);
  derive_frame_settings(state, run.settings.frame_family);
  if (run.frame_start) write_frame_start(state);
}

// The piece's runs in order, up to the first fault.  Out of memory ends
// the piece as error 14 here as on the reading thread.
void handle_piece(Shared& s, Piece& piece, CheckerState& state, std::shared_ptr<const EquipmentRunSettings>& taken) {
  textrec::begin_output_capture(piece.output);
  try {
    size_t from = 0;
    for (size_t i = 0; i < piece.run_count; ++i) {
      Run& run = piece.runs[i];
      if (!take_map(s, run, piece.equipment->map_size, state)) break;
      take_settings(state, piece.equipment, run.settings, taken);
      if (run.settings.frame_read) start_frame(s, run, state);
      if (run.reading_fault) throw *run.reading_fault;
      handle_lines(s, piece, from, run, state);
      from = run.segments_end;
    }
  } catch (const textrec::Fault& fault) {
    piece.fault = fault;
  } catch (const std::bad_alloc&) {
    piece.fault = textrec::make_fault(14);
  }
  textrec::end_output_capture();
  textrec::set_thread_input_line(nullptr, 0);
  mark_done(s, piece);
}

void work(Shared& s, CheckerState& state) {
  textrec::take_own_processor();
  std::shared_ptr<const EquipmentRunSettings> taken;  // what state holds of the shared settings
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(s.mutex);
        s.work_ready.wait(lock, [&] { return s.stopping || !s.jobs.empty(); });
      if (s.stopping) return;
      job = std::move(s.jobs.front());
      s.jobs.pop_front();
    }
    for (Piece* piece : job) {
      if (s.stopping) return;
      handle_piece(s, *piece, state, taken);
    }
  }
}

// --- the writer --------------------------------------------------------

// Gives back the written batch, then takes the done pieces at the front,
// waiting for the first; an empty batch when there is nothing more.
void next_batch(Shared& s, PieceList& batch) {
  std::unique_lock<std::mutex> lock(s.mutex);
  for (std::unique_ptr<Piece>& piece : batch) {
    s.pending -= piece->held;
    s.spare.push_back(std::move(piece));
  }
  batch.clear();
  if (s.reader_waits) s.room.notify_one();  // for room, or for pieces to reuse
  if (!writer_can_go_on(s)) {
    s.writer_waits = true;
    s.run_done.wait(lock, [&] { return writer_can_go_on(s); });
    s.writer_waits = false;
  }
  if (s.stopping) return;
  // A batch holds a few of the reader's bytes at most (and at least one
  // piece: an empty batch is the end): what it holds is given back only
  // when all of it is written, and the reader may be waiting for that room.
  size_t held = 0;
  while (!s.pieces.empty() && s.pieces.front()->done && (batch.empty() || held < s.most_pending / 8)) {
    held += s.pieces.front()->held;
    batch.push_back(std::move(s.pieces.front()));
    s.pieces.pop_front();
  }
}

void write_batches(Shared& s, PieceList& batch, std::optional<textrec::Fault>& outcome) {
  for (;;) {
    next_batch(s, batch);
    if (batch.empty()) return;
    for (const std::unique_ptr<Piece>& piece : batch) {
      try {
        if (!piece->output.runs.empty()) textrec::write_captured_output(piece->output);
      } catch (const textrec::Fault& fault) {
        outcome = fault;
        return;
      }
      if (piece->fault) {
        outcome = piece->fault;
        return;
      }
    }
  }
}

// Writes the pieces to the map file in order as they are done, and keeps
// the first fault: a piece's own, or the failure of a write.
void write_map(Shared& s) {
  textrec::take_own_processor();
  std::optional<textrec::Fault> outcome;
  PieceList batch;
  try {
    write_batches(s, batch, outcome);
  } catch (const std::bad_alloc&) {
    outcome = textrec::make_fault(14);
  }
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.outcome = std::move(outcome);
    s.writer_done = true;
  }
  s.room.notify_all();
}

bool start_threads(Threads& t, int workers) {
  try {
    t.writer = std::thread(write_map, std::ref(t.shared));
    for (int i = 0; i < workers; ++i) {
      t.worker_states.push_back(std::make_unique<CheckerState>());
      create_checker_state(*t.worker_states.back());
      t.workers.emplace_back(work, std::ref(t.shared), std::ref(*t.worker_states.back()));
    }
  } catch (const std::system_error&) {
    // Fewer workers do the same work more slowly; without any, none is done.
  }
  return t.writer.joinable() && !t.workers.empty();
}

// --- the reading thread --------------------------------------------------

struct Reader {
  CheckerState& state;
  Shared& shared;
  std::unique_ptr<Piece> piece;  // the open piece; its last run is the open run
  PieceList ready;               // closed pieces not yet added to the shared ones
  size_t ready_bytes = 0;
  Job gathering;                 // those of them a worker has to handle
  PieceList spare;             // pieces for reuse, taken from the writer's
  bool stop = false;           // the writer has ended: read no further
  size_t made = 0;             // pieces made so far
  uint64_t section_lengths = section_word_lengths();
  textrec::LineStretch stretch;           // lines taken in bulk
  bool frame_read = false;                // a frame section has been read
  int16_t frame_family = 0;               // the address family of the equipment at that frame
  std::shared_ptr<const EquipmentRunSettings> equipment;  // for the runs until the next equipment section
  textrec::OutputCapture section_output;  // of the section line being handled
};

// The settings the runs share, as they stand now.
void share_settings(Reader& r) {
  const CheckerState& state = r.state;
  auto shared = std::make_shared<EquipmentRunSettings>();
  shared->english = state.english;
  shared->map_size = state.map_size;
  shared->field_separator = state.field_separator;
  shared->column_separator = state.column_separator;
  shared->equipment = state.current_equipment;
  r.equipment = std::move(shared);
}

// Adds the ready pieces and hands their runs to a worker; then waits while
// too much is unwritten.  Sets `stop` once the writer has ended (a fault:
// nothing more is wanted).
void publish(Reader& r) {
  if (r.ready.empty()) return;
  Shared& s = r.shared;
  const bool job = !r.gathering.empty();
  std::unique_lock<std::mutex> lock(s.mutex);
  for (std::unique_ptr<Piece>& piece : r.ready) {
    s.pending += piece->held;
    s.pieces.push_back(std::move(piece));
  }
  if (job) s.jobs.push_back(std::move(r.gathering));
  if (r.spare.empty()) std::swap(r.spare, s.spare);
  const bool wake_writer = s.writer_waits && writer_can_go_on(s);
  r.ready.clear();
  r.ready_bytes = 0;
  r.gathering.clear();
  const bool full = s.pending > s.most_pending || s.pieces.size() > kMostPieces;
  // The threads are woken with the mutex free, so that they need not wait
  // for it at once (a wake-up is a system call; this thread reads on).
  if (!full) {
    r.stop = s.writer_done;
    lock.unlock();
  }
  if (wake_writer) s.run_done.notify_all();
  if (job) s.work_ready.notify_one();
  if (full) {
    s.reader_waits = true;
    s.room.wait(lock, [&] { return reader_has_room(s); });
    s.reader_waits = false;
    r.stop = s.writer_done;
  }
}

// A piece is ready: it is published with the others once they hold enough.
void add_ready(Reader& r, std::unique_ptr<Piece> piece) {
  r.ready_bytes += piece->held;
  r.ready.push_back(std::move(piece));
  if (r.ready_bytes >= kJobBytes || r.ready.size() >= kMostPieces / 16) publish(r);
}

// Empties a text or list for reuse; one that grew large for a big run is
// given back, so that the pieces do not keep the largest size ever seen.
template <class Buffer>
void empty_for_reuse(Buffer& buffer) {
  if (buffer.capacity() * sizeof(buffer[0]) > kKeptCapacity) Buffer().swap(buffer);
  else buffer.clear();
}

void empty_for_reuse(textrec::CapturedBytes& bytes) {
  if (bytes.room > kKeptCapacity) bytes = textrec::CapturedBytes();
  else bytes.size = 0;
}

// A written piece for reuse, or a fresh one while fewer than
// sharing.pieces have been made; otherwise waits for the writer to give
// pieces back (the ready ones are published first: the writer may be
// waiting for them).
std::unique_ptr<Piece> new_piece(Reader& r) {
  if (r.spare.empty()) {
    Shared& s = r.shared;
    const bool all_made = r.made >= std::max<size_t>(r.state.sharing.pieces, 1);
    if (all_made) publish(r);
    std::unique_lock<std::mutex> lock(s.mutex);
    if (all_made && s.spare.empty()) {
      s.reader_waits = true;
      s.room.wait(lock, [&] { return !s.spare.empty() || s.writer_done; });
      s.reader_waits = false;
    }
    std::swap(r.spare, s.spare);
  }
  if (r.spare.empty()) {
    ++r.made;
    return std::make_unique<Piece>();
  }
  std::unique_ptr<Piece> piece = std::move(r.spare.back());
  r.spare.pop_back();
  piece->run_count = 0;
  empty_for_reuse(piece->segments);
  empty_for_reuse(piece->copied);
  piece->line_bytes = 0;
  piece->held = 0;
  piece->done = false;
  empty_for_reuse(piece->output.bytes);
  empty_for_reuse(piece->output.runs);
  piece->output.column = 0;
  piece->fault.reset();
  return piece;
}

// Adds a run to the piece with the settings now in force (a run kept from
// an earlier use of the piece is made over).
void add_run(Reader& r, Piece& piece, std::shared_ptr<MapHandover> map_from) {
  const CheckerState& state = r.state;
  if (piece.run_count == piece.runs.size()) piece.runs.emplace_back();
  Run& run = piece.runs[piece.run_count++];
  // A run kept for reuse was last written on another thread: the next one
  // is fetched now, while this frame is read.
  if (piece.run_count < piece.runs.size()) {
    const char* next = reinterpret_cast<const char*>(&piece.runs[piece.run_count]);
    for (size_t at = 0; at < sizeof(Run); at += 64) __builtin_prefetch(next + at, 1);
  }
  RunSettings& settings = run.settings;
  settings.frame = state.current_frame;
  settings.frame_read = r.frame_read;
  settings.frame_family = r.frame_family;
  run.segments_end = 0;
  run.summary = false;
  run.summary_line = 0;
  run.map_from = std::move(map_from);
  run.map_to.reset();
  run.frame_start = false;
  run.frame_line = 0;
  run.reading_fault.reset();
}

// Opens a piece and its first run; `piece`, when given, already holds the
// output of the section line that starts it.
void open_piece(Reader& r, std::shared_ptr<MapHandover> map_from, std::unique_ptr<Piece> piece = nullptr) {
  if (piece == nullptr) {
    piece = new_piece(r);
    piece->output.file = r.state.map_file;
  }
  piece->equipment = r.equipment;
  add_run(r, *piece, std::move(map_from));
  r.piece = std::move(piece);
}

// Ends the open run: its lines are the piece's segments up to now.
void end_run(Piece& piece, bool summary, int64_t line) {
  Run& run = piece.last_run();
  run.summary = summary;
  run.summary_line = line;
  run.segments_end = piece.segments.size();
}

// Ends the open run and its piece.  Returns where the piece leaves its
// map when no summary ends it and it may hold variables, else null (the
// next piece starts from a clear map).
std::shared_ptr<MapHandover> close_piece(Reader& r, bool summary, int64_t line) {
  std::unique_ptr<Piece> piece = std::move(r.piece);
  end_run(*piece, summary, line);
  piece->held = piece->line_bytes + piece->output.bytes.size;
  Run& last = piece->last_run();
  std::shared_ptr<MapHandover> map_to;
  if (piece->run_count == 1 && piece->segments.empty() && last.map_from == nullptr && !last.frame_start) {
    piece->done = true;  // a clear map and no lines: it writes nothing
  } else {
    if (!summary) map_to = last.map_to = std::make_shared<MapHandover>();
    r.gathering.push_back(piece.get());
  }
  add_ready(r, std::move(piece));
  return map_to;
}

// Runs the handler of a section line with its output captured in the
// reader's section output.
void handle_section_line(Reader& r, LineKind kind) {
  CheckerState& state = r.state;
  r.section_output.file = state.map_file;
  struct Capture {
    explicit Capture(textrec::OutputCapture& c) { textrec::begin_output_capture(c); }
    ~Capture() { textrec::end_output_capture(); }
  } capture(r.section_output);
  switch (kind) {
    case LineKind::network: read_network_header(state); break;
    case LineKind::equipment: read_equipment_settings(state); break;
    case LineKind::frame: read_frame_fields(state); break;
    case LineKind::variable: break;
  }
}

// Gives a fresh piece the section's output (the reader keeps the piece's
// empty capture for the next section).
void take_section_output(Reader& r, Piece& piece) { std::swap(piece.output, r.section_output); }

// Whether the section opens its run in the open piece: a frame section
// that wrote nothing as it was read (its start lines come from the
// worker), while the piece is small.  The piece's output then stays in
// the order of the check file.
bool joins_open_piece(const Reader& r, LineKind kind) {
  const Piece& piece = *r.piece;
  return kind == LineKind::frame && r.section_output.runs.empty() && r.section_output.bytes.size == 0 &&
         piece.line_bytes < r.state.sharing.piece_bytes && piece.run_count < kMostRuns;
}

// The line just read starts a section: the handler runs, the open run ends
// (with the summary the handler would write first on one thread), and a
// new run opens, in the open piece or in a new one that starts with the
// section's output.  A fault of the handler is raised after the open
// piece and the fault's own are added.  Of a frame section only the
// reading is done here: the worker of the run it opens works out its
// settings and writes its start lines, and a fault of reading the two
// lines after the items follows those.
void start_section(Reader& r, LineKind kind) {
  CheckerState& state = r.state;
  const bool summary = kind == LineKind::frame || (kind == LineKind::equipment && state.equipment_count != 0);
  const int64_t line = textrec::lines_read(state.check_file);
  try {
    handle_section_line(r, kind);
  } catch (const textrec::Fault& fault) {
    close_piece(r, summary, line);
    std::unique_ptr<Piece> piece = new_piece(r);
    take_section_output(r, *piece);
    piece->fault = fault;
    piece->done = true;
    piece->held = piece->output.bytes.size;
    add_ready(r, std::move(piece));
    throw;
  }
  if (kind == LineKind::equipment) share_settings(r);
  if (kind == LineKind::frame) {
    r.frame_read = true;
    r.frame_family = state.current_equipment.address_family;
  }
  if (joins_open_piece(r, kind)) {
    end_run(*r.piece, summary, line);
    add_run(r, *r.piece, nullptr);
  } else {
    std::shared_ptr<MapHandover> map = close_piece(r, summary, line);
    std::unique_ptr<Piece> piece = new_piece(r);
    take_section_output(r, *piece);
    open_piece(r, std::move(map), std::move(piece));
  }
  if (kind != LineKind::frame) return;
  Run& run = r.piece->last_run();
  run.frame_start = true;
  run.frame_line = textrec::lines_read(state.check_file);
  try {
    skip_frame_lines(state);
  } catch (const textrec::Fault& fault) {
    run.reading_fault = fault;
    throw;
  }
}

void add_variable_line(Reader& r, std::string_view line, int64_t line_number) {
  Piece& piece = *r.piece;
  Segment& segment = piece.segments.emplace_back();
  segment.copied_at = piece.copied.size();
  segment.copied_size = line.size();
  piece.copied += line;
  segment.lines.first_number = line_number;
  segment.lines.count = 1;
  piece.line_bytes += line.size();
  if (piece.line_bytes >= r.state.sharing.run_bytes) open_piece(r, close_piece(r, false, 0));
}

// Takes the plain lines in the input buffer that cannot be section lines,
// as one stretch that the worker splits into lines (the buffer is held
// until then, so nothing is copied here).
void read_plain_variable_lines(Reader& r) {
  CheckerState& state = r.state;
  Piece& piece = *r.piece;
  const size_t room = state.sharing.run_bytes > piece.line_bytes ? state.sharing.run_bytes - piece.line_bytes : 1;
  textrec::LineStretch& stretch = r.stretch;
  textrec::read_plain_stretch(state.check_file, r.section_lengths, room, stretch);
  if (stretch.count == 0) return;
  piece.line_bytes += stretch.bytes.size();
  piece.segments.push_back({std::move(stretch), 0, 0});
  if (piece.line_bytes >= state.sharing.run_bytes) open_piece(r, close_piece(r, false, 0));
}

// One line by the reader's full rules.
void read_next_line(Reader& r) {
  CheckerState& state = r.state;
  textrec::read_line(state.check_file, state.line_text);
  const LineKind kind = kind_of_line(state.line_text);
  if (kind == LineKind::variable) add_variable_line(r, state.line_text, textrec::lines_read(state.check_file));
  else start_section(r, kind);
}

// Every line of the check file, and the last summary at its end.  A fault
// of this thread becomes the last piece.
void read_lines(Reader& r) {
  CheckerState& state = r.state;
  try {
    for (;;) {
      textrec::set_section(10);
      if (textrec::at_end_of_file(state.check_file)) break;
      read_plain_variable_lines(r);
      if (!r.stop) {
        textrec::set_section(10);
        if (textrec::at_end_of_file(state.check_file)) break;
        read_next_line(r);
      }
      textrec::set_section(14);
      if (r.stop) return;
    }
    textrec::set_section(14);
    close_piece(r, true, textrec::lines_read(state.check_file));
  } catch (const textrec::Fault& fault) {
    if (r.piece != nullptr) close_piece(r, false, 0);
    if (r.ready.empty() || !r.ready.back()->ends_with_fault()) {
      std::unique_ptr<Piece> piece = new_piece(r);
      piece->done = true;
      piece->fault = fault;
      add_ready(r, std::move(piece));
    }
  }
}

}  // namespace

int worker_count(const WorkSharing& sharing) {
  if (sharing.workers >= 0) return sharing.workers;
  const int processors = textrec::usable_processors();
  if (processors <= 1) return 0;
  int workers = std::min(kMostWorkers, processors - 1);
  // Under a limit on address space, each thread's stack and memory pool
  // (up to 128 MB of addresses) must fit beside what one thread needs:
  // fewer threads, or none, rather than running out of memory.  Besides
  // the workers there are the writer and two reading threads.
  const int64_t limit = textrec::address_space_limit();
  constexpr int64_t kOneThread = int64_t{256} << 20, kPerThread = int64_t{128} << 20;
  if (limit != 0) workers = static_cast<int>(std::clamp<int64_t>((limit - kOneThread) / kPerThread - 3, 0, workers));
  return workers;
}

bool check_lines_with_workers(CheckerState& state, int workers) {
  Shared shared;
  shared.input_name = textrec::file_name_of(state.check_file);
  shared.most_pending = state.sharing.pending_bytes;
  // Each thread runs on a processor of its own when there are enough:
  // this one, the two reading ahead, the writer and the workers pass the
  // work along in file order, so one that waits for a processor holds up
  // the others.  (Ended once the threads are joined.)
  const textrec::ThreadSpread spread(workers + 4);
  // The file is read ahead from the start, while the other threads start.
  // (Should they fail to, the one-thread path reads the same bytes.)
  textrec::read_ahead(state.check_file);
  Threads threads{shared, {}, {}, {}};
  if (!start_threads(threads, workers)) return false;
  Reader reader{state, shared, nullptr, {}, 0, {}, {}, false, 0, section_word_lengths(), {}, false, 0, nullptr, {}};
  share_settings(reader);
  open_piece(reader, nullptr);
  read_lines(reader);
  publish(reader);
  std::optional<textrec::Fault> outcome;
  {
    std::unique_lock<std::mutex> lock(shared.mutex);
    shared.reading_done = true;
    shared.run_done.notify_all();
    shared.room.wait(lock, [&] { return shared.writer_done; });
    outcome = shared.outcome;
  }
  // A fault leaves its section current, as when it is raised on this
  // thread (the error report's own faults name it).
  textrec::set_section(outcome ? outcome->error_line : 14);
  if (outcome) throw *outcome;
  return true;
}

}  // namespace frame
