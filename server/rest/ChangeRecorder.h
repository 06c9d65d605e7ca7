#pragma once

#include "Catalog.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class ServerContext;
struct sqlite3_context;
struct sqlite3_value;

// Notes every row that is inserted, updated or deleted in the served tables
// that the change bus follows, whoever writes it (the row interface, a
// trigger, a cascade, another part of the server), and announces the rows on
// the change bus once their transaction has committed; a rollback forgets
// them. The rows are written as the answers show them: the new row of an
// insert or update, the primary key of the row an update replaced, the
// removed row of a delete. A row larger than the options' maxChangeBytes
// keeps only its values of up to 64 bytes.
class ChangeRecorder
{
public:
    ChangeRecorder(ServerContext& context, const Catalog& catalog);
    ~ChangeRecorder();
    ChangeRecorder(const ChangeRecorder&) = delete;
    ChangeRecorder& operator=(const ChangeRecorder&) = delete;

    // Announces what has committed so far. The row interface calls it right
    // after its commit; other writers' changes follow from the event loop.
    void publish();

private:
    struct Change
    {
        QString table;
        QString type;
        QJsonObject record;
        QJsonObject oldRecord;
        bool tooLarge = false;
    };

    static void capture(sqlite3_context* context, int count, sqlite3_value** values);
    static void followed(sqlite3_context* context, int count, sqlite3_value** values);
    static int committed(void* recorder);
    static void rolledBack(void* recorder);

    ServerContext& m_context;
    QStringList m_triggers;
    QObject m_queue; // receives the deferred publish; gone with the recorder
    QList<Change> m_pending;
    QList<Change> m_committed;
};
