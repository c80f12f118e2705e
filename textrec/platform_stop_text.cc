// The parts of the interrupt's texts that are the same on every system:
// the findings file that an interrupt ends (stop_text.h).
#include "textrec/platform.h"
#include "textrec/stop_text.h"

namespace textrec::platform {

void set_findings_file(int fd, const char* buffer) {
  stop_text::FindingsEnd& f = stop_text::findings_end();
  f.fd.store(-1);
  f.buffer = buffer;
  f.flushed.store(0);
  f.committed.store(0);
  f.fd.store(fd);
}

void set_findings_buffer_state(size_t flushed, size_t committed) {
  stop_text::FindingsEnd& f = stop_text::findings_end();
  // Committed first: going back to an empty buffer then never shows the
  // handler bytes it has written already.
  f.committed.store(committed);
  f.flushed.store(flushed);
}

void set_findings_tail(const std::string& before_status, const std::string& after_status) {
  stop_text::set_findings_tail(before_status, after_status);
}

}  // namespace textrec::platform
