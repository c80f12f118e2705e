// The platform layer's decisions that can be tested on any system: whether
// a program asks for a key before its console closes.
#include <gtest/gtest.h>

#include "textrec/platform.h"

namespace {

TEST(Platform, PauseAtEndOnlyInAConsoleOfItsOwn) {
  struct Case {
    const char* what;
    unsigned processes_on_console;
    bool input_is_console;
    bool pause;
  } cases[] = {
      {"double-clicked, or a folder dropped on it: a console made for it alone", 1, true, true},
      {"run from cmd or PowerShell: the shell shares the console", 2, true, false},
      {"run from a batch file started from Explorer: cmd shares it", 3, true, false},
      {"a console of its own, but standard input redirected", 1, false, false},
      {"no console at all (a service, standard streams redirected)", 0, false, false},
      {"no console, standard input a console handle inherited", 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(textrec::platform::should_pause_at_end(c.processes_on_console, c.input_is_console), c.pause);
  }
}

}  // namespace
