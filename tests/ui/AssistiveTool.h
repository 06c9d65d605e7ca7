#pragma once

#include <QDBusConnection>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// An assistive tool (a screen reader) on the accessibility bus: a connection
// of its own, which finds this program among the registry's applications and
// its controls by name, reads them and acts on them over AT-SPI. Every call
// waits for its answer no longer than `timeout` ms, as a tool does. Its calls
// block their thread until answered, so they are made on a thread of their
// own while the program's thread runs its event loop and answers them
// (AssistiveTool::run).
class AssistiveTool
{
public:
    // An accessible object on the bus: the service that holds it and its path.
    struct Node
    {
        QString service;
        QString path;
    };

    explicit AssistiveTool(int timeout);
    ~AssistiveTool();
    AssistiveTool(const AssistiveTool&) = delete;
    AssistiveTool& operator=(const AssistiveTool&) = delete;

    // Runs `call` on a thread of its own while this thread's events are handled, and returns its result.
    template <class Call>
    static auto run(Call call) -> decltype(call());

    // Connects to the accessibility bus the session names; an error text, empty on success.
    QString connectToBus();
    // This program's application among the registry's, once it is there.
    std::optional<Node> ownApplication() const;
    // The first object under `root`, depth first, whose name is `name`.
    std::optional<Node> find(const Node& root, const QString& name) const;

    QString name(const Node& node) const;
    // The whole of its text (the Text interface).
    std::optional<QString> text(const Node& node) const;
    QStringList actionNames(const Node& node) const;
    // Asks for the action named `action`: its answer, none when there was none within the timeout.
    std::optional<bool> doAction(const Node& node, const QString& action) const;

    // Reads the whole tree below `root` as a tool's cache does: each node's
    // count of children, then each child by its index and the child's index
    // in its parent, and children past the end. `between` runs on the
    // program's thread before each question for a child, so that the program
    // changes meanwhile. The faults found, none when it reads right; `nodes`
    // counts the nodes read.
    QStringList readTree(const Node& root, const std::function<void()>& between, int* nodes) const;

private:
    std::optional<QVariant> call(const Node& node, const QString& interface, const QString& method,
                                 const QVariantList& arguments = {}) const;
    QList<Node> children(const Node& node) const;
    std::optional<int> childCount(const Node& node) const;
    // The child at `index`: a node with the null path when there is none.
    std::optional<Node> childAtIndex(const Node& node, int index) const;
    std::optional<int> indexInParent(const Node& node) const;
    void readNode(const Node& node, const std::function<void()>& between, QSet<QString>& read,
                  QStringList& faults) const;

    int m_timeout;
    QString m_connectionName;
    std::optional<QDBusConnection> m_bus;
};

#include <QCoreApplication>
#include <QThread>

template <class Call>
auto AssistiveTool::run(Call call) -> decltype(call())
{
    std::optional<decltype(call())> result;
    QThread* thread = QThread::create([&result, &call] { result.emplace(call()); });
    thread->start();
    while (!thread->wait(QDeadlineTimer(5)))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    delete thread;
    return *result;
}
