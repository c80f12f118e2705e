// Threads held to processors of their own for the length of a run.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "textrec/platform.h"
#include "textrec/text_input.h"

namespace textrec {

namespace {

struct Spread {
  std::mutex mutex;
  std::vector<int> processors;  // one for each thread that takes one, in turn
  size_t next = 0;
  std::vector<int> before;      // where the starting thread could run before
  std::atomic<bool> active{false};
};

Spread& spread() {
  static Spread s;
  return s;
}

bool hold_to(const std::vector<int>& processors) {
  return platform::hold_to_processors(processors.data(), processors.size());
}

}  // namespace

void spread_threads(int threads) {
  gather_threads();
  try {
    std::vector<int> allowed = platform::allowed_processors();
    const auto here = std::find(allowed.begin(), allowed.end(), platform::current_processor());
    if (threads < 2 || static_cast<size_t>(threads) > allowed.size() || here == allowed.end()) return;
    Spread& s = spread();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The others in turn from the one after this thread's, so that runs
    // started on different processors do not all take the same ones.
    s.processors.clear();
    for (auto p = here + 1; s.processors.size() + 1 < static_cast<size_t>(threads); ++p) {
      if (p == allowed.end()) p = allowed.begin();
      s.processors.push_back(*p);
    }
    if (!platform::hold_to_processors(&*here, 1)) return;
    s.before = std::move(allowed);
    s.next = 0;
    s.active = true;
  } catch (const std::bad_alloc&) {
    // Without the lists the threads run where the system puts them.
  }
}

void take_own_processor() {
  Spread& s = spread();
  if (!s.active) return;
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.active) return;
  // A thread past the count may run anywhere the process could, not only
  // where the thread that started it is held.
  if (s.next < s.processors.size()) platform::hold_to_processors(&s.processors[s.next++], 1);
  else hold_to(s.before);
}

int usable_processors() {
  try {
    const size_t allowed = platform::allowed_processors().size();
    if (allowed != 0) return static_cast<int>(allowed);
  } catch (const std::bad_alloc&) {
  }
  return static_cast<int>(std::thread::hardware_concurrency());
}

void gather_threads() {
  Spread& s = spread();
  if (!s.active) return;
  std::lock_guard<std::mutex> lock(s.mutex);
  s.active = false;
  hold_to(s.before);
}

}  // namespace textrec
