#pragma once

#include "Catalog.h"
#include "StatementCache.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

class ServerContext;

// The row-level rules of every table the row interface serves, keyed on the
// caller's user id: a user reaches their own rows and the rows of teams in
// which their accepted membership allows it (owners and editors change,
// viewers only read). The realtime feed asks the same rules before it hands a
// row on. Every condition on a written row is decided on the database as it
// was before the write, so a row never vouches for itself.
namespace RowRules {

// True when the user may read this row of the table, given as the row
// interface answers it (a deleted row as it was), and no column of it is
// hidden from the user. Unknown tables: false.
bool canRead(ServerContext& context, const QString& userId, const QString& table, const QJsonObject& row);

// canRead() with its statements kept prepared, for the many rows of a feed.
class ReadCheck
{
public:
    explicit ReadCheck(Database& db) : m_statements(db) {}

    bool canRead(const QString& userId, const QString& table, const QJsonObject& row);

private:
    StatementCache m_statements;
};

// SQL conditions on the row that the alias names; ?1 stands for the caller's id.
using Condition = std::function<QString(const QString& alias)>;
// A condition on a changed row (first alias) given the same row before the change (second alias).
using ChangeCondition = std::function<QString(const QString& row, const QString& before)>;

struct Policy
{
    // The column that names the row's owner: a new row gets the caller when
    // it leaves it out, and no write may set it to anyone else. Empty: none.
    QString ownerColumn;
    // Columns that decide with whom the row is shared: changing them takes the
    // delete rule as well (the row's owner or the team's owner).
    QStringList sharingColumns;
    bool writable = true;
    Condition read;
    // Conditions whose union is read, each served by an index of its own:
    // a read with a limit gathers its rows part by part. Empty: read alone.
    QList<Condition> readParts;
    Condition update; // rows that may be changed
    Condition remove; // rows that may be deleted
    // Every new or changed row must meet it (besides the owner rule on inserts
    // and the update condition after an update).
    Condition check;
    // What a new row must meet besides check; none when empty.
    Condition admit;
    // What a changed row must meet besides check, given the row before; none when empty.
    ChangeCondition change;
    // Columns that record who wrote the row: a write that names them, and
    // every insert, gets the caller's id and e-mail address from its token.
    QString writerIdColumn;
    QString writerEmailColumn;
    // Whether those columns keep what they hold when the row is changed: who
    // did an entry's work is written once.
    bool writerKept = false;
    // The column that names who runs the row's timer, and the column of its
    // start: a write that sets the start records the caller as the runner
    // (none when it clears the start), and no write sets the runner otherwise.
    QString runnerColumn;
    QString runStartColumn;
    // The column that shows the e-mail address of the account in user_id: a
    // new row gets it from the account, and no write sets it otherwise.
    QString accountEmailColumn;
    // Columns that read as null where `revealed` does not hold for the
    // caller: in answers, filters, orders and the rows a write returns.
    QStringList hiddenColumns;
    Condition revealed;
    // A statement run before rows are deleted, with ?1 the caller and ?2 the
    // deleted rows' rowids as a JSON list: what the schema keeps of a
    // deletion (an invitee's decline). None when empty.
    QString beforeRemove;
    // What a delete may not take with the rows, each a statement that finds
    // such a row among them or among what goes with them (?1 the caller, ?2
    // the deleted rows' rowids as a JSON list) and the refusal it answers:
    // its Postgres error code and message.
    struct Kept
    {
        QString find;
        QString code;
        QString message;
    };
    QList<Kept> keptOnRemove;
};

const Policy* policy(const QString& table);

// What the row interface reads the table through, to be named by an alias:
// the table itself, or its rows with the hidden columns masked for the
// caller (?1), their rowid kept.
QString source(const Policy& policy, const TableInfo& table);

// The condition that a newly inserted row must meet.
QString insertCheck(const Policy& policy, const QString& alias);
// The condition that a row (alias) must meet after an update, given the row before it.
QString updateCheck(const Policy& policy, const QString& alias, const QString& before);

} // namespace RowRules
