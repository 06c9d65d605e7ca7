/*
 * Walks the accessible tree inside the process, starting at the application object, and collects
 * faults as text. Each node is handled in three stages: its children are asked for by index, then
 * indexes past the end are tried, and only then are the children read in turn. The callback
 * m_between may destroy any widget, so interface pointers are looked up again from their ids after
 * each call to it.
 */
#include "AccessibleTreeReader.h"

#include <QApplication>

#include <climits>

using namespace Qt::StringLiterals;

namespace {

// Deeper than any window's tree; a tree that goes on is a fault of its own.
constexpr int accessibleTreeDepthLimit = 64;

// Gives class name, accessible name and object name. An interface without a QObject shows "-" for
// the class and an empty object name.
QString accessibleTreeNodeName(QAccessibleInterface* node)
{
    const QObject* object = node->object();
    return u"%1 \"%2\" (%3)"_s.arg(object ? QString::fromLatin1(object->metaObject()->className()) : u"-"_s,
                                   node->text(QAccessible::Name), object ? object->objectName() : QString());
}

} // namespace

QStringList AccessibleTreeReader::read()
{
    // m_reached is not cleared, so the names add up over several reads.
    m_read.clear();
    m_faults.clear();
    readNode(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(qApp)), 0);
    return m_faults;
}

void AccessibleTreeReader::readNode(QAccessible::Id id, int depth)
{
    // Each id is read once per run, which also ends the walk if the tree loops back on itself.
    if (m_read.contains(id))
        return;
    m_read.insert(id);
    QAccessibleInterface* node = QAccessible::accessibleInterface(id);
    if (!node)
        return;
    if (depth > accessibleTreeDepthLimit) {
        m_faults.append(u"a tree deeper than %1 at "_s.arg(accessibleTreeDepthLimit) +
                        accessibleTreeNodeName(node));
        return;
    }
    if (const QObject* object = node->object()) {
        m_reached.insert(QString::fromLatin1(object->metaObject()->className()));
        if (!object->objectName().isEmpty())
            m_reached.insert(object->objectName());
    }

    // Read once on purpose: the loop keeps to this number even when children disappear, so a
    // missing child below is skipped and not counted as a fault.
    const int counted = node->childCount();
    QList<QAccessible::Id> children;
    for (int index = 0; index < counted; ++index) {
        m_between();
        // What the program did meanwhile may have taken the node away.
        node = QAccessible::accessibleInterface(id);
        if (!node)
            return;
        QAccessibleInterface* child = node->child(index);
        if (!child)
            continue;
        if (!child->isValid()) {
            m_faults.append(u"an invalid child %1 of "_s.arg(index) + accessibleTreeNodeName(node));
            continue;
        }
        if (const int told = node->indexOfChild(child); told != index) {
            m_faults.append(u"child %1 (%2) of %3 says it is child %4"_s.arg(index)
                                .arg(accessibleTreeNodeName(child), accessibleTreeNodeName(node))
                                .arg(told));
        }
        QAccessibleInterface* parent = child->parent();
        // Parents are compared by id, the same key the walk uses to find its nodes again.
        if (!parent || QAccessible::uniqueId(parent) != id) {
            m_faults.append(u"child %1 (%2) of %3 names another parent"_s.arg(index).arg(
                accessibleTreeNodeName(child), accessibleTreeNodeName(node)));
        }
        // The id is kept, not the pointer, because the child is read only after further calls to
        // m_between.
        children.append(QAccessible::uniqueId(child));
    }

    // Past the end, as a tool asks with a count it read before the children went.
    m_between();
    node = QAccessible::accessibleInterface(id);
    if (!node)
        return;
    // This count is fresh and m_between does not run again before the loop ends, so any child
    // found is a real fault. With three children the indexes tried are 3, 4 and INT_MAX.
    const int count = node->childCount();
    for (const int beyond : {count, count + 1, INT_MAX}) {
        if (node->child(beyond)) {
            m_faults.append(
                u"child %1 of %2, which has %3"_s.arg(beyond).arg(accessibleTreeNodeName(node)).arg(count));
        }
    }

    for (const QAccessible::Id child : std::as_const(children))
        readNode(child, depth + 1);
}
