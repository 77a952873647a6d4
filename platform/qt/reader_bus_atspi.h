#pragma once

class QDBusConnection;
class QObject;
class QString;

namespace platform::qt {

// Keeps the program within readers' reach on the accessibility bus, whatever
// the bus's clients do or become: reading from the bus starts again where Qt
// left it stopped, the program joins a registry that starts anew, and the
// bridge hears of a burst of listeners added or removed once.
void WatchReaderBus(const QDBusConnection &bus, QObject *bridge);

// Whether a client has left the bus, so that what it asked needs no answer.
bool HasLeftBus(const QString &client);

} // namespace platform::qt
