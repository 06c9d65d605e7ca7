#pragma once

#include "RowReader.h"
#include "core/HttpServer.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// Work for a connection of the reader pool.
class ReaderTask
{
public:
    virtual ~ReaderTask() = default;
    // On a reader's thread, its statements held to the deadline.
    virtual void run(RowReader& reader) = 0;
    // On a reader's thread, when run() threw or no connection could be opened.
    virtual void fail(std::exception_ptr thrown) = 0;
    // On the pool's thread, after run() or fail().
    virtual void deliver() = 0;
};

// Runs reads of the row interface on a few connections of their own, one
// thread each, beside the connection that writes. The database keeps a
// write-ahead log, so a read sees every write committed before it began and
// never waits for one. Results are delivered on the thread that owns the
// pool, in whatever order the reads end.
//
// The connections are shared out among the users who wait for them: one user
// holds at most `connectionsPerUser` of them at once while others wait (and,
// when no one else waits, all but one), and a free connection goes to the
// waiting user whose reads took the least time of late. So a user's costly
// reads wait behind their own, not behind everyone's.
class ReaderPool : public QObject
{
public:
    // Opens up to `connections` connections to `dataFile`, as reads need them.
    // A read's statements that run longer than `statementTimeout` are stopped.
    ReaderPool(QString dataFile, const Catalog& catalog, ReadLimits limits, int connections,
               int connectionsPerUser, std::chrono::milliseconds statementTimeout);
    // Waits for the reads under way; their results are not handed on, and
    // reads still waiting never run.
    ~ReaderPool() override;

    // Runs the task for the user on a free connection, in the user's turn.
    void submit(const QString& user, std::shared_ptr<ReaderTask> task);

private:
    struct Connection;
    // What the pool knows of one user's reads.
    struct UserReads
    {
        std::deque<std::shared_ptr<ReaderTask>> waiting;
        int running = 0;
        double recentSeconds = 0; // time on a connection, halved every `halfLife`
        std::chrono::steady_clock::time_point recentAt{};
    };

    // The next task to start, when a connection is free for it, and whose it
    // is; m_mutex is held.
    std::shared_ptr<ReaderTask> takeWaiting(UserReads*& runner);
    // Runs the task, then the next ones waiting, on one thread and connection.
    void work(UserReads& firstUser, std::shared_ptr<ReaderTask> firstTask);
    // Forgets users with nothing running or waiting whose time counts no more; m_mutex is held.
    void forgetIdleUsers(std::chrono::steady_clock::time_point now);
    static double decayed(const UserReads& reads, std::chrono::steady_clock::time_point now);
    // An idle connection, or a new one.
    std::unique_ptr<Connection> open();

    QString m_dataFile;
    const Catalog& m_catalog;
    ReadLimits m_limits;
    int m_connections;
    int m_connectionsPerUser;
    std::chrono::milliseconds m_statementTimeout;
    QMutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_idle;
    // Node-based, so that a running read holds on to its user's entry.
    std::unordered_map<QString, UserReads> m_users;
    // The users with reads waiting, each once.
    std::vector<UserReads*> m_queued;
    int m_running = 0;
    bool m_stopping = false;
    QThreadPool m_threads;
};
