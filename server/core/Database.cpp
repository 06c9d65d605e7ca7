#include "Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <ctime>
#include <sqlite3.h>

namespace {

// Nothing reads SQLite's memory statistics; keeping them took a lock on every
// allocation. Set before main(), as the library takes it only before its
// first use, and the data file's version is read before any Database opens it.
[[maybe_unused]] const int sqliteMemoryStatisticsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

[[noreturn]] void fail(sqlite3* db, int code)
{
    throw DatabaseError(code, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
}

} // namespace

DatabaseError::DatabaseError(int code, const QString& message)
    : std::runtime_error(message.toStdString()), m_code(code)
{}

Statement::Statement(sqlite3* db, const QString& sql) : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_statement, nullptr);
    if (rc != SQLITE_OK) {
        fail(m_db, rc);
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_statement(std::exchange(other.m_statement, nullptr))
{}

Statement& Statement::bind(int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const int rc =
        sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) {
        fail(m_db, rc);
    }
    return *this;
}

Statement& Statement::bind(int index, const QByteArray& blob)
{
    const int rc =
        sqlite3_bind_blob(m_statement, index, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) {
        fail(m_db, rc);
    }
    return *this;
}

Statement& Statement::bind(int index, qint64 number)
{
    const int rc = sqlite3_bind_int64(m_statement, index, number);
    if (rc != SQLITE_OK) {
        fail(m_db, rc);
    }
    return *this;
}

Statement& Statement::bind(int index, double number)
{
    const int rc = sqlite3_bind_double(m_statement, index, number);
    if (rc != SQLITE_OK) {
        fail(m_db, rc);
    }
    return *this;
}

Statement& Statement::bindNull(int index)
{
    const int rc = sqlite3_bind_null(m_statement, index);
    if (rc != SQLITE_OK) {
        fail(m_db, rc);
    }
    return *this;
}

Statement& Statement::bind(int index, const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return bindNull(index);
    case QJsonValue::Bool:
        return bind(index, value.toBool());
    case QJsonValue::Double: {
        const double number = value.toDouble();
        const qint64 whole = value.toInteger(0);
        if (double(whole) == number) {
            return bind(index, whole);
        }
        return bind(index, number);
    }
    case QJsonValue::String:
        return bind(index, value.toString());
    case QJsonValue::Array:
        return bind(index, QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)));
    case QJsonValue::Object:
        return bind(index, QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)));
    }
    return bindNull(index);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    fail(m_db, sqlite3_extended_errcode(m_db));
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

QString Statement::originTable(int column) const
{
    return QString::fromUtf8(sqlite3_column_table_name(m_statement, column));
}

QString Statement::originColumn(int column) const
{
    return QString::fromUtf8(sqlite3_column_origin_name(m_statement, column));
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

Statement::Type Statement::type(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return Type::integer;
    case SQLITE_FLOAT:
        return Type::real;
    case SQLITE_TEXT:
        return Type::text;
    case SQLITE_BLOB:
        return Type::blob;
    default:
        return Type::null;
    }
}

QByteArrayView Statement::utf8(int column) const
{
    // The bytes as SQLite holds them: sqlite3_column_text() would copy a text
    // that does not end in a zero byte, as a row's JSON and a stored text do.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    return QByteArrayView(data, sqlite3_column_bytes(m_statement, column));
}

QString Statement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
}

QByteArray Statement::blob(int column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    return QByteArray(data, sqlite3_column_bytes(m_statement, column));
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QJsonValue Statement::json(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return QJsonValue::Null;
    case SQLITE_INTEGER:
        return QJsonValue(integer(column));
    case SQLITE_FLOAT:
        return QJsonValue(real(column));
    default:
        return QJsonValue(text(column));
    }
}

Database::Database(const QString& path)
{
    // A connection and its statements are used by one thread at a time (the
    // reader pool hands each connection to one read), so SQLite need not lock
    // the connection in every call.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError(rc, message);
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 5000);
    execute(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"));
    // Reads of many pages walk an index and fetch each row from the table; a
    // page cache of 64 MiB and a mapped file keep those fetches off read().
    execute(QStringLiteral("PRAGMA cache_size=-65536; PRAGMA mmap_size=268435456;"));
}

Database::~Database()
{
    sqlite3_close_v2(m_db);
}

void Database::execute(const QString& sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DatabaseError(sqlite3_extended_errcode(m_db), message);
    }
}

int Database::changes() const
{
    return sqlite3_changes(m_db);
}

namespace {

std::chrono::nanoseconds threadProcessorTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

void Database::setTimeLimit(std::optional<std::chrono::nanoseconds> limit)
{
    // SQLite asks every this many steps of a statement's program; a step
    // takes well under a microsecond, and a read of this clock a fraction of
    // one. Most reads end before the first check, and so read no clock at all.
    constexpr int stepsBetweenChecks = 1000;
    m_limit = limit;
    m_stopAt.reset();
    if (limit) {
        sqlite3_progress_handler(m_db, stepsBetweenChecks, &Database::progress, this);
    } else {
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }
}

bool Database::pastTimeLimit()
{
    if (!m_limit) {
        return false;
    }
    const std::chrono::nanoseconds now = threadProcessorTime();
    if (!m_stopAt) {
        m_stopAt = now + *m_limit;
        return false;
    }
    return now >= *m_stopAt;
}

int Database::progress(void* database)
{
    return static_cast<Database*>(database)->pastTimeLimit() ? 1 : 0;
}

Transaction::Transaction(Database& db) : m_db(db)
{
    m_db.execute(QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            m_db.execute(QStringLiteral("ROLLBACK"));
        } catch (const DatabaseError&) {
            // Nothing more can be done: SQLite already rolled back on a hard error.
        }
    }
}

void Transaction::commit()
{
    CommitStep* step = m_db.commitStep();
    if (step)
        step->beforeCommit();
    m_db.execute(QStringLiteral("COMMIT"));
    m_done = true;
    if (step)
        step->committed();
}
