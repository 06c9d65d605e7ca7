#pragma once

#include "tasks/views/InspectorContext.h"
#include "ui/Card.h"

#include <QList>

class QLabel;
class QPushButton;
class QVBoxLayout;

// The inspector's check for unusually long time entries: shown only when
// some entries ran more than three times the task's median entry (of more
// than a minute), with a button per entry that trims it to the median.
class LongEntryCard : public Card
{
    Q_OBJECT

public:
    LongEntryCard(InspectorContext context, QWidget* parent = nullptr);

    void setTaskId(const QString& taskId);

    QString explanation() const;
    QList<QPushButton*> trimButtons() const;

private:
    void refresh();

    InspectorContext m_context;
    QString m_taskId;
    QLabel* m_explanation;
    QVBoxLayout* m_rows;
};
