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
        m_users.clear();
    }
    m_threads.waitForDone();
}

void ReaderPool::run(const QString& user, Read read, std::function<HttpResponse(std::exception_ptr)> failure,
                     ReplyCallback reply)
{
    submit(
        user,
        [read = std::move(read), reply](RowReader& reader) -> std::function<void()> {
            return [reply, response = read(reader)]() { reply(response); };
        },
        [failure = std::move(failure), reply](std::exception_ptr thrown) -> std::function<void()> {
            return [reply, response = failure(std::move(thrown))]() { reply(response); };
        });
}

void ReaderPool::submit(const QString& user, Job job, Failed failed)
{
    const QMutexLocker lock(&m_mutex);
    m_users[user].waiting.push_back({std::move(job), std::move(failed)});
    startWaiting();
}

double ReaderPool::decayed(const UserReads& reads, std::chrono::steady_clock::time_point now)
{
    const double since = std::chrono::duration<double>(now - reads.recentAt).count();
    return reads.recentSeconds * std::exp2(-since / readerPoolHalfLifeSeconds);
}

void ReaderPool::startWaiting()
{
    const auto now = std::chrono::steady_clock::now();
    while (!m_stopping && m_running < m_connections) {
        QHash<QString, UserReads>::iterator next = m_users.end();
        double nextSeconds = 0;
        for (auto it = m_users.begin(); it != m_users.end(); ++it) {
            if (it->waiting.empty() || it->running >= m_connectionsPerUser) {
                continue;
            }
            const double seconds = decayed(*it, now);
            if (next == m_users.end() || seconds < nextSeconds) {
                next = it;
                nextSeconds = seconds;
            }
        }
        if (next == m_users.end()) {
            return;
        }
        ++next->running;
        ++m_running;
        m_threads.start([this, user = next.key(), waiting = std::move(next->waiting.front())]() {
            execute(user, waiting);
        });
        next->waiting.pop_front();
    }
}

void ReaderPool::execute(const QString& user, const Waiting& waiting)
{
    const auto started = std::chrono::steady_clock::now();
    std::function<void()> then;
    try {
        std::unique_ptr<Connection> connection = take();
        try {
            const StatementDeadline deadline(connection->db, m_statementTimeout);
            then = waiting.job(connection->reader);
        } catch (...) {
            giveBack(std::move(connection));
            throw;
        }
        giveBack(std::move(connection));
    } catch (...) {
        then = waiting.failed(std::current_exception());
    }
    finished(user, std::chrono::steady_clock::now() - started);
    // The pool outlives this call (its destructor waits for it); a posted
    // result that finds the pool gone is dropped with it.
    QMetaObject::invokeMethod(this, std::move(then), Qt::QueuedConnection);
}

void ReaderPool::finished(const QString& user, std::chrono::steady_clock::duration took)
{
    const QMutexLocker lock(&m_mutex);
    --m_running;
    const auto now = std::chrono::steady_clock::now();
    const auto found = m_users.find(user);
    if (found != m_users.end()) {
        --found->running;
        found->recentSeconds = decayed(*found, now) + std::chrono::duration<double>(took).count();
        found->recentAt = now;
    }
    if (m_users.size() > readerPoolRememberedUsers) {
        m_users.removeIf([&](const QHash<QString, UserReads>::iterator& it) {
            return it->running == 0 && it->waiting.empty() && decayed(*it, now) < readerPoolForgottenSeconds;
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

void ReaderPool::giveBack(std::unique_ptr<Connection> connection)
{
    const QMutexLocker lock(&m_mutex);
    m_idle.push_back(std::move(connection));
}
