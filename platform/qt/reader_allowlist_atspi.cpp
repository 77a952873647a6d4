#include "platform/qt/reader_allowlist_atspi.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QtGlobal>

#include <limits>
#include <optional>

namespace platform::qt {

namespace {

enum class Kind : unsigned char
{
    Method,
    Property,
    WritableProperty
};

// A member of an interface as Qt's bridge answers it (its AT-SPI adaptor's
// dispatch, read on 6.4, 6.8 and 6.11): a method with the signature of the
// arguments it reads, or a property with its type. Members the bridge answers
// but neither publishes nor is asked for by readers are left out, and so are
// tables, cells, selections and the device event controller, which no object
// here has. A member that a newer Qt adds is one row.
struct Member
{
    const char *interface; // after "org.a11y.atspi."
    Kind kind;
    const char *name;
    const char *signature; // of a method's arguments; a property's type
    Treatment treatment = Treatment::Forward;
    int since = QT_VERSION_CHECK(6, 4, 0);
};

constexpr Kind M = Kind::Method, P = Kind::Property, W = Kind::WritableProperty;
constexpr int Qt68 = QT_VERSION_CHECK(6, 8, 0), Qt611 = QT_VERSION_CHECK(6, 11, 0);

const Member Members[] = {
    {"Accessible", P, "Name", "s"},
    {"Accessible", P, "Description", "s"},
    {"Accessible", P, "HelpText", "s", Treatment::Forward, Qt68},
    {"Accessible", P, "Parent", "(so)"},
    {"Accessible", P, "ChildCount", "i"},
    {"Accessible", P, "AccessibleId", "s", Treatment::Forward, Qt68},
    {"Accessible", P, "Locale", "s", Treatment::Forward, Qt611},
    {"Accessible", M, "GetChildAtIndex", "i"},
    {"Accessible", M, "GetChildren", ""},
    {"Accessible", M, "GetIndexInParent", ""},
    {"Accessible", M, "GetRelationSet", ""},
    {"Accessible", M, "GetRole", ""},
    {"Accessible", M, "GetRoleName", ""},
    {"Accessible", M, "GetLocalizedRoleName", ""},
    {"Accessible", M, "GetState", ""},
    {"Accessible", M, "GetAttributes", ""},
    {"Accessible", M, "GetApplication", ""},
    // Unpublished, but every reader asks for it.
    {"Accessible", M, "GetInterfaces", ""},
    {"Accessible", M, "GetAccessibleId", "", Treatment::Forward, Qt68},

    {"Application", P, "ToolkitName", "s"},
    {"Application", P, "Version", "s"},
    {"Application", P, "AtspiVersion", "s", Treatment::Forward, Qt611},
    // The registry's number for the program: the bridge keeps it without an answer.
    {"Application", W, "Id", "i", Treatment::ReplyAfter},
    {"Application", M, "GetLocale", "u"},

    {"Collection", M, "GetMatches", "(aiia{ss}iaiiasib)uib", Treatment::Forward, Qt611},

    {"Component", M, "Contains", "iiu"},
    {"Component", M, "GetAccessibleAtPoint", "iiu"},
    {"Component", M, "GetExtents", "u"},
    {"Component", M, "GetPosition", "u"},
    {"Component", M, "GetSize", ""},
    {"Component", M, "GetLayer", ""},
    {"Component", M, "GetMDIZOrder", ""},
    {"Component", M, "GrabFocus", ""},
    {"Component", M, "GetAlpha", ""},
    {"Component", M, "SetExtents", "iiiiu"},
    {"Component", M, "SetPosition", "iiu"},
    {"Component", M, "SetSize", "ii"},

    {"Action", P, "NActions", "i"},
    {"Action", M, "GetDescription", "i"},
    {"Action", M, "GetName", "i"},
    {"Action", M, "GetKeyBinding", "i"},
    {"Action", M, "GetActions", ""},
    {"Action", M, "DoAction", "i"},

    {"Text", P, "CharacterCount", "i"},
    {"Text", P, "CaretOffset", "i"},
    {"Text", M, "GetStringAtOffset", "iu", Treatment::Forward, Qt68},
    {"Text", M, "GetText", "ii"},
    {"Text", M, "SetCaretOffset", "i"},
    {"Text", M, "GetTextBeforeOffset", "iu"},
    {"Text", M, "GetTextAtOffset", "iu"},
    {"Text", M, "GetTextAfterOffset", "iu"},
    {"Text", M, "GetCharacterAtOffset", "i"},
    {"Text", M, "GetAttributeValue", "is"},
    {"Text", M, "GetAttributes", "i"},
    {"Text", M, "GetDefaultAttributes", ""},
    {"Text", M, "GetDefaultAttributeSet", ""},
    {"Text", M, "GetAttributeRun", "ib"},
    {"Text", M, "GetCharacterExtents", "iu"},
    {"Text", M, "GetOffsetAtPoint", "iiu"},
    {"Text", M, "GetNSelections", ""},
    {"Text", M, "GetSelection", "i"},
    {"Text", M, "AddSelection", "ii"},
    {"Text", M, "RemoveSelection", "i"},
    {"Text", M, "SetSelection", "iii"},
    // The bridge walks the range character by character as it is given.
    {"Text", M, "GetRangeExtents", "iiu", Treatment::ClampRange},
    // Its answer has a type the bridge never registers, and is never sent.
    {"Text", M, "GetBoundedRanges", "iiiiuuu", Treatment::Refuse},
    {"Text", M, "ScrollSubstringTo", "iiu", Treatment::Forward, Qt68},

    // The bridge builds the text an edit would make before it finds that
    // nothing is editable.
    {"EditableText", M, "SetTextContents", "s", Treatment::NotDone},
    {"EditableText", M, "InsertText", "isi", Treatment::NotDone},
    {"EditableText", M, "CopyText", "ii"},
    {"EditableText", M, "CutText", "ii", Treatment::NotDone},
    {"EditableText", M, "DeleteText", "ii", Treatment::NotDone},
    {"EditableText", M, "PasteText", "i", Treatment::NotDone},

    {"Value", P, "MinimumValue", "d"},
    {"Value", P, "MaximumValue", "d"},
    {"Value", P, "MinimumIncrement", "d"},
    {"Value", W, "CurrentValue", "d"},
    // The bridge reads the value as the third argument of a Properties.Set.
    {"Value", M, "SetCurrentValue", "d", Treatment::AsPropertySet},
};

bool Always(QAccessibleInterface *, bool)
{
    return true;
}
bool IsRoot(QAccessibleInterface *, bool root)
{
    return root;
}
bool HasComponent(QAccessibleInterface *a, bool)
{
    const QAccessible::Role role = a->role();
    return (a->object() && a->object()->isWidgetType()) || !a->rect().isEmpty() ||
           role == QAccessible::ListItem || role == QAccessible::Cell ||
           role == QAccessible::TreeItem || role == QAccessible::Row;
}
bool HasAction(QAccessibleInterface *a, bool)
{
    return a->actionInterface() || a->valueInterface();
}
bool HasText(QAccessibleInterface *a, bool)
{
    return a->textInterface();
}
bool HasEditableText(QAccessibleInterface *a, bool)
{
    return a->editableTextInterface();
}
bool HasValue(QAccessibleInterface *a, bool)
{
    return a->valueInterface();
}

const struct
{
    const char *name;
    Has has;
} Interfaces[] = {
    {"Accessible", Always},
    {"Application", IsRoot},
    {"Collection", Always},
    {"Component", HasComponent},
    {"Action", HasAction},
    {"Text", HasText},
    {"EditableText", HasEditableText},
    {"Value", HasValue},
};

const QString Prefix = QStringLiteral("/org/a11y/atspi/accessible");
const QString Introspectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");

// The table, as it is looked up: by full interface name, then by member.
struct Interface
{
    Has has;
    QHash<QString, const Member *> methods, properties;
};

const QHash<QString, Interface> &Table()
{
    static const QHash<QString, Interface> table = [] {
        QHash<QString, Interface> rows;
        for (const auto &interface : Interfaces)
            rows.insert(QLatin1String("org.a11y.atspi.") + QLatin1String(interface.name),
                        {interface.has, {}, {}});
        for (const Member &member : Members) {
            if (member.since > QT_VERSION)
                continue;
            Interface &interface =
                rows[QLatin1String("org.a11y.atspi.") + QLatin1String(member.interface)];
            auto &members = member.kind == Kind::Method ? interface.methods : interface.properties;
            members.insert(QLatin1String(member.name), &member);
        }
        // An interface none of whose members this Qt answers is not there.
        rows.removeIf([](const auto &interface) {
            return interface.value().methods.isEmpty() && interface.value().properties.isEmpty();
        });
        return rows;
    }();
    return table;
}

// The object a path names, as the bridge writes paths: "root", or an id in
// decimal without a sign or a leading zero.
struct Target
{
    QAccessibleInterface *accessible = nullptr;
    bool root = false;
};

enum class PathKind
{
    Other,
    Node,
    Root,
    Id
};

PathKind KindOf(const QString &path, QAccessible::Id *id = nullptr)
{
    if (path == Prefix)
        return PathKind::Node;
    if (!path.startsWith(Prefix) || path.size() < Prefix.size() + 2 ||
        path.at(Prefix.size()) != QLatin1Char('/'))
        return PathKind::Other;
    const QStringView name = QStringView(path).mid(Prefix.size() + 1);
    if (name == u"root")
        return PathKind::Root;
    if (name.size() > 10 || name.front() == u'0')
        return PathKind::Other;
    quint64 number = 0;
    for (const QChar digit : name) {
        if (digit < u'0' || digit > u'9')
            return PathKind::Other;
        number = number * 10 + quint64(digit.unicode() - u'0');
    }
    if (number > std::numeric_limits<QAccessible::Id>::max())
        return PathKind::Other;
    if (id)
        *id = QAccessible::Id(number);
    return PathKind::Id;
}

// The D-Bus type of a value, among those a property here may have.
QString TypeLetter(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
        return QStringLiteral("d");
    case QMetaType::Int:
        return QStringLiteral("i");
    default:
        return QString();
    }
}

Admission Refusal(const char *error, const QString &message)
{
    return {Treatment::Refuse, QLatin1String("org.freedesktop.DBus.Error.") + QLatin1String(error),
            message, nullptr};
}

Admission UnknownMember(const QDBusMessage &call)
{
    return Refusal(
        "UnknownMethod",
        QStringLiteral("no method \"%1\" in \"%2\" here").arg(call.member(), call.interface()));
}

Admission WrongArguments(const QDBusMessage &call, const QString &expected)
{
    return Refusal("InvalidArgs", QStringLiteral("\"%1\" takes \"%2\", not \"%3\"")
                                      .arg(call.member(), expected, call.signature()));
}

Admission UnknownInterface(const QString &name)
{
    return Refusal("UnknownInterface", QStringLiteral("no interface \"%1\" here").arg(name));
}

// Properties.Get, Set and GetAll, each of one interface's property.
Admission ScreenProperty(const QDBusMessage &call)
{
    static const QHash<QString, QString> signatures = {
        {QStringLiteral("Get"), QStringLiteral("ss")},
        {QStringLiteral("Set"), QStringLiteral("ssv")},
        {QStringLiteral("GetAll"), QStringLiteral("s")}};
    const auto signature = signatures.constFind(call.member());
    if (signature == signatures.cend())
        return UnknownMember(call);
    if (call.signature() != *signature)
        return WrongArguments(call, *signature);
    const QList<QVariant> arguments = call.arguments();
    const QString interfaceName = arguments.at(0).toString();
    const auto interface = Table().constFind(interfaceName);
    if (interface == Table().cend())
        return UnknownInterface(interfaceName);
    // The bridge reads a property's name past GetAll's one argument.
    if (call.member() == QLatin1String("GetAll"))
        return Refusal("NotSupported", QStringLiteral("ask for each property with Get"));
    const QString name = arguments.at(1).toString();
    const Member *property = interface->properties.value(name);
    if (!property)
        return Refusal("UnknownProperty",
                       QStringLiteral("no property \"%1\" in \"%2\"").arg(name, interfaceName));
    if (call.member() == QLatin1String("Set")) {
        if (property->kind != Kind::WritableProperty)
            return Refusal("PropertyReadOnly", QStringLiteral("\"%1\" cannot be set").arg(name));
        if (TypeLetter(arguments.at(2).value<QDBusVariant>().variant()) !=
            QLatin1String(property->signature))
            return Refusal("InvalidArgs", QStringLiteral("\"%1\" takes a value of type \"%2\"")
                                              .arg(name, QLatin1String(property->signature)));
    }
    return {property->treatment, {}, {}, interface->has};
}

} // namespace

Admission Screen(const QDBusMessage &call)
{
    const PathKind kind = KindOf(call.path());
    if (kind == PathKind::Other)
        return Refusal("UnknownObject", QStringLiteral("no object \"%1\" here").arg(call.path()));
    if (call.interface() == Introspectable) {
        if (call.member() != QLatin1String("Introspect"))
            return UnknownMember(call);
        if (!call.signature().isEmpty())
            return WrongArguments(call, QString());
        return {Treatment::Forward, {}, {}, kind == PathKind::Node ? nullptr : Always};
    }
    // The node above the objects only introspects, as every node does.
    if (kind == PathKind::Node)
        return UnknownInterface(call.interface());
    if (call.interface() == Properties)
        return ScreenProperty(call);
    const auto interface = Table().constFind(call.interface());
    if (interface == Table().cend())
        return UnknownInterface(call.interface());
    const Member *method = interface->methods.value(call.member());
    if (!method)
        return UnknownMember(call);
    if (call.signature() != QLatin1String(method->signature))
        return WrongArguments(call, QLatin1String(method->signature));
    if (method->treatment == Treatment::Refuse)
        return Refusal("NotSupported",
                       QStringLiteral("\"%1\" is not answered here").arg(call.member()));
    return {method->treatment, {}, {}, interface->has};
}

Reached Reach(const QString &path, Has has)
{
    QAccessible::Id id = 0;
    QAccessibleInterface *accessible = nullptr;
    const PathKind kind = KindOf(path, &id);
    if (kind == PathKind::Root)
        accessible = QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    else if (kind == PathKind::Id)
        accessible = QAccessible::accessibleInterface(id);
    if (!accessible || !accessible->isValid())
        return {nullptr, QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                QStringLiteral("no object \"%1\" here").arg(path)};
    if (has && !has(accessible, kind == PathKind::Root))
        return {nullptr, QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                QStringLiteral("no such interface on \"%1\"").arg(path)};
    return {accessible, {}, {}};
}

} // namespace platform::qt
