#pragma once

#include <QString>

class QAccessibleInterface;
class QDBusMessage;

namespace platform::qt {

// What is done with a request on the accessibility bus before, or instead of,
// Qt's bridge answering it.
enum class Treatment : unsigned char
{
    Refuse,        // answered here with the error named below
    Forward,       // to the bridge, as it is
    ClampRange,    // to the bridge, its range first clamped to the text
    AsPropertySet, // to the bridge, rewritten into the Properties.Set it reads
    ReplyAfter,    // to the bridge, then answered: it keeps the value without a word
    NotDone,       // answered "not done" here: nothing can be edited
};

// Whether an object has an interface, as the bridge decides when it publishes it.
using Has = bool (*)(QAccessibleInterface *, bool root);

struct Admission
{
    Treatment treatment = Treatment::Refuse;
    QString error, message; // a refusal's D-Bus error name and words
    Has has = nullptr;      // what the object called must have; none for the node above them
};

// Whether the call asks for a member that the bridge answers, with the
// arguments it reads: judged from the call alone, in any thread.
Admission Screen(const QDBusMessage &call);

// The object a path names exactly as the bridge writes it, and whether it has
// what the call needs, or why not: in the GUI thread only.
struct Reached
{
    QAccessibleInterface *accessible = nullptr;
    QString error, message; // set when it cannot be reached
};
Reached Reach(const QString &path, Has has);

} // namespace platform::qt
