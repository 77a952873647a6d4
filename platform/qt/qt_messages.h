#pragma once

namespace platform::qt {

// From here on, Qt's own messages reach the terminal escaped as the program's
// own are, line by line: a hostile DISPLAY or file name that Qt echoes can no
// longer send control sequences to the terminal. A message that comes again
// and again is said once, and how often it came a second later.
void EscapeQtMessages();

// Calls `heard`, in the thread Qt speaks from, each time Qt says `message`.
void WhenQtSays(const char *message, void (*heard)());

} // namespace platform::qt
