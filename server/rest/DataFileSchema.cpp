#include "DataFileSchema.h"

#include "RestSchema.h"
#include "RowQuota.h"
#include "auth/AuthSchema.h"
#include "core/Database.h"
#include "functions/AiBudget.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace {

struct SchemaStep
{
    int version;
    void (*apply)(Database& db);
};

// The tables of a new file; those of the release before versions were kept
// are made anew with their rows.
void versionOne(Database& db)
{
    createAuthSchema(db);
    RestSchema::create(db);
}

// Budgets: who sent an invitation and the declines it met, each account's
// bytes of rows, the AI calls of a day, used refresh tokens by their age.
void versionTwo(Database& db)
{
    addUsedRefreshTokenIndex(db);
    RestSchema::addInvitationBounds(db);
    RowQuota::install(db);
    AiBudget::createTable(db);
}

// The blanks trimmed from an invoice number before numbers are compared.
const char* const numberBlanks = "char(32, 9, 10, 11, 12, 13)";

// One invoice number per user, the same when it differs only in letter case
// or in blanks around it; an empty number is no number. Invoices that shared
// a number before keep it (an issued number is never changed): the oldest of
// them holds it, and the others are left out of the rule.
void uniqueInvoiceNumbers(Database& db)
{
    const QString key = QStringLiteral("lower(trim(number, %1))").arg(QLatin1String(numberBlanks));
    Statement repeats = db.prepare(
        QStringLiteral("SELECT id FROM (SELECT id, row_number() OVER (PARTITION BY user_id, %1 "
                       "ORDER BY created_at, id) AS place FROM invoices WHERE %1 <> '') WHERE place > 1")
            .arg(key));
    QStringList leftOut;
    while (repeats.step())
        leftOut.append(QLatin1Char('\'') + repeats.text(0).replace(QLatin1Char('\''), QStringLiteral("''")) +
                       QLatin1Char('\''));
    const QString unlessLeftOut =
        leftOut.isEmpty() ? QString()
                          : QStringLiteral(" AND id NOT IN (%1)").arg(leftOut.join(QStringLiteral(", ")));
    db.execute(QStringLiteral("CREATE UNIQUE INDEX invoices_user_number_key ON invoices (user_id, %1) "
                              "WHERE %1 <> ''%2")
                   .arg(key, unlessLeftOut));
}

// Each step carries a file from the version before it to its own. A change of
// the schema is a new step at the end, never an edit of an earlier one: files
// of every earlier version must come out alike.
const SchemaStep schemaSteps[] = {
    {1, &versionOne},
    {2, &versionTwo},
    {3, &uniqueInvoiceNumbers},
};

int storedVersion(Database& db)
{
    Statement version = db.prepare(QStringLiteral("PRAGMA user_version"));
    return version.step() ? int(version.integer(0)) : 0;
}

DatabaseError newerFile(const QString& path, int version)
{
    return DatabaseError(
        SQLITE_CANTOPEN,
        QStringLiteral("%1 is a data file of schema version %2, made by a newer vornelo-server; "
                       "this one knows versions up to %3 and leaves the file unchanged")
            .arg(path)
            .arg(version)
            .arg(DataFileSchema::latestVersion()));
}

// Foreign keys cannot be switched off inside a transaction; a table rebuilt
// by a step is dropped and made again, which they would refuse or cascade.
class ForeignKeysOff
{
public:
    explicit ForeignKeysOff(Database& db) : m_db(db)
    {
        m_db.execute(QStringLiteral("PRAGMA foreign_keys=OFF"));
    }
    ~ForeignKeysOff()
    {
        try {
            m_db.execute(QStringLiteral("PRAGMA foreign_keys=ON"));
        } catch (const DatabaseError&) {
            // Outside a transaction the pragma does not fail.
        }
    }
    ForeignKeysOff(const ForeignKeysOff&) = delete;
    ForeignKeysOff& operator=(const ForeignKeysOff&) = delete;

private:
    Database& m_db;
};

void requireForeignKeysHold(Database& db)
{
    Statement check = db.prepare(QStringLiteral("PRAGMA foreign_key_check"));
    if (check.step()) {
        throw DatabaseError(SQLITE_CONSTRAINT_FOREIGNKEY,
                            QStringLiteral("the data file's rows of %1 refer to rows that are missing; "
                                           "it was left unchanged")
                                .arg(check.text(0)));
    }
}

void carryForward(Database& db)
{
    const ForeignKeysOff keysOff(db);
    Transaction transaction(db);
    const int version = storedVersion(db);
    if (version > DataFileSchema::latestVersion())
        throw newerFile(QString::fromUtf8(sqlite3_db_filename(db.handle(), "main")), version);
    for (const SchemaStep& step : schemaSteps) {
        if (step.version > version)
            step.apply(db);
    }
    requireForeignKeysHold(db);
    db.execute(QStringLiteral("PRAGMA user_version = %1").arg(DataFileSchema::latestVersion()));
    transaction.commit();
}

} // namespace

namespace DataFileSchema {

int latestVersion()
{
    return std::end(schemaSteps)[-1].version;
}

void refuseNewer(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    int version = 0;
    if (rc == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            version = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(handle);
    if (version > latestVersion())
        throw newerFile(path, version);
}

void open(Database& db)
{
    RestSchema::installFunctions(db);
    if (storedVersion(db) != latestVersion())
        carryForward(db);
    RestSchema::seedRowStamps(db);
}

} // namespace DataFileSchema
