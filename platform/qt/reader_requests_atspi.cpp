#include "platform/qt/reader_requests.h"

#include "platform/qt/reader_allowlist_atspi.h"
#include "platform/qt/reader_bus_atspi.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleTextInterface>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

#include <algorithm>

namespace platform::qt {

namespace {

const QString AccessiblePath = QStringLiteral("/org/a11y/atspi/accessible");

// Start and end, the first two arguments, into [0, the text's length]; an end
// of -1 stands for the length.
void ClampRange(const QDBusMessage &call, QAccessibleInterface *accessible)
{
    QAccessibleTextInterface *text = accessible->textInterface();
    if (!text)
        return;
    QList<QVariant> arguments = call.arguments();
    const int length = text->characterCount();
    const int end = arguments[1].toInt();
    arguments[0] = std::clamp(arguments[0].toInt(), 0, length);
    arguments[1] = end == -1 ? length : std::clamp(end, 0, length);
    // A copy shares its arguments with the message the bridge reads.
    QDBusMessage(call).setArguments(arguments);
}

// What Qt answers for the node of a virtual object, around the bridge's own.
QString Introspection(const QString &interfaces)
{
    return QStringLiteral(
               "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
               "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n") +
           interfaces +
           QStringLiteral("  <interface name=\"org.freedesktop.DBus.Properties\">\n"
                          "    <method name=\"Get\">\n"
                          "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
                          "      <arg name=\"property_name\" type=\"s\" direction=\"in\"/>\n"
                          "      <arg name=\"value\" type=\"v\" direction=\"out\"/>\n"
                          "    </method>\n"
                          "    <method name=\"Set\">\n"
                          "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
                          "      <arg name=\"property_name\" type=\"s\" direction=\"in\"/>\n"
                          "      <arg name=\"value\" type=\"v\" direction=\"in\"/>\n"
                          "    </method>\n"
                          "  </interface>\n"
                          "  <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
                          "    <method name=\"Introspect\">\n"
                          "      <arg name=\"xml_data\" type=\"s\" direction=\"out\"/>\n"
                          "    </method>\n"
                          "  </interface>\n"
                          "  <interface name=\"org.freedesktop.DBus.Peer\">\n"
                          "    <method name=\"Ping\"/>\n"
                          "    <method name=\"GetMachineId\">\n"
                          "      <arg name=\"machine_uuid\" type=\"s\" direction=\"out\"/>\n"
                          "    </method>\n"
                          "  </interface>\n"
                          "</node>\n");
}

// How many requests each client has waiting for the GUI thread. A client that
// asks faster than they are answered is told to wait, so that what waits
// stays small; when much waits, a client with little waiting still gets in,
// so that none can keep another waiting long.
class Waiting
{
public:
    bool Add(const QString &client)
    {
        const QMutexLocker lock(&mutex_);
        const int mine = clients_.value(client);
        if (mine >= PerClient || total_ >= 2 * InAll || (total_ >= InAll && mine >= Few))
            return false;
        clients_[client] = mine + 1;
        ++total_;
        return true;
    }

    void Remove(const QString &client)
    {
        const QMutexLocker lock(&mutex_);
        const auto mine = clients_.find(client);
        if (mine != clients_.end() && --*mine == 0)
            clients_.erase(mine);
        --total_;
    }

private:
    static constexpr int PerClient = 256, InAll = 1024, Few = 16;
    QMutex mutex_; // added to in the bus's thread, removed from in the GUI thread
    QHash<QString, int> clients_;
    int total_ = 0;
};

void Answer(const QDBusConnection &connection, const QDBusMessage &call, const QDBusMessage &reply)
{
    if (call.isReplyRequired())
        connection.send(reply);
}

// In the GUI thread: the object the call reaches, the bridge's answer, mended
// where the bridge answers wrongly.
void Handle(QDBusVirtualObject *bridge, const QDBusMessage &call, const Admission &admission,
            const QDBusConnection &connection)
{
    const auto answer = [&](const QDBusMessage &reply) { Answer(connection, call, reply); };
    if (!admission.has) {
        answer(call.createReply(Introspection(QString())));
        return;
    }
    const Reached reached = Reach(call.path(), admission.has);
    if (!reached.accessible) {
        answer(call.createErrorReply(reached.error, reached.message));
        return;
    }
    if (call.interface() == QLatin1String("org.freedesktop.DBus.Introspectable")) {
        answer(call.createReply(Introspection(bridge->introspect(call.path()))));
        return;
    }
    switch (admission.treatment) {
    case Treatment::ClampRange:
        ClampRange(call, reached.accessible);
        break;
    case Treatment::AsPropertySet:
        QDBusMessage(call).setArguments(
            {QStringLiteral("org.a11y.atspi.Value"), QStringLiteral("CurrentValue"),
             QVariant::fromValue(QDBusVariant(call.arguments().constFirst()))});
        break;
    default:
        break;
    }
    if (!bridge->handleMessage(call, connection))
        answer(call.createErrorReply(QDBusError::UnknownMethod,
                                     QStringLiteral("\"%1\" is not answered").arg(call.member())));
    else if (admission.treatment == Treatment::ReplyAfter)
        answer(call.createReply());
}

// Stands at the bridge's place on the bus, in the thread of Qt's connections:
// what the allowlist refuses is answered there and then, and only what it
// admits goes on to the GUI thread, boundedly much at a time.
class BridgeGate final : public QDBusVirtualObject
{
public:
    explicit BridgeGate(QDBusVirtualObject *bridge) : bridge_(bridge) {}

    bool handleMessage(const QDBusMessage &call, const QDBusConnection &connection) override
    {
        if (!bridge_ || call.type() != QDBusMessage::MethodCallMessage)
            return true;
        const Admission admission = Screen(call);
        switch (admission.treatment) {
        case Treatment::Refuse:
            Answer(connection, call, call.createErrorReply(admission.error, admission.message));
            return true;
        case Treatment::NotDone:
            Answer(connection, call, call.createReply(false));
            return true;
        default:
            break;
        }
        if (!waiting_.Add(call.service())) {
            Answer(connection, call,
                   call.createErrorReply(QDBusError::LimitsExceeded,
                                         QStringLiteral("too many requests waiting; ask again "
                                                        "once they are answered")));
            return true;
        }
        QMetaObject::invokeMethod(
            bridge_,
            [this, bridge = bridge_, call, admission, connection] {
                // Nobody waits for what a client that has left asked.
                if (!HasLeftBus(call.service()))
                    Handle(bridge, call, admission, connection);
                waiting_.Remove(call.service());
            },
            Qt::QueuedConnection);
        return true;
    }

    // Introspection is answered as a request like any other.
    QString introspect(const QString &) const override { return QString(); }

private:
    QPointer<QDBusVirtualObject> bridge_;
    Waiting waiting_;
};

// Once the bridge has put itself on the bus, takes its place there.
void StandInFrontOfBridge()
{
    QDBusConnection bus(QStringLiteral("a11y")); // the bridge's connection
    auto *bridge = qobject_cast<QDBusVirtualObject *>(bus.objectRegisteredAt(AccessiblePath));
    if (!bus.isConnected() || !bridge || dynamic_cast<BridgeGate *>(bridge))
        return;
    bus.unregisterObject(AccessiblePath);
    auto *gate = new BridgeGate(bridge); // for the life of the process
    // Registered first: Qt gives it a child of its own then, in this thread.
    bus.registerVirtualObject(AccessiblePath, gate, QDBusConnection::SubPath);
    gate->moveToThread(bus.interface()->thread());
    WatchReaderBus(bus, bridge);
}

// The bridge registers itself just after it turns accessibility on.
class BridgeWatch final : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            QMetaObject::invokeMethod(QCoreApplication::instance(), StandInFrontOfBridge,
                                      Qt::QueuedConnection);
    }
};

} // namespace

void CheckReaderRequests()
{
    static BridgeWatch *const watch = new BridgeWatch; // for the life of the process
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installActivationObserver(watch);
        return true;
    }();
    watch->accessibilityActiveChanged(QAccessible::isActive());
}

} // namespace platform::qt
