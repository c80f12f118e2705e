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
