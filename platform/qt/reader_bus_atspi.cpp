#include "platform/qt/reader_bus_atspi.h"

#include "platform/qt/qt_messages.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QSet>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

namespace platform::qt {

namespace {

const QString Registry = QStringLiteral("org.a11y.atspi.Registry");
const QString Root = QStringLiteral("/org/a11y/atspi/accessible/root");

// (so): an object on the bus, as the registry takes it.
struct ObjectReference
{
    QString service;
    QDBusObjectPath path;
};

QDBusArgument &operator<<(QDBusArgument &argument, const ObjectReference &reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ObjectReference &reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

} // namespace
} // namespace platform::qt

Q_DECLARE_METATYPE(platform::qt::ObjectReference)

namespace platform::qt {

namespace {

// The clients that left the bus lately; a bus never gives a name twice.
class Departures
{
public:
    void Add(const QString &client)
    {
        const QMutexLocker lock(&mutex_);
        if (order_.size() == Kept)
            clients_.remove(order_.dequeue());
        order_.enqueue(client);
        clients_.insert(client);
    }

    bool Has(const QString &client) const
    {
        const QMutexLocker lock(&mutex_);
        return clients_.contains(client);
    }

private:
    static constexpr qsizetype Kept = 256;
    mutable QMutex mutex_; // written in the bus's thread, read in the GUI thread
    QSet<QString> clients_;
    QQueue<QString> order_;
};

Departures departures;

// Joins the registry's desktop, as the bridge does once at start-up.
void Embed(const QDBusConnection &bus)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        Registry, Root, QStringLiteral("org.a11y.atspi.Socket"), QStringLiteral("Embed"));
    call << QVariant::fromValue(ObjectReference{bus.baseService(), QDBusObjectPath(Root)});
    bus.send(call);
}

// Works in the thread of Qt's connections, beside the bridge's own.
//
// Qt's connection switches its socket notifiers in this thread; when the last
// copy of a received message is let go in the GUI thread, libdbus switches
// reading back on from there, Qt refuses to, and the connection never read
// again after it had held more than 63 MiB of messages.
class BusWatch final : public QObject
{
    Q_OBJECT
public:
    explicit BusWatch(const QDBusConnection &bus) : bus_(bus), inside_(bus.interface()->parent()) {}

    // Off and on from its own thread: the dispatcher then watches it again.
    void ReadAgain()
    {
        if (!inside_)
            return;
        for (auto *notifier : inside_->findChildren<QSocketNotifier *>(Qt::FindDirectChildrenOnly))
            if (notifier->isEnabled()) {
                notifier->setEnabled(false);
                notifier->setEnabled(true);
            }
    }

public Q_SLOTS:
    void ownerChanged(const QString &name, const QString &oldOwner, const QString &newOwner)
    {
        Q_UNUSED(oldOwner);
        if (newOwner.isEmpty() && name.startsWith(QLatin1Char(':')))
            departures.Add(name);
        // A registry started anew knows nothing of the program.
        if (name == Registry && !newOwner.isEmpty())
            Embed(bus_);
    }

private:
    QDBusConnection bus_;
    QPointer<QObject> inside_; // Qt's connection, parent of its notifiers
};

QPointer<BusWatch> watch;

// The bridge asks the registry for every listener there is, and waits for the
// answer in the GUI thread, each time one listener is added or removed: a
// client that registers a thousand listeners held the sign still for seconds.
// Here news of a burst reaches the bridge once.
class ListenerNews final : public QObject
{
    Q_OBJECT
public:
    explicit ListenerNews(QObject *bridge) : QObject(bridge), bridge_(bridge) {}

public Q_SLOTS:
    void changed()
    {
        if (due_)
            return;
        due_ = true;
        QTimer::singleShot(BurstMs, this, [this] {
            due_ = false;
            QMetaObject::invokeMethod(bridge_, "eventListenerRegistered", Q_ARG(QString, {}),
                                      Q_ARG(QString, {}));
        });
    }

private:
    static constexpr int BurstMs = 100;
    QObject *bridge_;
    bool due_ = false;
};

void ReadAgain()
{
    if (watch)
        QMetaObject::invokeMethod(watch, &BusWatch::ReadAgain, Qt::QueuedConnection);
}

} // namespace

void WatchReaderBus(const QDBusConnection &bus, QObject *bridge)
{
    QDBusConnectionInterface *driver = bus.interface();
    if (!driver || watch)
        return;
    qDBusRegisterMetaType<ObjectReference>();
    WhenQtSays(
        "QSocketNotifier: Socket notifiers cannot be enabled or disabled from another thread",
        ReadAgain);
    watch = new BusWatch(bus); // for the life of the process
    watch->moveToThread(driver->thread());
    QDBusConnection(bus).connect(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), watch,
        SLOT(ownerChanged(QString, QString, QString)));

    auto *news = new ListenerNews(bridge);
    const QString path = QStringLiteral("/org/a11y/atspi/registry");
    const auto relay = [&](const char *signal, const char *slot) {
        QDBusConnection(bus).disconnect(Registry, path, Registry, QLatin1String(signal), bridge,
                                        slot);
        QDBusConnection(bus).connect(Registry, path, Registry, QLatin1String(signal), news,
                                     SLOT(changed()));
    };
    relay("EventListenerRegistered", SLOT(eventListenerRegistered(QString, QString)));
    relay("EventListenerDeregistered", SLOT(eventListenerDeregistered(QString, QString)));
}

bool HasLeftBus(const QString &client)
{
    return departures.Has(client);
}

} // namespace platform::qt

#include "reader_bus_atspi.moc"
