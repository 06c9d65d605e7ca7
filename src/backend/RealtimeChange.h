#pragma once

#include "records/Project.h"
#include "records/TaskItem.h"
#include "records/TimeEntry.h"
#include "records/Trip.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

// One row change of the realtime feed: a task or time entry inserted,
// updated or deleted, a project or trip upserted or deleted. A deletion
// carries only the row's id.
class RealtimeChange
{
public:
    enum class Kind {
        taskInserted,
        taskUpdated,
        taskDeleted,
        entryInserted,
        entryUpdated,
        entryDeleted,
        projectUpserted,
        projectDeleted,
        tripUpserted,
        tripDeleted,
    };

    static RealtimeChange taskInserted(TaskItem task) { return {Kind::taskInserted, std::move(task)}; }
    static RealtimeChange taskUpdated(TaskItem task) { return {Kind::taskUpdated, std::move(task)}; }
    static RealtimeChange taskDeleted(QString id) { return {Kind::taskDeleted, std::move(id)}; }
    static RealtimeChange entryInserted(TimeEntry entry) { return {Kind::entryInserted, std::move(entry)}; }
    static RealtimeChange entryUpdated(TimeEntry entry) { return {Kind::entryUpdated, std::move(entry)}; }
    static RealtimeChange entryDeleted(QString id) { return {Kind::entryDeleted, std::move(id)}; }
    static RealtimeChange projectUpserted(Project project)
    {
        return {Kind::projectUpserted, std::move(project)};
    }
    static RealtimeChange projectDeleted(QString id) { return {Kind::projectDeleted, std::move(id)}; }
    static RealtimeChange tripUpserted(Trip trip) { return {Kind::tripUpserted, std::move(trip)}; }
    static RealtimeChange tripDeleted(QString id) { return {Kind::tripDeleted, std::move(id)}; }

    // The change that the payload of one "postgres_changes" message
    // describes, or none when it names another table or change type, lacks
    // a member or holds a row that does not decode.
    static std::optional<RealtimeChange> fromPayload(const QJsonObject& payload);

    Kind kind() const { return m_kind; }
    // The row of an insert, update or upsert of that table; null otherwise.
    const TaskItem* task() const { return std::get_if<TaskItem>(&m_payload); }
    const TimeEntry* entry() const { return std::get_if<TimeEntry>(&m_payload); }
    const Project* project() const { return std::get_if<Project>(&m_payload); }
    const Trip* trip() const { return std::get_if<Trip>(&m_payload); }
    // The id of a deleted row; null for other changes.
    const QString* deletedId() const { return std::get_if<QString>(&m_payload); }

    bool operator==(const RealtimeChange&) const = default;

private:
    using Payload = std::variant<QString, TaskItem, TimeEntry, Project, Trip>;

    RealtimeChange(Kind kind, Payload payload) : m_kind(kind), m_payload(std::move(payload)) {}

    Kind m_kind;
    Payload m_payload;
};
