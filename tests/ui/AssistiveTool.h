#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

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

private:
    std::optional<QVariant> call(const Node& node, const QString& interface, const QString& method,
                                 const QVariantList& arguments = {}) const;
    QList<Node> children(const Node& node) const;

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
