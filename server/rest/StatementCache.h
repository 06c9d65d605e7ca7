#pragma once

#include "core/Database.h"

#include <QHash>
#include <QString>

#include <list>
#include <memory>

// Keeps the most recently used prepared statements by their SQL text, so that
// requests of the same shape skip preparing. Values are bound afresh each time.
class StatementCache
{
public:
    explicit StatementCache(Database& db, qsizetype capacity = 128) : m_db(db), m_capacity(capacity) {}

    // A statement ready for binding; reset when the Lease ends.
    class Lease
    {
    public:
        explicit Lease(Statement& statement) : m_statement(statement) {}
        ~Lease() { m_statement.reset(); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        Statement& operator*() const { return m_statement; }
        Statement* operator->() const { return &m_statement; }

    private:
        Statement& m_statement;
    };

    Lease statement(const QString& sql);

private:
    struct Entry
    {
        QString sql;
        std::unique_ptr<Statement> statement;
    };

    Database& m_db;
    qsizetype m_capacity;
    std::list<Entry> m_entries; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
};
