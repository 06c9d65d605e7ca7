#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// A failed SQLite call; code() is SQLite's extended result code.
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(int code, const QString& message);
    int code() const { return m_code; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    int m_code;
};

// One prepared statement. Values are bound by 1-based index and read by
// 0-based column, as SQLite counts them.
class Statement
{
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    Statement& bind(int index, const QString& text);
    Statement& bind(int index, const QByteArray& blob);
    Statement& bind(int index, qint64 number);
    Statement& bind(int index, int number) { return bind(index, qint64(number)); }
    Statement& bind(int index, double number);
    Statement& bind(int index, bool value) { return bind(index, qint64(value ? 1 : 0)); }
    Statement& bindNull(int index);
    // Strings, numbers, booleans and null as themselves; arrays and objects as JSON text.
    Statement& bind(int index, const QJsonValue& value);

    // Advances to the next row; false when there are no more.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // The table and column that a result column reads unchanged; empty for expressions.
    QString originTable(int column) const;
    QString originColumn(int column) const;
    enum class Type { null, integer, real, text, blob };
    Type type(int column) const;
    bool isNull(int column) const;
    // The column's text as SQLite holds it, valid until the next step.
    QByteArrayView utf8(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    // The column as JSON: null, a number or a string.
    QJsonValue json(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// Work that joins every transaction of a connection at its end
// (Transaction::commit): beforeCommit() runs inside the transaction, and what
// it throws rolls the transaction back; committed() once the commit held.
class CommitStep
{
public:
    virtual ~CommitStep() = default;
    virtual void beforeCommit() = 0;
    virtual void committed() = 0;
};

// The server's single SQLite connection (foreign keys on, write-ahead log).
class Database
{
public:
    explicit Database(const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Statement prepare(const QString& sql) { return Statement(m_db, sql); }
    // Runs one or more statements without parameters (schema, pragmas).
    void execute(const QString& sql);
    int changes() const;
    sqlite3* handle() const { return m_db; }

    // Statements that run past the time limit stop with SQLITE_INTERRUPT (and
    // a write among them rolls its transaction back); none: they run to their
    // end. The time is the processor time of the calling thread, counted from
    // the statements' first check of it, so a statement is held to its own
    // work, not to the waits of a busy machine.
    void setTimeLimit(std::optional<std::chrono::nanoseconds> limit);
    // True once the time limit has passed. SQLite checks between steps of a
    // statement; a function of the statement's that takes long for one value
    // checks before it starts.
    bool pastTimeLimit();

    // The step that joins each transaction's commit; none when null.
    void setCommitStep(CommitStep* step) { m_commitStep = step; }
    CommitStep* commitStep() const { return m_commitStep; }

private:
    static int progress(void* database);

    sqlite3* m_db = nullptr;
    std::optional<std::chrono::nanoseconds> m_limit;
    // On the thread's processor clock, once the statements first checked it.
    std::optional<std::chrono::nanoseconds> m_stopAt;
    CommitStep* m_commitStep = nullptr;
};

// Holds the statements of one connection to a time limit for as long as it lives.
class StatementDeadline
{
public:
    StatementDeadline(Database& db, std::chrono::milliseconds limit) : m_db(db) { m_db.setTimeLimit(limit); }
    ~StatementDeadline() { m_db.setTimeLimit(std::nullopt); }
    StatementDeadline(const StatementDeadline&) = delete;
    StatementDeadline& operator=(const StatementDeadline&) = delete;

private:
    Database& m_db;
};

// Begins an immediate transaction and rolls it back unless commit() is called.
class Transaction
{
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_db;
    bool m_done = false;
};
