#pragma once

#include "records/TaskItem.h"
#include "records/TimeEntry.h"
#include "tasks/views/InspectorContext.h"
#include "ui/Card.h"

#include <QCoro/QCoroTask>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>

class QLabel;
class QLineEdit;
class QPushButton;
class TimeEntryListModel;

// Paints one time entry: a clock, the day and the times, the duration and
// its money at the task's rate, and the menu's ellipsis.
class TimeEntryRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TimeEntryRowDelegate(QObject* parent = nullptr);

    void setPricing(double hourlyRate, const QString& currency);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int rowHeight = 50;
    // Where the ellipsis of a row lies.
    static QRect menuRect(const QRect& rowRect);

private:
    double m_rate = 0;
    QString m_currency;
};

// The entries of the task, one painted row each, as tall as its rows. The
// ellipsis, a secondary click or the menu key opens the entry's commands.
class TimeEntryListView : public QListView
{
    Q_OBJECT

public:
    TimeEntryListView(TimeEntryListModel* model, QWidget* parent = nullptr);

signals:
    void deleteRequested(const TimeEntry& entry);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void fitHeight();
    void openMenu(const QModelIndex& index, const QPoint& at);
};

// The inspector's card of the task's time entries: minutes logged by hand
// with the Log button, and the list of entries newest first.
class TimeEntriesCard : public Card
{
    Q_OBJECT

public:
    TimeEntriesCard(InspectorContext context, QWidget* parent = nullptr);

    void showTask(const TaskItem& task);

    QLineEdit* minutesField() const { return m_minutes; }
    QPushButton* logButton() const { return m_log; }
    TimeEntryListView* list() const { return m_list; }
    QLabel* emptyNote() const { return m_empty; }

private:
    QCoro::Task<void> logMinutes(double minutes);
    void refresh();

    InspectorContext m_context;
    TaskItem m_task;
    TimeEntryListModel* m_model;
    TimeEntryRowDelegate* m_delegate;
    QLineEdit* m_minutes;
    QPushButton* m_log;
    QLabel* m_empty;
    TimeEntryListView* m_list;
};
