#pragma once

#include "records/TaskItem.h"
#include "records/Team.h"

#include <QList>
#include <QString>

#include <optional>

// The changes the inspector makes to a task's steps and assignees. Each is
// applied to the list the backend holds when the write starts, so an edit
// made elsewhere in the meantime stays.
namespace SubtaskEdits {

// A new step: a random id in upper-case UUID form, the title, not done.
Subtask newStep(const QString& title);
// The title to add for what was typed (trimmed), none when nothing is left.
std::optional<QString> addableTitle(const QString& typed);
// The title a finished rename stores: the edited text unless it is empty.
QString renamedTitle(const QString& draft, const QString& current);
// "Subtasks (2 of 5)".
QString heading(const QList<Subtask>& steps);

// The step with `done` as the user set it (not flipped again when another
// device set it meanwhile).
QList<Subtask> markedDone(QList<Subtask> steps, const QString& id, bool done);
QList<Subtask> renamed(QList<Subtask> steps, const QString& id, const QString& title);
QList<Subtask> removed(QList<Subtask> steps, const QString& id);
QList<Subtask> appended(QList<Subtask> steps, const Subtask& step);

} // namespace SubtaskEdits

namespace AssigneeEdits {

// With the person at the end, unless that user is assigned already.
QList<TaskAssignee> added(QList<TaskAssignee> assignees, const TaskAssignee& person);
// Without every entry of that user.
QList<TaskAssignee> removed(QList<TaskAssignee> assignees, const QString& userId);

// The team members not yet assigned (by user id), in the members' order;
// an invitee whose user the backend does not show is not one of them.
QList<TeamMember> available(const QList<TeamMember>& members, const QList<TaskAssignee>& assignees);

// What the card's header offers on its right.
enum class HeaderSide { needsTeam, addMenu, inviteMembers, nothing };
HeaderSide headerSide(bool hasTeam, bool anyAvailable, bool anyAssignee);

} // namespace AssigneeEdits
