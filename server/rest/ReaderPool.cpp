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
    const QMutexLocker lock(&m_mutex);
    UserReads& reads = m_users[user];
    if (reads.waiting.empty()) {
        m_queued.push_back(&reads);
    }
    reads.waiting.push_back(std::move(task));
    startWaiting();
}

double ReaderPool::decayed(const UserReads& reads, std::chrono::steady_clock::time_point now)
{
    if (reads.recentSeconds == 0) {
        return 0;
    }
    const double since = std::chrono::duration<double>(now - reads.recentAt).count();
    return reads.recentSeconds * std::exp2(-since / readerPoolHalfLifeSeconds);
}

void ReaderPool::startWaiting()
{
    if (m_queued.empty()) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    while (!m_stopping && m_running < m_connections) {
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
            return;
        }
        UserReads& user = **next;
        ++user.running;
        ++m_running;
        std::shared_ptr<ReaderTask> task = std::move(user.waiting.front());
        user.waiting.pop_front();
        if (user.waiting.empty()) {
            m_queued.erase(next);
        }
        m_threads.start([this, &user, task = std::move(task)]() { execute(user, task); });
    }
}

void ReaderPool::execute(UserReads& user, std::shared_ptr<ReaderTask> task)
{
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<Connection> connection;
    try {
        connection = take();
        const StatementDeadline deadline(connection->db, m_statementTimeout);
        task->run(connection->reader);
    } catch (...) {
        task->fail(std::current_exception());
    }
    finished(user, std::chrono::steady_clock::now() - started, std::move(connection));
    // The pool outlives this call (its destructor waits for it); a posted
    // delivery that finds the pool gone is dropped with it.
    QMetaObject::invokeMethod(
        this, [task = std::move(task)]() { task->deliver(); }, Qt::QueuedConnection);
}

void ReaderPool::finished(UserReads& user, std::chrono::steady_clock::duration took,
                          std::unique_ptr<Connection> connection)
{
    const QMutexLocker lock(&m_mutex);
    if (connection) {
        m_idle.push_back(std::move(connection));
    }
    --m_running;
    --user.running;
    const auto now = std::chrono::steady_clock::now();
    user.recentSeconds = decayed(user, now) + std::chrono::duration<double>(took).count();
    user.recentAt = now;
    if (qsizetype(m_users.size()) > readerPoolRememberedUsers) {
        std::erase_if(m_users, [&](const auto& entry) {
            const UserReads& reads = entry.second;
            return reads.running == 0 && reads.waiting.empty() &&
                   decayed(reads, now) < readerPoolForgottenSeconds;
        });
    }
    startWaiting();
}

std::unique_ptr<ReaderPool::Connection> ReaderPool::take()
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
