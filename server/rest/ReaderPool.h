#pragma once

#include "RowReader.h"
#include "core/HttpServer.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// Runs reads of the row interface on a few connections of their own, one
// thread each, beside the connection that writes. The database keeps a
// write-ahead log, so a read sees every write committed before it began and
// never waits for one. Answers are given on the thread that owns the pool,
// in whatever order the reads end.
class ReaderPool : public QObject
{
public:
    using Read = std::function<HttpResponse(RowReader& reader)>;

    // Opens up to `connections` connections to `dataFile`, as reads need them.
    // A read's statements that run longer than `statementTimeout` are stopped.
    ReaderPool(QString dataFile, const Catalog& catalog, ReadLimits limits, int connections,
               std::chrono::milliseconds statementTimeout);
    // Waits for the reads under way; their answers are not given.
    ~ReaderPool() override;

    // Runs `read` on a free connection and answers with what it returns. A
    // read that throws is answered by `failure` with what it threw.
    void run(Read read, std::function<HttpResponse(std::exception_ptr)> failure, ReplyCallback reply);

private:
    struct Connection;

    std::unique_ptr<Connection> take();
    void giveBack(std::unique_ptr<Connection> connection);

    QString m_dataFile;
    const Catalog& m_catalog;
    ReadLimits m_limits;
    std::chrono::milliseconds m_statementTimeout;
    QMutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_idle;
    QThreadPool m_threads;
};
