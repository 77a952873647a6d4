#pragma once

namespace platform::qt {

// Every request a client of the accessibility bus sends passes an allowlist
// before Qt's bridge sees it, on the platforms whose bridge needs it; elsewhere
// this does nothing. The AT-SPI bridge trusts what it is sent: it reads
// arguments past the end of a call that has too few, walks a text range
// character by character as the client gives it, and answers every request in
// the GUI thread as fast as the bus brings them, however many wait.
void CheckReaderRequests();

} // namespace platform::qt
