#include "RowQuota.h"

#include "RowJson.h"
#include "core/Database.h"

#include <QStringList>

namespace {

struct OwnedTable
{
    QString name;
    QString ownerColumn; // empty: the owner of the invoice the row belongs to
};

const QList<OwnedTable>& ownedTables()
{
    static const QList<OwnedTable> tables{
        {QStringLiteral("profiles"), QStringLiteral("id")},
        {QStringLiteral("teams"), QStringLiteral("owner_id")},
        {QStringLiteral("projects"), QStringLiteral("user_id")},
        {QStringLiteral("tasks"), QStringLiteral("user_id")},
        {QStringLiteral("time_entries"), QStringLiteral("user_id")},
        {QStringLiteral("clients"), QStringLiteral("user_id")},
        {QStringLiteral("trips"), QStringLiteral("user_id")},
        {QStringLiteral("invoice_templates"), QStringLiteral("user_id")},
        {QStringLiteral("invoices"), QStringLiteral("user_id")},
        {QStringLiteral("invoice_lines"), QString()},
    };
    return tables;
}

// The bytes a row of the table takes, for the row named by `row` (NEW, OLD or an alias).
QString rowSize(Database& db, const QString& table, const QString& row)
{
    Statement columns = db.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1) ORDER BY cid"));
    columns.bind(1, table);
    QStringList parts{QStringLiteral("64")};
    while (columns.step()) {
        parts.append(QStringLiteral("coalesce(length(CAST(%1.%2 AS BLOB)), 0)")
                         .arg(row, RowJson::quoted(columns.text(0))));
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(" + ")) + QLatin1Char(')');
}

QString owner(const OwnedTable& table, const QString& row)
{
    if (table.ownerColumn.isEmpty()) {
        return QStringLiteral("(SELECT user_id FROM invoices WHERE id = %1.invoice_id)").arg(row);
    }
    return row + QLatin1Char('.') + RowJson::quoted(table.ownerColumn);
}

QString charge(const QString& account, const QString& bytes)
{
    return QStringLiteral("INSERT INTO account_row_bytes (user_id, bytes) SELECT %1, %2 WHERE %1 IS NOT NULL "
                          "ON CONFLICT (user_id) DO UPDATE SET bytes = bytes + excluded.bytes;")
        .arg(account, bytes);
}

QString refund(const QString& account, const QString& bytes)
{
    return QStringLiteral("UPDATE account_row_bytes SET bytes = bytes - %2 WHERE user_id = %1;")
        .arg(account, bytes);
}

QString refuseOverQuota(const QString& account, const QString& condition)
{
    return QStringLiteral(
               "SELECT RAISE(ABORT, '54000 row quota reached: an account keeps a bounded amount of rows; "
               "delete rows first') WHERE %2 AND (SELECT bytes FROM account_row_bytes WHERE user_id = %1) > "
               "coalesce((SELECT CAST(value AS INTEGER) FROM server_settings WHERE key = "
               "'row_bytes_per_user'), "
               "268435456);")
        .arg(account, condition);
}

void installTriggers(Database& db, const OwnedTable& table)
{
    const QString name = table.name;
    const QString newSize = rowSize(db, name, QStringLiteral("NEW"));
    const QString oldSize = rowSize(db, name, QStringLiteral("OLD"));
    const QString newOwner = owner(table, QStringLiteral("NEW"));
    const QString oldOwner = owner(table, QStringLiteral("OLD"));
    for (const char* event : {"insert", "update", "delete", "lines"}) {
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS row_bytes_%1_%2").arg(name, QLatin1String(event)));
    }
    db.execute(QStringLiteral("CREATE TRIGGER row_bytes_%1_insert AFTER INSERT ON %1 BEGIN %2 %3 END")
                   .arg(name, charge(newOwner, newSize), refuseOverQuota(newOwner, QStringLiteral("1"))));
    db.execute(QStringLiteral("CREATE TRIGGER row_bytes_%1_update AFTER UPDATE ON %1 BEGIN %2 %3 %4 END")
                   .arg(name, refund(oldOwner, oldSize), charge(newOwner, newSize),
                        refuseOverQuota(newOwner, newSize + QStringLiteral(" > ") + oldSize)));
    // The lines of a deleted invoice are gone from its owner before they
    // go; deleted with it, they no longer find the invoice.
    db.execute(QStringLiteral("CREATE TRIGGER row_bytes_%1_delete AFTER DELETE ON %1 BEGIN %2 END")
                   .arg(name, refund(oldOwner, oldSize)));
    if (name == QStringLiteral("invoices")) {
        db.execute(QStringLiteral("CREATE TRIGGER row_bytes_invoices_lines BEFORE DELETE ON invoices BEGIN "
                                  "UPDATE account_row_bytes SET bytes = bytes - (SELECT coalesce(sum(%1), 0) "
                                  "FROM invoice_lines AS line WHERE line.invoice_id = OLD.id) "
                                  "WHERE user_id = OLD.user_id; END")
                       .arg(rowSize(db, QStringLiteral("invoice_lines"), QStringLiteral("line"))));
    }
}

void countAgain(Database& db)
{
    db.execute(QStringLiteral("DELETE FROM account_row_bytes"));
    for (const OwnedTable& table : ownedTables()) {
        db.execute(QStringLiteral("INSERT INTO account_row_bytes (user_id, bytes) "
                                  "SELECT %1, sum(%2) FROM %3 AS r WHERE %1 IS NOT NULL GROUP BY %1 "
                                  "ON CONFLICT (user_id) DO UPDATE SET bytes = bytes + excluded.bytes")
                       .arg(owner(table, QStringLiteral("r")), rowSize(db, table.name, QStringLiteral("r")),
                            table.name));
    }
}

} // namespace

namespace RowQuota {

void install(Database& db)
{
    db.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS server_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS account_row_bytes ("
        "user_id TEXT NOT NULL PRIMARY KEY REFERENCES auth_users(id) ON DELETE CASCADE, "
        "bytes INTEGER NOT NULL)"));
    for (const OwnedTable& table : ownedTables()) {
        installTriggers(db, table);
    }
    countAgain(db);
}

QString invoiceLineBytes(Database& db, const QString& alias)
{
    return rowSize(db, QStringLiteral("invoice_lines"), alias);
}

void setBytesPerUser(Database& db, qint64 bytes)
{
    db.prepare(QStringLiteral(
                   "INSERT OR REPLACE INTO server_settings (key, value) VALUES ('row_bytes_per_user', ?1)"))
        .bind(1, QString::number(bytes))
        .run();
}

} // namespace RowQuota
