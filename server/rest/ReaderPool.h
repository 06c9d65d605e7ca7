#pragma once

#include "RowReader.h"
#include "core/HttpServer.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Runs reads of the row interface on a few connections of their own, one
// thread each, beside the connection that writes. The database keeps a
// write-ahead log, so a read sees every write committed before it began and
// never waits for one. Results are handed on on the thread that owns the
// pool, in whatever order the reads end.
//
// The connections are shared out among the users who wait for them: one user
// holds at most `connectionsPerUser` of them at once, and a free connection
// goes to the waiting user whose reads took the least time of late. So a
// user's costly reads wait behind their own, not behind everyone's.
class ReaderPool : public QObject
{
public:
    using Read = std::function<HttpResponse(RowReader& reader)>;
    // Work on a reader connection; what it returns runs on the pool's thread.
    using Job = std::function<std::function<void()>(RowReader& reader)>;
    // What runs on the pool's thread instead when a job throws, given what it threw.
    using Failed = std::function<std::function<void()>(std::exception_ptr thrown)>;

    // Opens up to `connections` connections to `dataFile`, as reads need them.
    // A read's statements that run longer than `statementTimeout` are stopped.
    ReaderPool(QString dataFile, const Catalog& catalog, ReadLimits limits, int connections,
               int connectionsPerUser, std::chrono::milliseconds statementTimeout);
    // Waits for the reads under way; their results are not handed on, and
    // reads still waiting never run.
    ~ReaderPool() override;

    // Runs `read` for the user and answers with what it returns. A read that
    // throws is answered by `failure` with what it threw.
    void run(const QString& user, Read read, std::function<HttpResponse(std::exception_ptr)> failure,
             ReplyCallback reply);
    // Runs `job` for the user on a free connection, in the user's turn.
    void submit(const QString& user, Job job, Failed failed);

private:
    struct Connection;
    struct Waiting
    {
        Job job;
        Failed failed;
    };
    // What the pool knows of one user's reads.
    struct UserReads
    {
        std::deque<Waiting> waiting;
        int running = 0;
        double recentSeconds = 0; // time on a connection, halved every `halfLife`
        std::chrono::steady_clock::time_point recentAt{};
    };

    // Starts waiting reads while connections are free; m_mutex is held.
    void startWaiting();
    void execute(const QString& user, const Waiting& waiting);
    void finished(const QString& user, std::chrono::steady_clock::duration took);
    static double decayed(const UserReads& reads, std::chrono::steady_clock::time_point now);
    std::unique_ptr<Connection> take();
    void giveBack(std::unique_ptr<Connection> connection);

    QString m_dataFile;
    const Catalog& m_catalog;
    ReadLimits m_limits;
    int m_connections;
    int m_connectionsPerUser;
    std::chrono::milliseconds m_statementTimeout;
    QMutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_idle;
    QHash<QString, UserReads> m_users;
    int m_running = 0;
    bool m_stopping = false;
    QThreadPool m_threads;
};
