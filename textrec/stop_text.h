// The message an interrupt writes, kept ready for the platform's handler:
// "PROGRAM: stopped by " before the signal's name, and after it the words
// that name the outputs being written.  The handler may run at any moment,
// so it only reads these buffers; the text after the name lives in two,
// and the next one is filled before the handler is pointed at it, so that
// it never meets a half-written text.  Internal to the platform files.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>

namespace textrec::platform::stop_text {

constexpr size_t kTextSize = 4096;

struct Buffers {
  char head[256];
  size_t head_size = 0;
  char texts[2][kTextSize];
  size_t sizes[2] = {0, 0};
  std::atomic<int> current{0};
};

inline Buffers& buffers() {
  static Buffers b;
  return b;
}

inline size_t copy_cut(char* to, size_t room, const std::string& text) {
  const size_t n = text.size() < room ? text.size() : room;
  std::memcpy(to, text.data(), n);
  return n;
}

inline void set_head(const std::string& head) {
  Buffers& b = buffers();
  b.head_size = copy_cut(b.head, sizeof b.head, head);
}

inline void set_text(const std::string& text) {
  Buffers& b = buffers();
  const int next = 1 - b.current.load();
  b.sizes[next] = copy_cut(b.texts[next], kTextSize, text);
  b.current.store(next);
}

// The findings file of the run, when one is written (findings_output.cc):
// its descriptor, the bytes of its buffer that hold whole findings not yet
// written out (flushed to committed), and the text that ends the file as a
// run that did not finish, in two parts around the exit status.  The tail
// lives in two buffers like the text above.
struct FindingsEnd {
  std::atomic<int> fd{-1};
  const char* buffer = nullptr;
  std::atomic<size_t> flushed{0};
  std::atomic<size_t> committed{0};
  char tails[2][kTextSize];
  size_t before_status[2] = {0, 0};
  size_t sizes[2] = {0, 0};
  std::atomic<int> current{0};
};

inline FindingsEnd& findings_end() {
  static FindingsEnd f;
  return f;
}

// The tail of an unfinished findings file: `before`, the exit status, `after`.
inline void set_findings_tail(const std::string& before, const std::string& after) {
  FindingsEnd& f = findings_end();
  const int next = 1 - f.current.load();
  f.before_status[next] = copy_cut(f.tails[next], kTextSize, before);
  f.sizes[next] = f.before_status[next] +
                  copy_cut(f.tails[next] + f.before_status[next], kTextSize - f.before_status[next], after);
  f.current.store(next);
}

// Ends the findings file, when there is one, as a run stopped with
// `status`: the whole findings still in its buffer, then the tail.
// `write` (async-signal-safe) takes a descriptor and bytes.
template <class WriteTo>
void write_findings_end(int status, WriteTo write) {
  FindingsEnd& f = findings_end();
  const int fd = f.fd.load();
  if (fd < 0) return;
  const size_t from = f.flushed.load(), to = f.committed.load();
  if (f.buffer != nullptr && from < to) write(fd, f.buffer + from, to - from);
  const int current = f.current.load();
  write(fd, f.tails[current], f.before_status[current]);
  char digits[12];
  size_t n = 0;
  unsigned value = status < 0 ? 0u : static_cast<unsigned>(status);
  do digits[sizeof digits - ++n] = static_cast<char>('0' + value % 10);
  while ((value /= 10) != 0 && n < sizeof digits);
  write(fd, digits + sizeof digits - n, n);
  write(fd, f.tails[current] + f.before_status[current], f.sizes[current] - f.before_status[current]);
}

// The whole message, written by `write` (an async-signal-safe writer of
// bytes), with the signal's name in the middle.
template <class Write>
void write_message(const char* name, Write write) {
  Buffers& b = buffers();
  write(b.head, b.head_size);
  write(name, std::strlen(name));
  const int current = b.current.load();
  write(b.texts[current], b.sizes[current]);
}

}  // namespace textrec::platform::stop_text
