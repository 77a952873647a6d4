#include "platform/qt/qt_messages.h"

#include "platform/qt/qt_string.h"
#include "platform/quoted.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>

#include <vector>

namespace platform::qt {

namespace {

QtMessageHandler qtsOwn = nullptr;

struct Listener
{
    QString message;
    void (*heard)();
};

// The last message said, and how often it came again since.
struct Said
{
    QtMsgType type = QtDebugMsg;
    QByteArray category;
    QString message;
    quint64 again = 0;
    bool countDue = false;
};

QMutex mutex; // Qt speaks from any thread
Said said;
std::vector<Listener> listeners;

void Write(QtMsgType type, const QByteArray &category, const QString &message)
{
    QStringList lines = message.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = ToQString(Escaped(line.toStdString(), false));
    const QMessageLogContext context(nullptr, 0, nullptr,
                                     category.isNull() ? nullptr : category.constData());
    qtsOwn(type, context, lines.join(QLatin1Char('\n')));
}

// Tells how often the last message came again, once.
void SayCountLocked()
{
    if (said.again > 0)
        Write(said.type, said.category,
              QStringLiteral("%1 more times: %2").arg(said.again).arg(said.message));
    said.again = 0;
}

void SayCount()
{
    const QMutexLocker lock(&mutex);
    SayCountLocked();
    said.countDue = false;
}

void Escape(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QMutexLocker lock(&mutex);
    std::vector<void (*)()> heard;
    for (const Listener &listener : listeners)
        if (message == listener.message)
            heard.push_back(listener.heard);
    if (!heard.empty()) {
        lock.unlock();
        for (const auto hear : heard)
            hear();
        lock.relock();
    }
    const QByteArray category(context.category);
    if (type == said.type && category == said.category && message == said.message) {
        // A flood of one message is said once, and its count a second later.
        ++said.again;
        if (!said.countDue && QCoreApplication::instance()) {
            said.countDue = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] { QTimer::singleShot(1000, QCoreApplication::instance(), SayCount); },
                Qt::QueuedConnection);
        }
        return;
    }
    SayCountLocked();
    said.type = type;
    said.category = category;
    said.message = message;
    Write(type, category, message);
}

} // namespace

void EscapeQtMessages()
{
    [[maybe_unused]] static const bool installed = [] {
        qtsOwn = qInstallMessageHandler(Escape);
        qAddPostRoutine(SayCount);
        return true;
    }();
}

void WhenQtSays(const char *message, void (*heard)())
{
    const QMutexLocker lock(&mutex);
    listeners.push_back({QString::fromLatin1(message), heard});
}

} // namespace platform::qt
