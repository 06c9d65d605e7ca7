#include "ReaderPool.h"

#include "LikeFunction.h"
#include "StatementCache.h"
#include "core/Database.h"

#include <QMutexLocker>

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
                       std::chrono::milliseconds statementTimeout)
    : m_dataFile(std::move(dataFile))
    , m_catalog(catalog)
    , m_limits(limits)
    , m_statementTimeout(statementTimeout)
{
    m_threads.setMaxThreadCount(connections);
}

ReaderPool::~ReaderPool()
{
    m_threads.waitForDone();
}

void ReaderPool::run(Read read, std::function<HttpResponse(std::exception_ptr)> failure, ReplyCallback reply)
{
    m_threads.start(
        [this, read = std::move(read), failure = std::move(failure), reply = std::move(reply)]() mutable {
            HttpResponse response;
            try {
                std::unique_ptr<Connection> connection = take();
                try {
                    const StatementDeadline deadline(connection->db, m_statementTimeout);
                    response = read(connection->reader);
                } catch (...) {
                    giveBack(std::move(connection));
                    throw;
                }
                giveBack(std::move(connection));
            } catch (...) {
                response = failure(std::current_exception());
            }
            // The pool outlives this call (its destructor waits for it); a
            // posted answer that finds the pool gone is dropped with it.
            QMetaObject::invokeMethod(
                this,
                [reply = std::move(reply), response = std::move(response)]() mutable {
                    reply(std::move(response));
                },
                Qt::QueuedConnection);
        });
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
