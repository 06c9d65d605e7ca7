#pragma once

#include <QAccessible>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// An assistive tool's cache reading the program's accessible tree through
// QAccessible, in the order the accessibility bridge asks: from the
// application through every window down, each node's count of children and
// then each child by its index, and the child's index in its parent. It holds
// nodes by their ids, as a tool holds their paths, and lets the program go on
// before every question for a child (`between`), so that the count it read can
// be out of date by the time it asks; it also asks past the end. It lists what
// it finds wrong; an interface that reads out of bounds may end the program
// instead.
class AccessibleTreeReader
{
public:
    explicit AccessibleTreeReader(std::function<void()> between) : m_between(std::move(between)) {}

    // Reads the whole tree once: the faults found, none when it reads right.
    QStringList read();
    // The class and object names of the objects the reads reached.
    const QSet<QString>& reached() const { return m_reached; }

private:
    void readNode(QAccessible::Id id, int depth);

    std::function<void()> m_between;
    QSet<QAccessible::Id> m_read;
    QSet<QString> m_reached;
    QStringList m_faults;
};
