#pragma once

#include "teams/ActivityLists.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <optional>

class AppStore;
class AuthStore;

// The rows of some projects that a team figure shows, read from the backend
// over the whole period the figure covers: every task of the projects and
// every entry on them that ended since a moment. The store's lists hold only
// the tasks the signed-in user sees and 30 days of entries; these are what
// the backend lets every member of the team read, so the figures come out
// the same for each of them. Read again shortly after the store's lists
// change, and every half minute while followed.
class TeamWorkRows : public QObject
{
    Q_OBJECT

public:
    explicit TeamWorkRows(AppStore& store, QObject* parent = nullptr);
    ~TeamWorkRows() override;

    // Follows the projects from `since` on, read with the session `auth`
    // (the store's live-sync session when none is given); an empty list
    // follows nothing.
    void follow(QStringList projectIds, QDateTime since, AuthStore* auth = nullptr);
    const QStringList& projectIds() const { return m_projectIds; }

    // The followed projects' tasks and entries as read, beside the store's
    // projects and teams (the lists of other projects are left out); the
    // store's own lists until the first read of them has come.
    ActivityLists lists() const;
    bool isRead() const { return m_read.has_value(); }

    // Reads now; ends when the read has come (or failed).
    QCoro::Task<void> readNow();

signals:
    // A read has come.
    void changed();

private:
    struct Rows
    {
        QHash<QString, QList<TaskItem>> tasksByProject;
        QHash<QString, QList<TimeEntry>> entriesByTask;
    };

    void readSoon();

    AppStore& m_store;
    QPointer<AuthStore> m_auth;
    QStringList m_projectIds;
    QDateTime m_since;
    quint64 m_generation = 0;
    std::optional<Rows> m_read;
    QTimer m_soon;
    QTimer m_every;
};
