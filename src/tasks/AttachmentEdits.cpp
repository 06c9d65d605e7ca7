/*
 * Computes changed step and assignee lists without storing anything: each editing function gets
 * its own copy of the list, changes that and returns it, so the caller's list stays as it was and
 * the result must be used. Changes and removals go by id, and an id that is not in the list gives
 * the list back unchanged. The other functions settle titles, the heading, who can still be
 * assigned and what a header offers.
 */
#include "tasks/AttachmentEdits.h"

#include <QUuid>

#include <algorithm>

namespace SubtaskEdits {

Subtask newStep(const QString& title)
{
    return Subtask{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), title, false};
}

std::optional<QString> addableTitle(const QString& typed)
{
    // "  Buy milk " gives "Buy milk", and three spaces give none.
    const QString title = typed.trimmed();
    if (title.isEmpty())
        return std::nullopt;
    return title;
}

QString renamedTitle(const QString& draft, const QString& current)
{
    return draft.isEmpty() ? current : draft;
}

QString heading(const QList<Subtask>& steps)
{
    const auto done =
        std::count_if(steps.cbegin(), steps.cend(), [](const Subtask& step) { return step.done; });
    return QStringLiteral("Subtasks (%1 of %2)").arg(done).arg(steps.size());
}

QList<Subtask> markedDone(QList<Subtask> steps, const QString& id, bool done)
{
    const auto step = std::find_if(steps.begin(), steps.end(), [&](const Subtask& s) { return s.id == id; });
    if (step != steps.end())
        step->done = done;
    return steps;
}

QList<Subtask> renamed(QList<Subtask> steps, const QString& id, const QString& title)
{
    const auto step = std::find_if(steps.begin(), steps.end(), [&](const Subtask& s) { return s.id == id; });
    if (step != steps.end())
        step->title = title;
    return steps;
}

QList<Subtask> removed(QList<Subtask> steps, const QString& id)
{
    steps.removeIf([&](const Subtask& step) { return step.id == id; });
    return steps;
}

QList<Subtask> appended(QList<Subtask> steps, const Subtask& step)
{
    steps.append(step);
    return steps;
}

} // namespace SubtaskEdits

namespace AssigneeEdits {

QList<TaskAssignee> added(QList<TaskAssignee> assignees, const TaskAssignee& person)
{
    // Only the user id is compared, so someone already assigned keeps the entry held, even when
    // `person` carries other details.
    const bool assigned = std::any_of(assignees.cbegin(), assignees.cend(), [&](const TaskAssignee& held) {
        return held.user_id == person.user_id;
    });
    if (!assigned)
        assignees.append(person);
    return assignees;
}

QList<TaskAssignee> removed(QList<TaskAssignee> assignees, const QString& userId)
{
    assignees.removeIf([&](const TaskAssignee& person) { return person.user_id == userId; });
    return assignees;
}

QList<TeamMember> available(const QList<TeamMember>& members, const QList<TaskAssignee>& assignees)
{
    QList<TeamMember> open;
    for (const TeamMember& member : members) {
        // An unset id equals no assignee's, so without this skip the invitee would be offered.
        if (!member.user_id)
            continue;
        const bool assigned =
            std::any_of(assignees.cbegin(), assignees.cend(),
                        [&](const TaskAssignee& person) { return person.user_id == member.user_id; });
        if (!assigned)
            open.append(member);
    }
    return open;
}

HeaderSide headerSide(bool hasTeam, bool anyAvailable, bool anyAssignee)
{
    // The order matters: without a team the other two flags are not looked at. With a team, the
    // invitation comes only when nobody is left to add and nobody is assigned; if someone is
    // assigned, the side stays empty.
    if (!hasTeam)
        return HeaderSide::needsTeam;
    if (anyAvailable)
        return HeaderSide::addMenu;
    if (!anyAssignee)
        return HeaderSide::inviteMembers;
    return HeaderSide::nothing;
}

} // namespace AssigneeEdits
