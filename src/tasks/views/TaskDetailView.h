#pragma once

#include "records/TaskItem.h"

#include <QScrollArea>

#include <optional>

class AIRecapCard;
class AppStore;
class AssigneesCard;
class AuthStore;
class ConcurrentTimelineCard;
class DangerZone;
class LongEntryCard;
class SubtasksCard;
class TaskFieldsCard;
class TaskHeader;
class TaskPriceCard;
class TaskSummary;
class TimeEntriesCard;
class TimerStore;

// The task inspector: one task in a scrolling column of its header, figures,
// fields and cards (price, steps, assignees, who worked on it, long entries,
// time entries, the weekly recap) and the delete action. The column hands it the store's
// current row whenever that changes; opening another task fills the fields
// anew and loads its time entries, a change of the same task's row only
// redraws.
class TaskDetailView : public QScrollArea
{
    Q_OBJECT

public:
    TaskDetailView(AppStore& store, AuthStore& auth, TimerStore& timer, QWidget* parent = nullptr);
    ~TaskDetailView() override;

    void setTask(const TaskItem& task);
    const std::optional<TaskItem>& task() const { return m_task; }

    TaskHeader* header() const { return m_header; }
    TaskSummary* summary() const { return m_summary; }
    TaskFieldsCard* fieldsCard() const { return m_fields; }
    TaskPriceCard* priceCard() const { return m_price; }
    SubtasksCard* subtasksCard() const { return m_subtasks; }
    AssigneesCard* assigneesCard() const { return m_assignees; }
    ConcurrentTimelineCard* timelineCard() const { return m_timeline; }
    LongEntryCard* longEntryCard() const { return m_longEntries; }
    TimeEntriesCard* timeEntriesCard() const { return m_entries; }
    AIRecapCard* recapCard() const { return m_recap; }
    DangerZone* dangerZone() const { return m_danger; }

private:
    AppStore& m_store;
    AuthStore& m_auth;
    std::optional<TaskItem> m_task;
    TaskHeader* m_header;
    TaskSummary* m_summary;
    TaskFieldsCard* m_fields;
    TaskPriceCard* m_price;
    SubtasksCard* m_subtasks;
    AssigneesCard* m_assignees;
    ConcurrentTimelineCard* m_timeline;
    LongEntryCard* m_longEntries;
    TimeEntriesCard* m_entries;
    AIRecapCard* m_recap;
    DangerZone* m_danger;
};
