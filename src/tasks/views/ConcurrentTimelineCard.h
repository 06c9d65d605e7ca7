#pragma once

#include "records/TimeEntry.h"
#include "tasks/views/InspectorContext.h"
#include "ui/Card.h"

#include <QColor>

class QVBoxLayout;

// One person's work on the task: an avatar in the person's colour, the
// e-mail, a bar of the last seven days with a band per time entry, and the
// person's total time.
class UserTimelineRow : public QWidget
{
    Q_OBJECT

public:
    UserTimelineRow(const QString& email, const QList<TimeEntry>& entries, QWidget* parent = nullptr);

    // The person's colour: the e-mail's scalar values summed, modulo 5, in a fixed palette.
    static QColor colorFor(const QString& email);

    QString email() const { return m_email; }
    QString totalText() const;

private:
    QString m_email;
    QList<TimeEntry> m_entries;
};

// The inspector's card of who worked on the task, shown only when the
// task's entries come from two people or more (entries without an e-mail
// count as one person, "?").
class ConcurrentTimelineCard : public Card
{
    Q_OBJECT

public:
    ConcurrentTimelineCard(InspectorContext context, QWidget* parent = nullptr);

    void setTaskId(const QString& taskId);
    QList<UserTimelineRow*> rows() const;

private:
    void refresh();

    InspectorContext m_context;
    QString m_taskId;
    QVBoxLayout* m_rows;
};
