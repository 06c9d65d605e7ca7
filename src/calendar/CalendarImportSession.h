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
    // Starts reading the day's events; when they arrive, ticks the finished
    // ones not yet logged and proposes a destination for each event without one.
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
    void autoselect();
    QSet<QString> finishedNotLogged() const;

    AppStore& m_store;
    AuthStore& m_auth;
    // The account the screen's choices belong to.
    std::optional<QString> m_userId;
    CalendarImporter* m_importer;
    QDate m_day;
    QSet<QString> m_selectedIds;
    QHash<QString, CalendarDestination> m_destinations;
    QSet<QString> m_loggedIds;
    int m_imported = 0;
    bool m_importing = false;
};
