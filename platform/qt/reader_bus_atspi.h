#pragma once

class QDBusConnection;
class QString;

namespace platform::qt {

// Keeps the program within readers' reach on the accessibility bus, whatever
// the bus's clients do or become: reading from the bus starts again where Qt
// left it stopped, and the program joins a registry that starts anew.
void WatchReaderBus(const QDBusConnection &bus);

// Whether a client has left the bus, so that what it asked needs no answer.
bool HasLeftBus(const QString &client);

} // namespace platform::qt
