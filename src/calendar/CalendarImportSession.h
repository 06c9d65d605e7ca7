#pragma once

#include "calendar/CalendarEventDraft.h"
#include "calendar/CalendarImporter.h"
#include "records/Project.h"
#include "records/TaskItem.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QSet>

#include <optional>

class AppStore;
class AuthStore;

// The state of one calendar import screen: the day shown, the ticked events,
// each event's destination, the events logged, and the import run that
// creates the missing tasks and logs each ticked, finished event as a time
// entry through the store. Events logged before (also in earlier screens)
// stay marked and are never logged again.
class CalendarImportSession : public QObject
{
    Q_OBJECT

public:
    // Takes ownership of `importer`.
    CalendarImportSession(AppStore& store, AuthStore& auth, CalendarImporter* importer,
                          QObject* parent = nullptr);

    CalendarImporter& importer() { return *m_importer; }
    const CalendarImporter& importer() const { return *m_importer; }

    QDate day() const { return m_day; }
    QDate today() const;
    bool showsToday() const { return m_day == today(); }
    // Moves the day by whole days and reloads.
    void shift(int days);
    void goToToday();
    // Starts reading the day's events; as they arrive, file by file, ticks the
    // finished ones not yet logged and proposes a destination for each event without one.
    void reload();

    const QSet<QString>& selectedIds() const { return m_selectedIds; }
    const QSet<QString>& loggedIds() const { return m_loggedIds; }
    int imported() const { return m_imported; }
    bool importing() const { return m_importing; }
    // Ends no later than now.
    bool isOver(const CalendarEventDraft& event) const;
    void toggle(const QString& eventId);
    void selectAll();
    void selectNone();
    qint64 totalSelectedSeconds() const;

    std::optional<CalendarDestination> destination(const QString& eventId) const;
    void setDestination(const QString& eventId, const CalendarDestination& destination);
    QString destinationLabel(const std::optional<CalendarDestination>& destination) const;

    // Projects that are not archived, in the store's order.
    QList<Project> activeProjects() const;
    // Every task of every project.
    QList<TaskItem> allTasks() const;

    QCoro::Task<void> runImport();

signals:
    void changed();

private:
    // Starts the day afresh when another account signs in.
    void followAccount();
    // Another day's read begins: nothing of it is ticked or seen yet.
    void startDay();
    // Ticks and proposes for the events not seen before in the day's read.
    void autoselect();
    QSet<QString> finishedNotLogged() const;

    AppStore& m_store;
    AuthStore& m_auth;
    // The account the screen's choices belong to.
    std::optional<QString> m_userId;
    CalendarImporter* m_importer;
    QDate m_day;
    QSet<QString> m_selectedIds;
    // The events of the day's read ticked or proposed for so far.
    QSet<QString> m_seenIds;
    QHash<QString, CalendarDestination> m_destinations;
    QSet<QString> m_loggedIds;
    int m_imported = 0;
    bool m_importing = false;
};
