#include "ReaderPool.h"

#include "LikeFunction.h"
#include "StatementCache.h"
#include "core/Database.h"

#include <QMutexLocker>

#include <cmath>

namespace {

// How long a user's time on the connections counts in full: it is halved
// after each such span.
constexpr double readerPoolHalfLifeSeconds = 10;
// Users whose reads are all done and count for less than this are forgotten.
constexpr double readerPoolForgottenSeconds = 0.001;
// How many users the pool remembers before it forgets those it may.
constexpr qsizetype readerPoolRememberedUsers = 256;

} // namespace

struct ReaderPool::Connection
{
    Connection(const QString& dataFile, const Catalog& catalog, ReadLimits limits)
        : db(dataFile), statements(db), reader(catalog, statements, limits)
    {
        // The mapped file serves most pages; a smaller cache than the writer's is enough.
        db.execute(QStringLiteral("PRAGMA query_only=ON; PRAGMA cache_size=-16384;"));
        LikeFunction::install(db);
    }

    Database db;
    StatementCache statements;
    RowReader reader;
};

ReaderPool::ReaderPool(QString dataFile, const Catalog& catalog, ReadLimits limits, int connections,
                       int connectionsPerUser, std::chrono::milliseconds statementTimeout)
    : m_dataFile(std::move(dataFile))
    , m_catalog(catalog)
    , m_limits(limits)
    , m_connections(connections)
    , m_connectionsPerUser(std::max(1, connectionsPerUser))
    , m_statementTimeout(statementTimeout)
{
    m_threads.setMaxThreadCount(connections);
}

ReaderPool::~ReaderPool()
{
    {
        const QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_queued.clear();
        for (auto& [name, user] : m_users) {
            user.waiting.clear();
        }
    }
    m_threads.waitForDone();
}

void ReaderPool::submit(const QString& user, std::shared_ptr<ReaderTask> task)
{
    UserReads* runner = nullptr;
    std::shared_ptr<ReaderTask> next;
    {
        const QMutexLocker lock(&m_mutex);
        UserReads& reads = m_users[user];
        if (reads.waiting.empty()) {
            m_queued.push_back(&reads);
        }
        reads.waiting.push_back(std::move(task));
        next = takeWaiting(runner);
    }
    if (next) {
        m_threads.start([this, runner, next = std::move(next)]() mutable { work(*runner, std::move(next)); });
    }
}

double ReaderPool::decayed(const UserReads& reads, std::chrono::steady_clock::time_point now)
{
    if (reads.recentSeconds == 0) {
        return 0;
    }
    const double since = std::chrono::duration<double>(now - reads.recentAt).count();
    return reads.recentSeconds * std::exp2(-since / readerPoolHalfLifeSeconds);
}

std::shared_ptr<ReaderTask> ReaderPool::takeWaiting(UserReads*& runner)
{
    if (m_stopping || m_queued.empty() || m_running >= m_connections) {
        return nullptr;
    }
    const auto now = std::chrono::steady_clock::now();
    auto next = m_queued.end();
    double nextSeconds = 0;
    // Alone, a user may hold more than its share, but for one connection
    // that stays free for whoever comes next.
    const bool alone = m_queued.size() == 1;
    for (auto it = m_queued.begin(); it != m_queued.end(); ++it) {
        const bool withinShare = (*it)->running < m_connectionsPerUser;
        if (!withinShare && !(alone && m_running < m_connections - 1)) {
            continue;
        }
        const double seconds = decayed(**it, now);
        if (next == m_queued.end() || seconds < nextSeconds) {
            next = it;
            nextSeconds = seconds;
        }
    }
    if (next == m_queued.end()) {
        return nullptr;
    }
    runner = *next;
    ++runner->running;
    ++m_running;
    std::shared_ptr<ReaderTask> task = std::move(runner->waiting.front());
    runner->waiting.pop_front();
    if (runner->waiting.empty()) {
        m_queued.erase(next);
    }
    return task;
}

void ReaderPool::work(UserReads& firstUser, std::shared_ptr<ReaderTask> firstTask)
{
    // The thread goes on with the next task waiting, on the same connection,
    // for as long as there is one: handing each to a thread of its own took
    // a wake-up and two locks more a read.
    UserReads* user = &firstUser;
    std::shared_ptr<ReaderTask> task = std::move(firstTask);
    std::unique_ptr<Connection> connection;
    while (task) {
        const auto started = std::chrono::steady_clock::now();
        try {
            if (!connection) {
                connection = open();
            }
            const StatementDeadline deadline(connection->db, m_statementTimeout);
            task->run(connection->reader);
        } catch (...) {
            task->fail(std::current_exception());
        }
        const auto ended = std::chrono::steady_clock::now();
        // The pool outlives this call (its destructor waits for it); a posted
        // delivery that finds the pool gone is dropped with it.
        QMetaObject::invokeMethod(
            this, [task = std::move(task)]() { task->deliver(); }, Qt::QueuedConnection);
        const QMutexLocker lock(&m_mutex);
        --m_running;
        --user->running;
        user->recentSeconds = decayed(*user, ended) + std::chrono::duration<double>(ended - started).count();
        user->recentAt = ended;
        forgetIdleUsers(ended);
        task = takeWaiting(user);
        if (!task && connection) {
            m_idle.push_back(std::move(connection));
        }
    }
}

void ReaderPool::forgetIdleUsers(std::chrono::steady_clock::time_point now)
{
    if (qsizetype(m_users.size()) <= readerPoolRememberedUsers) {
        return;
    }
    std::erase_if(m_users, [&](const auto& entry) {
        const UserReads& reads = entry.second;
        return reads.running == 0 && reads.waiting.empty() &&
               decayed(reads, now) < readerPoolForgottenSeconds;
    });
}

std::unique_ptr<ReaderPool::Connection> ReaderPool::open()
{
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_idle.empty()) {
            std::unique_ptr<Connection> connection = std::move(m_idle.back());
            m_idle.pop_back();
            return connection;
        }
    }
    // Each thread holds at most one connection, so no more than the threads are opened.
    return std::make_unique<Connection>(m_dataFile, m_catalog, m_limits);
}
