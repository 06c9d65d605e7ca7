#pragma once

#include "calendar/CalendarEventDraft.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <optional>

class CalendarImportSession;

// What one row of the sheet's event list shows: the event and the state the
// session keeps for it.
struct CalendarEventRow
{
    CalendarEventDraft event;
    QString timeRange;
    QString duration;
    // Empty when the event has no attendees, or no status to show.
    QString attendees;
    QString status;
    QString destination;
    std::optional<CalendarDestination::Kind> destinationKind;
    bool selected = false;
    bool logged = false;
    bool over = false;

    bool tickable() const { return !logged && over; }
};

// The day's events as the session holds them, one row each; refresh() reads
// the session again.
class CalendarEventModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit CalendarEventModel(CalendarImportSession& session, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // The title, and for assistive technology the row's texts in one line.
    QVariant data(const QModelIndex& index, int role) const override;

    const CalendarEventRow& row(int index) const { return m_rows[index]; }
    // The row of the event, or -1.
    int rowOf(const QString& eventId) const;
    void refresh();

private:
    CalendarImportSession& m_session;
    QList<CalendarEventRow> m_rows;
};

// Paints an event row: the tick, the calendar's colour, the title, the
// time, length, attendees and status chips, the place, and the destination
// pill; dimmed unless ticked or logged.
class CalendarEventDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static int heightOf(const CalendarEventRow& row);
    // Where a row's tick and destination pill lie.
    static QRect tickRect(const QRect& row);
    static QRect destinationRect(const QRect& row);
};

// The list of the day's events, as tall as its rows (the sheet scrolls). A
// click on a row's tick or Space ticks it; a click on its destination pill,
// Return or the menu key asks for the destination menu.
class CalendarEventListView : public QListView
{
    Q_OBJECT

public:
    CalendarEventListView(CalendarEventModel* model, QWidget* parent = nullptr);

    CalendarEventModel* eventModel() const { return m_model; }

signals:
    void toggleRequested(const QString& eventId);
    // `at` is where the menu opens, on the screen.
    void destinationRequested(const QString& eventId, const QPoint& at);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void fitHeight();
    void askDestination(const QModelIndex& index);

    CalendarEventModel* m_model;
};
