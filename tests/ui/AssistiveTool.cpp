/*
 * Acts as an AT-SPI client over D-Bus, with call as the one path for requests to accessible
 * objects. connectToBus has to come first, since the other requests use the connection it stores.
 * A node is then found from the registry down, and its service and path address every later
 * request. Failures come back as empty optionals, lists or strings, and readTree gathers what is
 * wrong as text.
 */
#include "AssistiveTool.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QMetaObject>

#include <climits>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString accessibleInterface = u"org.a11y.atspi.Accessible"_s;
// The path of no object.
const QString nullPath = u"/org/a11y/atspi/null"_s;

// The (service, path) pairs of an answer of type a(so).
QList<AssistiveTool::Node> nodesOf(const QVariant& answer)
{
    QList<AssistiveTool::Node> nodes;
    const auto list = answer.value<QDBusArgument>();
    // A QDBusArgument is read like a stream: each structure has to be opened and closed in step
    // with the data, or the next pair would be read from the wrong place.
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        nodes.append({service, path.path()});
    }
    list.endArray();
    return nodes;
}

} // namespace

// The object's address makes the connection name unique among living tools; Qt would hand out an
// existing connection again for a name already in use.
AssistiveTool::AssistiveTool(int timeout)
    : m_timeout(timeout), m_connectionName(u"assistive-tool-%1"_s.arg(quintptr(this)))
{}

AssistiveTool::~AssistiveTool()
{
    // The tool's own handle goes first, because the connection closes only once no QDBusConnection
    // refers to it any more.
    m_bus.reset();
    QDBusConnection::disconnectFromBus(m_connectionName);
}

QString AssistiveTool::connectToBus()
{
    // The accessibility bus is separate from the session bus, which is only asked for its address.
    const QDBusMessage ask = QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s,
                                                            u"org.a11y.Bus"_s, u"GetAddress"_s);
    const QDBusMessage address = QDBusConnection::sessionBus().call(ask, QDBus::Block, m_timeout);
    if (address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty())
        return u"no accessibility bus: "_s + address.errorMessage();
    m_bus = QDBusConnection::connectToBus(address.arguments().constFirst().toString(), m_connectionName);
    return m_bus->isConnected() ? QString() : u"not connected: "_s + m_bus->lastError().message();
}

std::optional<QVariant> AssistiveTool::call(const Node& node, const QString& interface, const QString& method,
                                            const QVariantList& arguments) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
    message.setArguments(arguments);
    const QDBusMessage answer = m_bus->call(message, QDBus::Block, m_timeout);
    // An error, a timeout and a reply without arguments all look the same to the caller. Only the
    // first argument of a reply is passed on.
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return std::nullopt;
    return answer.arguments().constFirst();
}

QList<AssistiveTool::Node> AssistiveTool::children(const Node& node) const
{
    // A failed request gives an empty list, the same as a node without children.
    const std::optional<QVariant> answer = call(node, accessibleInterface, u"GetChildren"_s);
    return answer ? nodesOf(*answer) : QList<Node>();
}

std::optional<AssistiveTool::Node> AssistiveTool::ownApplication() const
{
    const Node registry{u"org.a11y.atspi.Registry"_s, u"/org/a11y/atspi/accessible/root"_s};
    for (const Node& application : children(registry)) {
        // The bus itself is asked which process owns each application's service. The tool runs
        // inside the program under test, so its own process id picks out the right one.
        const QDBusReply<uint> pid = m_bus->interface()->servicePid(application.service);
        if (pid.isValid() && pid.value() == uint(::getpid()))
            return application;
    }
    return std::nullopt;
}

std::optional<AssistiveTool::Node> AssistiveTool::find(const Node& root, const QString& wanted) const
{
    // The root itself is not compared. A child's name is checked before anything below it, and a
    // whole branch is searched before the next sibling.
    for (const Node& child : children(root)) {
        if (name(child) == wanted)
            return child;
        if (const std::optional<Node> below = find(child, wanted))
            return below;
    }
    return std::nullopt;
}

QString AssistiveTool::name(const Node& node) const
{
    // Properties.Get wraps its value in a variant, so it is unpacked once more. No answer gives an
    // empty name, like an object without one.
    const std::optional<QVariant> answer =
        call(node, u"org.freedesktop.DBus.Properties"_s, u"Get"_s, {accessibleInterface, u"Name"_s});
    return answer ? answer->value<QDBusVariant>().variant().toString() : QString();
}

std::optional<QString> AssistiveTool::text(const Node& node) const
{
    // The end offset -1 stands for the end of the text. An empty string means there is no text; no
    // value means there was no answer.
    const std::optional<QVariant> answer = call(node, u"org.a11y.atspi.Text"_s, u"GetText"_s, {0, -1});
    if (!answer)
        return std::nullopt;
    return answer->toString();
}

QStringList AssistiveTool::actionNames(const Node& node) const
{
    QStringList names;
    const std::optional<QVariant> answer = call(node, u"org.a11y.atspi.Action"_s, u"GetActions"_s);
    if (!answer)
        return names;
    const auto list = answer->value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString name;
        QString description;
        QString keys;
        list.beginStructure();
        // All three strings of an entry have to be read to reach the next one, though only the
        // name is kept. The order is kept too, since doAction uses the position as the action's
        // index.
        list >> name >> description >> keys;
        list.endStructure();
        names.append(name);
    }
    list.endArray();
    return names;
}

std::optional<bool> AssistiveTool::doAction(const Node& node, const QString& action) const
{
    // DoAction takes an index, so the names are fetched anew for each request. For the second name
    // in the list the index sent is 1. If the name is not listed, nothing is sent and the result
    // is empty.
    const qsizetype index = actionNames(node).indexOf(action);
    if (index < 0)
        return std::nullopt;
    const std::optional<QVariant> answer =
        call(node, u"org.a11y.atspi.Action"_s, u"DoAction"_s, {int(index)});
    if (!answer)
        return std::nullopt;
    return answer->toBool();
}

std::optional<int> AssistiveTool::childCount(const Node& node) const
{
    const std::optional<QVariant> answer =
        call(node, u"org.freedesktop.DBus.Properties"_s, u"Get"_s, {accessibleInterface, u"ChildCount"_s});
    if (!answer)
        return std::nullopt;
    return answer->value<QDBusVariant>().variant().toInt();
}

std::optional<AssistiveTool::Node> AssistiveTool::childAtIndex(const Node& node, int index) const
{
    const std::optional<QVariant> answer = call(node, accessibleInterface, u"GetChildAtIndex"_s, {index});
    if (!answer)
        return std::nullopt;
    QString service;
    QDBusObjectPath path;
    // The answer is one (service, path) pair, not an array of them, so it is opened directly as a
    // structure.
    const auto reference = answer->value<QDBusArgument>();
    reference.beginStructure();
    reference >> service >> path;
    reference.endStructure();
    return Node{service, path.path()};
}

std::optional<int> AssistiveTool::indexInParent(const Node& node) const
{
    const std::optional<QVariant> answer = call(node, accessibleInterface, u"GetIndexInParent"_s);
    if (!answer)
        return std::nullopt;
    return answer->toInt();
}

QStringList AssistiveTool::readTree(const Node& root, const std::function<void()>& between, int* nodes) const
{
    QSet<QString> read;
    QStringList faults;
    // The count is taken from the set of paths, which includes nodes that stopped answering after
    // they were entered. The pointer for it is written without a check, so it must not be null.
    readNode(root, between, read, faults);
    *nodes = int(read.size());
    return faults;
}

void AssistiveTool::readNode(const Node& node, const std::function<void()>& between, QSet<QString>& read,
                             QStringList& faults) const
{
    if (read.contains(node.path))
        return;
    // Entered before any question is asked, so a path met again, even further down its own branch,
    // is not read twice.
    read.insert(node.path);
    // Blocks until the program's thread has run the change, so the next question meets its result.
    // Called on the program's own thread it would wait for itself forever.
    const auto change = [&between] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), between, Qt::BlockingQueuedConnection);
    };
    // A node gone meanwhile answers no more.
    const std::optional<int> counted = childCount(node);
    if (!counted)
        return;
    QList<Node> children;
    for (int index = 0; index < *counted; ++index) {
        change();
        const std::optional<Node> child = childAtIndex(node, index);
        if (!child) {
            // The program still answers for the node, or the node is gone.
            if (childCount(node))
                faults.append(u"no answer for child %1 of %2"_s.arg(index).arg(node.path));
            // Either way the reading of this node ends here, and the children collected so far are
            // not visited.
            return;
        }
        // The count was read before the changes, so an index may have become too high; the null
        // path is the proper answer to that.
        if (child->path == nullPath)
            continue;
        // A child that gives no index is no fault, as it may have gone since it was named.
        const std::optional<int> told = indexInParent(*child);
        if (told && *told != index)
            faults.append(u"child %1 (%2) of %3 says it is child %4"_s.arg(index)
                              .arg(child->path, node.path)
                              .arg(*told));
        children.append(*child);
    }
    change();
    const std::optional<int> count = childCount(node);
    if (!count)
        return;
    // The count is asked again after the last change. With two children, the indexes 2, 3 and
    // INT_MAX must each be answered with the null path; here silence is a fault as well.
    for (const int beyond : {*count, *count + 1, INT_MAX}) {
        const std::optional<Node> child = childAtIndex(node, beyond);
        if (!child || child->path != nullPath)
            faults.append(u"child %1 of %2, which has %3: %4"_s.arg(beyond).arg(node.path).arg(*count).arg(
                child ? child->path : u"no answer"_s));
    }
    for (const Node& child : std::as_const(children))
        readNode(child, between, read, faults);
}
