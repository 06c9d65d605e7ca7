#pragma once

#include "records/TaskItem.h"
#include "records/TimeEntry.h"
#include "tasks/views/InspectorContext.h"
#include "ui/Card.h"

#include <QCoro/QCoroTask>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TimeEntryEditor;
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

// The entries of the task, one painted row each, as tall as its rows. A click
// on a row, or Return on the current one, asks to edit its entry; the
// ellipsis, a secondary click or the menu key opens the entry's commands.
class TimeEntryListView : public QListView
{
    Q_OBJECT

public:
    TimeEntryListView(TimeEntryListModel* model, QWidget* parent = nullptr);

signals:
    void editRequested(const TimeEntry& entry);
    void deleteRequested(const TimeEntry& entry);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void fitHeight();
    void openMenu(const QModelIndex& index, const QPoint& at);
};

// The inspector's card of the task's time entries: minutes logged by hand
// with the Log button, the list of entries newest first, and the entry
// editor in a popover beside the card, which closes once the store has
// answered its save or delete (or at once on Cancel or a click outside).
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
    // The open editor, or none.
    TimeEntryEditor* entryEditor() const;

    void editEntry(const TimeEntry& entry);

private:
    QCoro::Task<void> logMinutes(double minutes);
    QCoro::Task<void> saveEntry(TimeEntry entry, QDateTime startedAt, QDateTime endedAt);
    QCoro::Task<void> deleteFromEditor(TimeEntry entry);
    void closeEditor();
    void refresh();

    InspectorContext m_context;
    TaskItem m_task;
    TimeEntryListModel* m_model;
    TimeEntryRowDelegate* m_delegate;
    QLineEdit* m_minutes;
    QPushButton* m_log;
    QLabel* m_empty;
    TimeEntryListView* m_list;
    QPointer<QFrame> m_popover;
    QPointer<TimeEntryEditor> m_editor;
};
