// The file table: opening, closing, renaming, buffered sequential reading
// of lines and items, and buffered writing.
#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textrec/files_internal.h"
#include "textrec/numbers_internal.h"
#include "textrec/platform.h"
#include "textrec/text_input.h"
#include "textrec/text_output.h"

namespace textrec {

namespace {

#ifndef EDQUOT
#define EDQUOT ENOSPC
#endif

constexpr size_t kBufferSize = 256 * 1024;
constexpr int kEnd = -1;          // the end signal of a byte read
constexpr char kEofByte = 0x1A;   // ends an input file

// File buffers start on a page boundary: the system copies into and out of
// them several times faster than into memory that is off by a few bytes.
// A buffer may be held beyond its file's next read (a stretch of lines
// handed to another thread); it then comes back to a small stock of free
// buffers when its last holder lets it go.
constexpr std::align_val_t kPageAlignment{4096};
constexpr size_t kMostFreeBuffers = 16;

struct FreeBuffers {
  std::mutex mutex;
  std::vector<char*> stock;
  // Giving a buffer back must not fail (it runs where a holder lets go):
  // the room for the stock is made first.
  FreeBuffers() { stock.reserve(kMostFreeBuffers); }
  ~FreeBuffers() {
    for (char* p : stock) ::operator delete[](p, kPageAlignment);
  }
};

FreeBuffers& free_buffers() {
  static FreeBuffers* buffers = new FreeBuffers;  // lives to the end: buffers come back at exit
  return *buffers;
}

void give_back(char* p) {
  FreeBuffers& free = free_buffers();
  {
    std::lock_guard<std::mutex> lock(free.mutex);
    if (free.stock.size() < kMostFreeBuffers) {
      free.stock.push_back(p);
      return;
    }
  }
  ::operator delete[](p, kPageAlignment);
}

using Buffer = std::shared_ptr<char[]>;

Buffer new_buffer() {
  FreeBuffers& free = free_buffers();
  char* p = nullptr;
  {
    std::lock_guard<std::mutex> lock(free.mutex);
    if (!free.stock.empty()) {
      p = free.stock.back();
      free.stock.pop_back();
    }
  }
  if (p == nullptr) p = new (kPageAlignment) char[kBufferSize];
  try {
    return Buffer(p, give_back);
  } catch (...) {
    give_back(p);
    throw;
  }
}


// Reads the buffers of an input file ahead, up to kBuffersAhead of them,
// so that neither the reader nor the copying out of the system's cache
// waits for the other while their pace varies.  The buffers go round:
// buffer b of the read-ahead goes into slot b % kBuffersAhead, the reader
// takes them in order and gives back the one it has read out.  A plain
// file is read at the buffers' offsets by two threads, each copying out
// and indexing every other buffer; any other input by one thread, in order.
constexpr size_t kBuffersAhead = 4;
constexpr size_t kReadingThreads = 2;

struct AheadBuffer {
  Buffer buffer;                   // never held elsewhere while a thread may fill it
  std::vector<uint32_t> specials;  // where its CR, LF, NUL and 1Ah bytes stand
  bool indexed = false;            // specials is complete
  bool ready = false;              // read, and not yet taken
  int64_t result = 0;              // the read's byte count, or -1
  int error = 0;                   // errno of a failed read
};

struct ReadAhead {
  int fd = -1;
  int64_t start = -1;    // the file position of buffer 0 when read at offsets, else -1
  std::mutex mutex;
  std::condition_variable changed;
  std::array<AheadBuffer, kBuffersAhead> slots;
  size_t next_take = 0;  // the buffer the reader takes next
  bool stop = false;
  std::vector<std::thread> threads;

  ~ReadAhead() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    changed.notify_all();
    for (std::thread& t : threads) t.join();
  }
};

struct FileEntry {
  bool open = false;
  FileMode mode = FileMode::input;
  Text name;
  int fd = -1;
  Buffer buffer;
  size_t pos = 0;   // input: next byte; output: bytes held
  size_t len = 0;   // input: bytes in the buffer
  bool at_end = false;
  int64_t line_no = 0;        // line of the last byte read
  bool line_pending = true;   // the next byte read starts a new line
  uint8_t column = 0;
  // Input: where the next CR, LF, NUL and 1Ah stand in the buffer (len when
  // there is none), as far as known; an entry below pos is out of date.
  std::array<size_t, 4> next_special{};
  bool specials_known = false;
  // Input read ahead: every CR, LF, NUL and 1Ah of the buffer in order
  // (index entries, see kCrLf), ended by the buffer's length, found by the
  // read-ahead thread; the entry at special_at is the first that may lie
  // at or after pos.
  std::vector<uint32_t> specials;
  size_t special_at = 0;
  bool indexed = false;
  std::unique_ptr<ReadAhead> ahead;  // input read on another thread, when asked for
};

std::array<FileEntry, 256> g_files;

FileEntry& entry(int number) {
  if (number < 1 || number > 255 || !g_files[static_cast<size_t>(number)].open) raise_fault(52);
  return g_files[static_cast<size_t>(number)];
}

[[noreturn]] void fail(int error_number, const FileEntry& f) {
  raise_file_fault(error_number, f.name, f.line_no);
}

// Error numbers for refusals of the operating system.
int open_error(int err, FileMode mode) {
  switch (err) {
    case ENOENT: return mode == FileMode::input ? 53 : 76;
    case ENOTDIR: return 76;
    case EACCES: case EPERM: case EROFS: return 70;
    case EMFILE: case ENFILE: return 67;
    case ENAMETOOLONG: return 64;
    case EISDIR: case ELOOP: case ETXTBSY: return 75;
    case ENOSPC: return 61;
    default: return err == EDQUOT ? 61 : 57;
  }
}

int write_error(int err) {
  return (err == ENOSPC || err == EDQUOT || err == EFBIG) ? 61 : 57;
}

int open_input(const Text& name) {
  int fd = platform::open_for_reading(name.c_str());
  if (fd < 0 && errno == ENOENT) {
    const Text other = platform::find_other_case(name);
    if (!other.empty()) fd = platform::open_for_reading(other.c_str());
    else errno = ENOENT;
  }
  return fd;
}

// Append mode: writing goes on after the content, or at the first 1Ah of
// the last 128 bytes, which is overwritten.
void position_for_append(FileEntry& f) {
  const int64_t size = platform::file_size(f.fd);
  if (size < 0) fail(57, f);
  int64_t where = size;
  const int64_t tail = size < 128 ? size : 128;
  char last[128];
  if (tail > 0 && platform::read_at(f.fd, last, static_cast<size_t>(tail), size - tail) == tail) {
    const void* eof = std::memchr(last, kEofByte, static_cast<size_t>(tail));
    if (eof) where = size - tail + (static_cast<const char*>(eof) - last);
  }
  if (!platform::seek_to(f.fd, where)) fail(57, f);
}

// Writes out the buffer of an output file; keeps what could not be written.
void flush(FileEntry& f) {
  size_t done = 0;
  while (done < f.pos) {
    const int64_t n = platform::write_some(f.fd, f.buffer.get() + done, f.pos - done);
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      std::memmove(f.buffer.get(), f.buffer.get() + done, f.pos - done);
      f.pos -= done;
      fail(write_error(err), f);
    }
    done += static_cast<size_t>(n);
  }
  f.pos = 0;
}

void release(FileEntry& f) {
  f.ahead.reset();  // no read may be under way when the descriptor goes
  platform::close_fd(f.fd);
  f = FileEntry();
}

// --- reading -----------------------------------------------------------

FileEntry& input_entry(int number) {
  FileEntry& f = entry(number);
  if (f.mode != FileMode::input) fail(62, f);
  return f;
}


// Whether the byte at `at` goes into the index of special bytes.  A line
// feed right after a carriage return that ends a line is left out: the
// reader takes it with that carriage return, so no search ever stops at it
// (half the entries of a file of CR LF lines).  That carriage return ends
// a line unless a line feed, or a line feed and NUL bytes, came before it;
// a line feed after CR after LF or NUL stays in.
bool indexed_special(const char* buf, size_t at) {
  const char c = buf[at];
  if (c != '\n') return c == '\r' || c == 0 || c == kEofByte;
  return at < 2 || buf[at - 1] != '\r' || buf[at - 2] == '\n' || buf[at - 2] == 0;
}

// An entry of the index: the position in its low bits; kCrLf marks a
// carriage return whose line feed follows it and was left out, so that a
// reader of plain lines finds both line-end bytes without touching the
// buffer.
constexpr uint32_t kSpecialPosition = (uint32_t{1} << 30) - 1;
constexpr uint32_t kCrLf = uint32_t{1} << 30;
static_assert(kBufferSize <= kSpecialPosition);

uint32_t index_entry(const char* buf, size_t len, size_t at) {
  const bool lf_left_out = buf[at] == '\r' && at + 1 < len && buf[at + 1] == '\n' && !indexed_special(buf, at + 1);
  return static_cast<uint32_t>(at) | (lf_left_out ? kCrLf : 0);
}

#if defined(__SSE2__)
// Bit i of each mask stands for byte p[i] of 64.
uint64_t mask_of(__m128i a, __m128i b, __m128i c, __m128i d) {
  const auto bits = [](__m128i eq) { return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(eq))); };
  return bits(a) | bits(b) << 16 | bits(c) << 32 | bits(d) << 48;
}

__m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The bytes equal to c.
uint64_t bytes_equal(const char* p, char c) {
  const __m128i v = _mm_set1_epi8(c);
  return mask_of(_mm_cmpeq_epi8(load16(p), v), _mm_cmpeq_epi8(load16(p + 16), v),
                 _mm_cmpeq_epi8(load16(p + 32), v), _mm_cmpeq_epi8(load16(p + 48), v));
}

// The bytes up to 1Ah: the four special bytes and the other control bytes.
uint64_t control_bytes(const char* p) {
  const __m128i highest = _mm_set1_epi8(kEofByte);
  const auto control = [&highest](__m128i v) { return _mm_cmpeq_epi8(_mm_min_epu8(v, highest), v); };
  return mask_of(control(load16(p)), control(load16(p + 16)), control(load16(p + 32)), control(load16(p + 48)));
}

// Whether the block at `at`, whose control bytes are given, holds only
// ordinary line ends: no control byte but CR and LF, every CR followed by
// its LF inside the block, every LF right after a CR, and no CR right
// after an LF or NUL.  Then each CR is an entry with kCrLf and no LF is one.
bool only_cr_lf_pairs(const char* buf, size_t at, uint64_t control, uint64_t cr, uint64_t lf) {
  if (control != (cr | lf) || lf != cr << 1 || (cr >> 63) != 0 || (cr & lf << 1) != 0) return false;
  if ((cr & 1) == 0) return true;
  return at > 0 && buf[at - 1] != '\n' && buf[at - 1] != 0;
}
#endif

// Every position of a CR, LF, NUL or 1Ah in buf[0, len) as indexed_special
// chooses them, then len.  A block of 64 bytes of ordinary CR LF line ends
// gives its entries straight from its masks; any other block that holds a
// control byte is looked at hit by hit.
void index_specials(const char* buf, size_t len, std::vector<uint32_t>& out) {
  // Entries go straight into the list, which is made long enough for a
  // block's worth at a time and cut to its length at the end.  Its data
  // and length are kept here: the stores of entries could change them as
  // far as the compiler knows.
  uint32_t* data = out.data();
  size_t room = out.size(), n = 0;
  const auto make_room = [&] {
    if (room >= n + 64) return;
    out.resize(std::max(room * 2, n + 1024));
    data = out.data();
    room = out.size();
  };
  size_t at = 0;
#if defined(__SSE2__)
  for (; at + 64 <= len; at += 64) {
    const uint64_t control = control_bytes(buf + at);
    if (control == 0) continue;
    make_room();  // (before the other masks, which then need not outlive a call)
    const uint64_t cr = bytes_equal(buf + at, '\r');
    if (only_cr_lf_pairs(buf, at, control, cr, bytes_equal(buf + at, '\n'))) {
      for (uint64_t bits = cr; bits != 0; bits &= bits - 1)
        data[n++] = static_cast<uint32_t>(at + static_cast<size_t>(std::countr_zero(bits))) | kCrLf;
    } else {
      for (uint64_t hits = control; hits != 0; hits &= hits - 1) {
        const size_t hit = at + static_cast<size_t>(std::countr_zero(hits));
        if (indexed_special(buf, hit)) data[n++] = index_entry(buf, len, hit);
      }
    }
  }
#endif
  for (; at < len; ++at) {
    if (!indexed_special(buf, at)) continue;
    make_room();
    data[n++] = index_entry(buf, len, at);
  }
  make_room();
  data[n++] = static_cast<uint32_t>(len);
  out.resize(n);
}

// Buffer b of the read-ahead: at its offset, whole unless the file ends
// first (a failure after part of it fails the whole buffer: the next one
// could not follow on), or else the next bytes in order.
int64_t read_ahead_buffer(const ReadAhead& a, char* data, size_t b) {
  if (a.start < 0) return platform::read_some(a.fd, data, kBufferSize);
  const int64_t offset = a.start + static_cast<int64_t>(b * kBufferSize);
  size_t got = 0;
  while (got < kBufferSize) {
    const int64_t n = platform::read_at(a.fd, data + got, kBufferSize - got, offset + static_cast<int64_t>(got));
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(got);
}

// Reads buffers first, first + step, ... until the end or a failure.
void read_ahead_loop(ReadAhead& a, size_t first, size_t step) {
  take_own_processor();
  std::unique_lock<std::mutex> lock(a.mutex);
  for (size_t b = first;; b += step) {
    // The slot is free once the reader has taken the buffer before it there.
    a.changed.wait(lock, [&] { return a.stop || b < a.next_take + kBuffersAhead; });
    if (a.stop) return;
    AheadBuffer& slot = a.slots[b % kBuffersAhead];  // the reader keeps off it until it is ready
    lock.unlock();
    const int64_t n = read_ahead_buffer(a, slot.buffer.get(), b);
    slot.error = errno;
    slot.result = n;
    slot.indexed = n > 0;
    try {
      if (slot.indexed) index_specials(slot.buffer.get(), static_cast<size_t>(n), slot.specials);
    } catch (const std::bad_alloc&) {
      slot.indexed = false;  // the reader searches the buffer itself
    }
    lock.lock();
    slot.ready = true;
    a.changed.notify_all();
    if (n <= 0) return;  // the end, or a failure: nothing more is read
  }
}

// The next buffer of the file: read here, or taken from the read-ahead
// (which is given back the buffer read out, to read into again).  A short
// buffer read at its offset ends the read-ahead: the file is read on in
// order from where that buffer ends, as without a read-ahead, and no
// buffer read at a later offset is used (a file that grows meanwhile
// would have a gap there).
int64_t read_buffer(FileEntry& f) {
  f.indexed = false;
  if (f.ahead == nullptr) {
    if (f.buffer.use_count() > 1) f.buffer = new_buffer();  // still held elsewhere
    return platform::read_some(f.fd, f.buffer.get(), kBufferSize);
  }
  ReadAhead& a = *f.ahead;
  // The buffer given back to the read-ahead must be its own: one still
  // held elsewhere is replaced (made before anything changes, in case it
  // fails).
  Buffer fresh = f.buffer.use_count() > 1 ? new_buffer() : nullptr;
  std::unique_lock<std::mutex> lock(a.mutex);
  AheadBuffer& slot = a.slots[a.next_take % kBuffersAhead];
  a.changed.wait(lock, [&] { return slot.ready; });
  const int64_t n = slot.result;
  errno = slot.error;
  f.buffer.swap(slot.buffer);
  f.specials.swap(slot.specials);
  f.special_at = 0;
  f.indexed = slot.indexed;
  if (n <= 0) return n;  // the slot stays: the end is all there is to take
  if (fresh != nullptr) slot.buffer = std::move(fresh);
  slot.ready = false;
  const size_t taken = a.next_take++;
  a.changed.notify_all();
  if (a.start >= 0 && static_cast<size_t>(n) < kBufferSize) {
    const int64_t end = a.start + static_cast<int64_t>(taken * kBufferSize) + n;
    lock.unlock();
    f.ahead.reset();
    if (!platform::seek_to(f.fd, end)) fail(57, f);
  }
  return n;
}

// Makes at least one byte available unless the file has ended.
bool fill(FileEntry& f) {
  if (f.pos < f.len) return true;
  if (f.at_end) return false;
  const int64_t n = read_buffer(f);
  if (n < 0) fail(errno == EISDIR ? 75 : 57, f);
  f.pos = 0;
  f.len = static_cast<size_t>(n);
  f.specials_known = false;
  if (n == 0) f.at_end = true;
  return n > 0;
}

int peek_byte(FileEntry& f) {
  if (!fill(f)) return kEnd;
  const char c = f.buffer[f.pos];
  if (c == kEofByte) {
    f.at_end = true;
    f.len = f.pos;
    return kEnd;
  }
  return static_cast<unsigned char>(c);
}

void take_byte(FileEntry& f) {
  if (f.line_pending) {
    ++f.line_no;
    f.line_pending = false;
  }
  ++f.pos;
}

void add_to_text(FileEntry& f, Text& text, char c) {
  if (text.size() >= static_cast<size_t>(kMaxTextLength)) fail(14, f);
  text += c;
}

// After a line-ending carriage return: consume a line feed that follows.
void end_line_after_cr(FileEntry& f) {
  if (peek_byte(f) == '\n') take_byte(f);
  f.line_pending = true;
}

// End of the run of bytes from pos that a line takes as they are: the
// first carriage return, line feed, NUL or end-of-file byte, or len.  Each
// kind is searched again only once the read has passed where it was last
// found, so a buffer is scanned at most once per kind, however densely the
// kinds alternate (a tail of NUL bytes, lines of line feeds).
size_t plain_run_end(FileEntry& f) {
  if (f.indexed) {
    while ((f.specials[f.special_at] & kSpecialPosition) < f.pos) ++f.special_at;  // ends with len, not below pos
    return std::min<size_t>(f.specials[f.special_at] & kSpecialPosition, f.len);
  }
  static constexpr char kSpecials[] = {'\r', '\n', '\0', kEofByte};
  const char* buf = f.buffer.get();
  size_t end = f.len;
  for (size_t k = 0; k < 4; ++k) {
    size_t& at = f.next_special[k];
    if (!f.specials_known || at < f.pos) {
      const void* hit = std::memchr(buf + f.pos, kSpecials[k], f.len - f.pos);
      at = hit ? static_cast<size_t>(static_cast<const char*>(hit) - buf) : f.len;
    }
    if (at < end) end = at;
  }
  f.specials_known = true;
  return end;
}

// Takes the bytes from pos on that need no rule of their own (up to the
// first for which `stops` holds, a 1Ah or the end of the buffer) at once,
// appending them to text, as taking them one by one would; leaves them to
// the byte-by-byte loop when they would make the text too long, so that
// it fails at the same byte.  Returns how many it took.
template <class Stops>
size_t take_plain_bytes(FileEntry& f, Text& text, Stops stops) {
  const char* buf = f.buffer.get();
  size_t end = f.pos;
  while (end < f.len && buf[end] != kEofByte && !stops(buf[end])) ++end;
  const size_t n = end - f.pos;
  if (n == 0 || text.size() + n > static_cast<size_t>(kMaxTextLength)) return 0;
  if (f.line_pending) {
    ++f.line_no;
    f.line_pending = false;
  }
  text.append(buf + f.pos, n);
  f.pos = end;
  return n;
}

// After an item: skip blanks, then take a comma or a line end.
void finish_item(FileEntry& f) {
  int c = peek_byte(f);
  while (c == ' ') { take_byte(f); c = peek_byte(f); }
  if (c == ',') {
    take_byte(f);
  } else if (c == '\r') {
    take_byte(f);
    end_line_after_cr(f);
  }
}

// Skips blanks before an item; error 62 when the file ends first.
int start_item(FileEntry& f) {
  int c = peek_byte(f);
  while (c == ' ') { take_byte(f); c = peek_byte(f); }
  if (c == kEnd) fail(62, f);
  return c;
}

Text read_quoted(FileEntry& f) {
  take_byte(f);  // the opening quote
  Text value;
  for (;;) {
    take_plain_bytes(f, value, [](char b) { return b == '"' || b == 0; });
    const int c = peek_byte(f);
    if (c == kEnd) break;
    take_byte(f);
    if (c == '"') break;
    if (c != 0) add_to_text(f, value, static_cast<char>(c));
  }
  finish_item(f);
  return value;
}

Text read_unquoted(FileEntry& f) {
  Text value;
  bool after_lf = false;
  int c;
  for (;;) {
    if (take_plain_bytes(f, value, [](char b) { return b == ',' || b == '\r' || b == '\n'; }) > 0) after_lf = false;
    c = peek_byte(f);
    if (c == kEnd || c == ',') break;
    if (c == '\r' && !after_lf) break;
    take_byte(f);
    after_lf = c == '\n';
    if (c == '\n' || c == '\r') continue;
    add_to_text(f, value, static_cast<char>(c));
  }
  if (c == ',') take_byte(f);
  else finish_item(f);
  size_t first = value.find_first_not_of(" \t");
  if (first == Text::npos) return Text();
  size_t last = value.find_last_not_of(' ');
  return value.substr(first, last - first + 1);
}

double read_number_item(FileEntry& f) {
  Text item;
  int c;
  for (;;) {
    take_plain_bytes(f, item, [](char b) { return b == ' ' || b == ',' || b == '\r'; });
    c = peek_byte(f);
    if (c == kEnd || c == ' ' || c == ',' || c == '\r') break;
    take_byte(f);
    add_to_text(f, item, static_cast<char>(c));
  }
  if (c == ',') take_byte(f);
  else finish_item(f);
  return parse_number(item);
}

}  // namespace

void open_text_file(const Text& name, int number, FileMode mode) {
  if (number < 1 || number > 255 || name.empty()) raise_file_fault(52, name);
  FileEntry& f = g_files[static_cast<size_t>(number)];
  if (f.open) raise_file_fault(55, name);
  if (name.find('\0') != Text::npos) raise_file_fault(64, name);
  if (mode != FileMode::input)
    for (const FileEntry& other : g_files)
      if (other.open && other.name == name) raise_file_fault(55, name);
  int fd;
  if (mode == FileMode::input) fd = open_input(name);
  else fd = platform::open_for_writing(name.c_str(), mode == FileMode::output);
  if (fd < 0) raise_file_fault(open_error(errno, mode), name);
  if (platform::is_directory(fd)) {
    platform::close_fd(fd);
    raise_file_fault(75, name);
  }
  f.open = true;
  f.mode = mode;
  f.name = name;
  f.fd = fd;
  f.buffer = new_buffer();
  if (mode == FileMode::append) position_for_append(f);
}

void close_file(int number) {
  if (number < 1 || number > 255) raise_fault(52);
  FileEntry& f = g_files[static_cast<size_t>(number)];
  if (!f.open) return;
  if (f.mode != FileMode::input && f.pos > 0) {
    try {
      flush(f);
    } catch (const Fault&) {
      release(f);
      throw;
    }
  }
  f.ahead.reset();  // no read may be under way when the descriptor goes
  if (platform::close_fd(f.fd) != 0 && f.mode != FileMode::input && errno != EINTR) {
    const int err = errno;
    FileEntry copy_for_message;
    copy_for_message.name = f.name;
    f = FileEntry();
    fail(write_error(err), copy_for_message);
  }
  f = FileEntry();
}

void close_all_files() {
  bool failed = false;
  Fault first;
  for (int n = 1; n <= 255; ++n) {
    try {
      close_file(n);
    } catch (const Fault& fault) {
      if (!failed) first = fault;
      failed = true;
    }
  }
  if (failed) throw first;
}

void close_all_files_quietly() {
  for (FileEntry& f : g_files) {
    if (!f.open) continue;
    if (f.mode != FileMode::input) {
      try {
        flush(f);
      } catch (const Fault&) {
      }
    }
    release(f);
  }
}

void rename_file(const Text& old_name, const Text& new_name) {
  if (old_name.empty() || new_name.empty()) raise_fault(52);
  if (!platform::exists(old_name.c_str())) raise_file_fault(53, old_name);
  if (platform::rename_no_replace(old_name.c_str(), new_name.c_str()) == 0) return;
  switch (errno) {
    case EEXIST: case ENOTEMPTY: raise_file_fault(58, new_name);
    case ENOENT: raise_file_fault(platform::exists(old_name.c_str()) ? 76 : 53, new_name);
    case ENOTDIR: raise_file_fault(76, new_name);
    case EXDEV: raise_file_fault(74, new_name);
    default: raise_file_fault(5, new_name);
  }
}

bool at_end_of_file(int number) {
  FileEntry& f = entry(number);
  if (f.mode != FileMode::input) fail(54, f);
  return peek_byte(f) == kEnd;
}

Text read_line(int number) {
  Text line;
  read_line(number, line);
  return line;
}

void read_line(int number, Text& line) {
  FileEntry& f = input_entry(number);
  if (peek_byte(f) == kEnd) fail(62, f);
  line.clear();
  bool after_lf = false;  // the last byte kept is a line feed
  for (;;) {
    if (!fill(f)) break;
    const char* buf = f.buffer.get();
    const size_t j = plain_run_end(f);
    if (j > f.pos) {
      if (line.size() + (j - f.pos) > static_cast<size_t>(kMaxTextLength)) fail(14, f);
      if (f.line_pending) { ++f.line_no; f.line_pending = false; }
      line.append(buf + f.pos, j - f.pos);
      f.pos = j;
      after_lf = false;
    }
    if (j == f.len) continue;
    const char c = buf[j];
    if (c == kEofByte) {
      peek_byte(f);  // sets the end
      break;
    }
    take_byte(f);
    if (c == 0) continue;
    if (c == '\r' && !after_lf) {
      end_line_after_cr(f);
      break;
    }
    add_to_text(f, line, c);
    after_lf = c == '\n';
  }
}

void read_ahead(int number) {
  FileEntry& f = input_entry(number);
  if (f.ahead != nullptr || f.at_end) return;
  std::unique_ptr<ReadAhead> a;
  try {
    a = std::make_unique<ReadAhead>();
    a->fd = f.fd;
    a->start = platform::shared_read_position(f.fd);
    for (AheadBuffer& slot : a->slots) slot.buffer = new_buffer();
    const size_t threads = a->start >= 0 ? kReadingThreads : 1;
    a->threads.reserve(threads);
    for (size_t t = 0; t < threads; ++t) a->threads.emplace_back(read_ahead_loop, std::ref(*a), t, threads);
  } catch (const std::system_error&) {
    return;  // read on this thread, as before (the threads started are stopped)
  } catch (const std::bad_alloc&) {
    return;
  }
  f.ahead = std::move(a);
}

namespace {

// The lines a stretch takes from pos on, as read_plain_stretch describes
// them: returns where they end and counts them in `taken`.  With the
// buffer's index of special bytes, a line costs a step or two through the
// index; without it, a search of the buffer.
size_t end_of_plain_lines(FileEntry& f, uint64_t stop_lengths, size_t most_bytes, int64_t& taken) {
  const char* buf = f.buffer.get();
  const size_t from = f.pos, len = f.len;
  size_t pos = from;
  int64_t count = 0;
  if (f.indexed) {
    const uint32_t* special = f.specials.data() + f.special_at;
    while ((*special & kSpecialPosition) < pos) ++special;  // the index ends with len, not below pos
    while (pos < len && pos - from < most_bytes) {
      const uint32_t entry = *special;
      const size_t cr = entry & kSpecialPosition;
      if (cr >= len) break;
      const size_t size = cr - pos;
      if (size > static_cast<size_t>(kMaxTextLength) || (size < 64 && (stop_lengths >> size & 1) != 0)) break;
      if ((entry & kCrLf) != 0) {
        // A CR LF, as the index tells; its LF is not in the index, so the
        // next entry lies beyond the line's end.  (The usual line: no step
        // here waits on the one before but for its entry.)
        pos = cr + 2;
        ++special;
        ++count;
        continue;
      }
      if (buf[cr] != '\r') break;
      size_t next = cr + 1;
      if (next == len) {
        if (!f.at_end) break;  // whether a line feed follows is in the next buffer
      } else if (buf[next] == '\n') {
        ++next;
      }
      pos = next;
      ++count;
      while ((*special & kSpecialPosition) < pos) ++special;
    }
    f.special_at = static_cast<size_t>(special - f.specials.data());
    taken = count;
    return pos;
  }
  while (f.pos < len && f.pos - from < most_bytes) {
    const size_t cr = plain_run_end(f);
    if (cr == f.len || buf[cr] != '\r') break;
    const size_t size = cr - f.pos;
    if (size > static_cast<size_t>(kMaxTextLength) || (size < 64 && (stop_lengths >> size & 1) != 0)) break;
    size_t next = cr + 1;
    if (next == f.len && !f.at_end) break;  // whether a line feed follows is in the next buffer
    if (next < f.len && buf[next] == '\n') ++next;
    f.pos = next;
    ++count;
  }
  pos = f.pos;
  f.pos = from;
  taken = count;
  return pos;
}

}  // namespace

void read_plain_stretch(int number, uint64_t stop_lengths, size_t most_bytes, LineStretch& stretch) {
  FileEntry& f = input_entry(number);
  const size_t from = f.pos;
  stretch.first_number = f.line_no + (f.line_pending ? 1 : 0);
  int64_t taken = 0;
  f.pos = end_of_plain_lines(f, stop_lengths, most_bytes, taken);
  if (taken > 0) {
    f.line_no = stretch.first_number + taken - 1;
    f.line_pending = true;
  }
  stretch.bytes = std::string_view(f.buffer.get() + from, f.pos - from);
  stretch.count = taken;
  if (taken > 0) stretch.owner = f.buffer;
  else stretch.owner.reset();
}

void read_item(int number, Text& target) {
  FileEntry& f = input_entry(number);
  const int c = start_item(f);
  target = c == '"' ? read_quoted(f) : read_unquoted(f);
}

void read_item(int number, int16_t& target) {
  FileEntry& f = input_entry(number);
  start_item(f);
  const double value = read_number_item(f);
  target = round_to_int16(value);
}

void read_item(int number, double& target) {
  FileEntry& f = input_entry(number);
  start_item(f);
  target = read_number_item(f);
}

int64_t lines_read(int number) {
  if (number < 1 || number > 255 || !g_files[static_cast<size_t>(number)].open) return 0;
  return g_files[static_cast<size_t>(number)].line_no;
}

Text file_name_of(int number) {
  if (number < 1 || number > 255 || !g_files[static_cast<size_t>(number)].open) return Text();
  return g_files[static_cast<size_t>(number)].name;
}

namespace {

thread_local OutputCapture* t_capture = nullptr;

// The capture of this thread when it takes the file's output, else null.
OutputCapture* capture_of(int number) {
  OutputCapture* c = t_capture;
  return c != nullptr && c->file == number ? c : nullptr;
}

// Makes room for n more bytes after the captured ones, before anything
// changes, so that a failure changes nothing.
[[gnu::noinline]] void grow(CapturedBytes& b, size_t n) {
  const size_t room = std::max({b.room * 2, b.size + n, size_t{4096}});
  std::unique_ptr<char[]> data(new char[room]);
  if (b.size != 0) std::memcpy(data.get(), b.data.get(), b.size);
  b.data = std::move(data);
  b.room = room;
}

// Where n more bytes go after the captured ones.
[[gnu::always_inline]] inline char* room_for(CapturedBytes& b, size_t n) {
  if (b.room - b.size < n) grow(b, n);
  return b.data.get() + b.size;
}

// The run of the section now current: the last one, or a new one that
// starts empty.  The bytes join it once they are in, so that an allocation
// that fails on the way leaves every run within the bytes.
[[gnu::always_inline]] inline void open_run(OutputCapture& c) {
  const int32_t section = current_section();
  if (c.runs.empty() || c.runs.back().section != section)
    c.runs.push_back({section, static_cast<uint32_t>(c.bytes.size)});
}

void capture_bytes(OutputCapture& c, const char* data, size_t size) {
  if (size == 0) return;
  open_run(c);
  std::memcpy(room_for(c.bytes, size), data, size);
  c.bytes.size += size;
  c.runs.back().end = static_cast<uint32_t>(c.bytes.size);
}

// The same for a line and its CR LF, in one step.
void capture_line(OutputCapture& c, const char* data, size_t size) {
  open_run(c);
  char* to = room_for(c.bytes, size + 2);
  if (size != 0) std::memcpy(to, data, size);
  to[size] = '\r';
  to[size + 1] = '\n';
  c.bytes.size += size + 2;
  c.runs.back().end = static_cast<uint32_t>(c.bytes.size);
}

FileEntry& output_entry(int number) {
  FileEntry& f = entry(number);
  if (f.mode == FileMode::input) fail(54, f);
  return f;
}

void append_bytes(FileEntry& f, const char* data, size_t size) {
  if (size <= kBufferSize - f.pos) {  // the usual case: it fits
    std::memcpy(f.buffer.get() + f.pos, data, size);
    f.pos += size;
    return;
  }
  while (size > 0) {
    if (f.pos == kBufferSize) flush(f);
    const size_t n = size < kBufferSize - f.pos ? size : kBufferSize - f.pos;
    std::memcpy(f.buffer.get() + f.pos, data, n);
    f.pos += n;
    data += n;
    size -= n;
  }
}

}  // namespace

void write_file_bytes(int number, const char* data, size_t size) {
  if (OutputCapture* c = capture_of(number)) return capture_bytes(*c, data, size);
  append_bytes(output_entry(number), data, size);
}

void write_file_line(int number, const char* data, size_t size) {
  if (OutputCapture* c = capture_of(number)) {
    capture_line(*c, data, size);
    c->column = 0;
    return;
  }
  FileEntry& f = output_entry(number);
  if (size + 2 <= kBufferSize - f.pos) {  // the usual case: the line fits
    char* to = f.buffer.get() + f.pos;
    std::memcpy(to, data, size);
    to[size] = '\r';
    to[size + 1] = '\n';
    f.pos += size + 2;
  } else {
    append_bytes(f, data, size);
    append_bytes(f, "\r\n", 2);
  }
  f.column = 0;
}

uint8_t& file_output_column(int number) {
  if (OutputCapture* c = capture_of(number)) return c->column;
  FileEntry& f = entry(number);
  if (f.mode == FileMode::input) fail(54, f);
  return f.column;
}

void begin_output_capture(OutputCapture& capture) { t_capture = &capture; }
void end_output_capture() { t_capture = nullptr; }

// The bytes go into the buffer a buffer's room at a time; a full buffer is
// written out in the section of the run whose byte comes next, which is
// where writing the runs one by one would have written it out.
void write_captured_output(const OutputCapture& capture) {
  FileEntry& f = output_entry(capture.file);
  const int32_t saved = current_section();
  const size_t end = capture.runs.empty() ? 0 : capture.runs.back().end;
  size_t at = 0;
  size_t run = 0;  // the run of the byte at `at`, found only when needed
  while (at < end) {
    if (f.pos == kBufferSize) {
      while (capture.runs[run].end <= at) ++run;
      set_section(capture.runs[run].section);
      flush(f);
    }
    const size_t n = std::min(end - at, kBufferSize - f.pos);
    std::memcpy(f.buffer.get() + f.pos, capture.bytes.data.get() + at, n);
    f.pos += n;
    at += n;
  }
  if (!capture.runs.empty()) f.column = capture.column;
  set_section(saved);
}

}  // namespace textrec
