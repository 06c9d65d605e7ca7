/*
 * Moves the data file to the form in which time entries carry an author of their own and invoices
 * can change account. install() rebuilds the time_entries table, fills in missing authors, builds
 * the unique key over them and then adds the triggers. It uses plain CREATE and DROP statements,
 * so it cannot be repeated on the same file. Later, beginHandOver() and endHandOver() add and
 * remove a row in account_hand_overs, which the invoice triggers look up to decide whether an
 * update may pass.
 */
#include "TeamRowsSchema.h"

#include "RestSchema.h"
#include "RowQuota.h"
#include "core/Database.h"

#include <QCryptographicHash>
#include <QStringList>

namespace {

// The time entries as version 8 keeps them: the author names no account.
const char* const timeEntriesColumns = R"sql(
    id uuid NOT NULL PRIMARY KEY DEFAULT ({uuid}),
    user_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    task_id uuid NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,
    project_id uuid NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    started_at timestamptz NOT NULL,
    ended_at timestamptz NOT NULL,
    duration_seconds bigint NOT NULL DEFAULT 0
        CONSTRAINT time_entries_duration_seconds_check CHECK (duration_seconds >= 0),
    logged_by_user_id uuid,
    logged_by_email text,
    created_at timestamptz NOT NULL DEFAULT ({now}),
    updated_at timestamptz NOT NULL DEFAULT ({now})
)sql";

// The first column of each row the statement answers.
QStringList teamRowsSchemaTexts(Statement statement)
{
    QStringList texts;
    while (statement.step())
        texts.append(statement.text(0));
    return texts;
}

QStringList teamRowsSchemaTexts(Database& db, const QString& sql)
{
    return teamRowsSchemaTexts(db.prepare(sql));
}

// Makes the time entries anew in the form above with their rows, keeping
// their indexes and triggers (but the author's index, which the key below
// replaces) and the views over them: SQLite changes no constraint in place.
void rebuildTimeEntries(Database& db)
{
    // The texts are read before anything is dropped, because DROP TABLE also removes the table's
    // indexes and triggers from sqlite_schema. Views are found by their text, since their tbl_name
    // is their own name.
    const QStringList views = teamRowsSchemaTexts(
        db,
        QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'view' AND sql LIKE '%time_entries%'"));
    const QStringList viewNames = teamRowsSchemaTexts(
        db,
        QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'view' AND sql LIKE '%time_entries%'"));
    // Indexes that SQLite makes itself for a PRIMARY KEY have a NULL sql. CREATE TABLE brings them
    // back, so they are left out here.
    const QStringList kept = teamRowsSchemaTexts(
        db, QStringLiteral("SELECT sql FROM sqlite_schema WHERE tbl_name = 'time_entries' "
                           "AND type IN ('index', 'trigger') AND sql IS NOT NULL "
                           "AND name <> 'time_entries_logged_by_user_id_idx'"));
    // The views go first: ALTER TABLE RENAME can fail while a view names a table that is missing.
    for (const QString& view : viewNames)
        db.execute(QStringLiteral("DROP VIEW \"%1\"").arg(view));
    QString columns = QString::fromUtf8(timeEntriesColumns);
    columns.replace(QStringLiteral("{now}"), RestSchema::nowExpression());
    columns.replace(QStringLiteral("{uuid}"), RestSchema::uuidExpression());
    db.execute(QStringLiteral("CREATE TABLE time_entries_rebuilt (%1)").arg(columns));
    // Copying in rowid order keeps the entries' relative order under their new rowids. The new
    // table has no triggers yet, so the copy fires none.
    db.execute(QStringLiteral(
        "INSERT INTO time_entries_rebuilt (id, user_id, task_id, project_id, started_at, ended_at, "
        "duration_seconds, logged_by_user_id, logged_by_email, created_at, updated_at) "
        "SELECT id, user_id, task_id, project_id, started_at, ended_at, duration_seconds, logged_by_user_id, "
        "logged_by_email, created_at, updated_at FROM time_entries ORDER BY rowid"));
    db.execute(QStringLiteral("DROP TABLE time_entries"));
    db.execute(QStringLiteral("ALTER TABLE time_entries_rebuilt RENAME TO time_entries"));
    // These run after the rename because the saved texts name time_entries, not the table's
    // interim name.
    for (const QString& sql : kept)
        db.execute(sql);
    for (const QString& sql : views)
        db.execute(sql);
}

// An entry without an author's id: its user's, where it names no address or
// that user's; else the former member's of the address it names.
void giveEntriesAuthors(Database& db)
{
    // An address that differs from the user's only in case or outer spaces does not count as a
    // former member's.
    const QStringList formerAddresses = teamRowsSchemaTexts(
        db, QStringLiteral(
                "SELECT DISTINCT e.logged_by_email FROM time_entries e JOIN auth_users u ON u.id = e.user_id "
                "WHERE e.logged_by_user_id IS NULL AND e.logged_by_email IS NOT NULL "
                "AND lower(trim(e.logged_by_email)) <> lower(u.email)"));
    // The address is matched exactly as stored. Two spellings of one address are two rows in the
    // list, but formerMemberId() folds case and outer spaces, so both get the same id.
    Statement former = db.prepare(QStringLiteral("UPDATE time_entries SET logged_by_user_id = ?2 WHERE "
                                                 "logged_by_user_id IS NULL AND logged_by_email = ?1"));
    for (const QString& address : formerAddresses) {
        former.bind(1, address).bind(2, TeamRowsSchema::formerMemberId(address)).run();
        // SQLite takes new bindings only after the statement is reset.
        former.reset();
    }
    // This has to follow the loop above: it gives every entry still without an id to its user,
    // former members' entries included if they had not been filled in yet. An address already
    // there is kept.
    db.execute(QStringLiteral("UPDATE time_entries SET logged_by_user_id = user_id, "
                              "logged_by_email = coalesce(logged_by_email, "
                              "(SELECT email FROM auth_users u WHERE u.id = time_entries.user_id)) "
                              "WHERE logged_by_user_id IS NULL"));
}

// The key of a timer stop sent twice: its author's, task and start. Entries
// that shared them before keep them; the oldest holds the key.
void keyEntriesByAuthor(Database& db)
{
    // Numbers the entries of each author, task and start by age, with the id deciding ties. Of
    // three that share all three values, the oldest gets place 1 and the other two are listed
    // here.
    const QStringList repeats = teamRowsSchemaTexts(
        db, QStringLiteral(
                "SELECT id FROM (SELECT id, row_number() OVER (PARTITION BY logged_by_user_id, task_id, "
                "started_at ORDER BY created_at, id) AS place FROM time_entries) WHERE place > 1"));
    // The ids are written into the SQL as quoted literals, because SQLite allows no bound
    // parameters in the WHERE clause of an index.
    QStringList quoted;
    for (const QString& id : repeats)
        quoted.append(QLatin1Char('\'') + QString(id).replace(QLatin1Char('\''), QStringLiteral("''")) +
                      QLatin1Char('\''));
    // Without repeats the index covers the whole table. With them it becomes a partial index, and
    // the listed ids stay outside the key for good.
    db.execute(QStringLiteral("CREATE UNIQUE INDEX time_entries_logged_by_user_id_task_id_started_at_key "
                              "ON time_entries (logged_by_user_id, task_id, started_at)%1")
                   .arg(quoted.isEmpty() ? QString()
                                         : QStringLiteral(" WHERE id NOT IN (%1)").arg(quoted.join(u", "))));
}

// Rows written past the row interface get their user as their author.
const char* const entryAuthorSql = R"sql(
CREATE TRIGGER time_entries_author
AFTER INSERT ON time_entries WHEN NEW.logged_by_user_id IS NULL
BEGIN
    UPDATE time_entries SET logged_by_user_id = NEW.user_id,
        logged_by_email = coalesce(NEW.logged_by_email, (SELECT email FROM auth_users WHERE id = NEW.user_id))
    WHERE rowid = NEW.rowid;
END;
)sql";

// The accounts whose rows are being handed over, within the deletion's
// transaction; and the invoice rules that let such an account's invoices pass.
const char* const invoiceHandOverSql = R"sql(
CREATE TABLE account_hand_overs (user_id uuid NOT NULL PRIMARY KEY);

DROP TRIGGER invoices_void_is_final;
CREATE TRIGGER invoices_void_is_final
BEFORE UPDATE OF id, user_id, number, issued_at, due_at, currency, subtotal, vat_amount, total, status,
    client_name, client_email, client_address, notes, cover_note, pdf_path, created_at, updated_at,
    period_from, period_to ON invoices
WHEN OLD.status = 'void'
    AND NOT (NEW.user_id IS NOT OLD.user_id AND NEW.pdf_path IS NULL
             AND EXISTS (SELECT 1 FROM account_hand_overs h WHERE h.user_id = OLD.user_id))
BEGIN
    SELECT RAISE(ABORT, 'P0001 invoice_void_final: a void invoice cannot be changed');
END;

DROP INDEX invoices_user_number_key;
CREATE INDEX invoices_user_number_idx ON invoices (user_id, lower(trim(number, char(32, 9, 10, 11, 12, 13))));

DROP TRIGGER invoices_number_taken_update;
CREATE TRIGGER invoices_number_taken_update
BEFORE UPDATE OF number, user_id ON invoices
WHEN lower(trim(NEW.number, char(32, 9, 10, 11, 12, 13))) <> ''
    AND (lower(trim(NEW.number, char(32, 9, 10, 11, 12, 13))) <> lower(trim(OLD.number, char(32, 9, 10, 11, 12, 13)))
         OR (NEW.user_id IS NOT OLD.user_id
             AND NOT EXISTS (SELECT 1 FROM account_hand_overs h WHERE h.user_id = OLD.user_id)))
    AND EXISTS (SELECT 1 FROM invoices held WHERE held.user_id = NEW.user_id AND held.id <> OLD.id
                AND lower(trim(held.number, char(32, 9, 10, 11, 12, 13)))
                    = lower(trim(NEW.number, char(32, 9, 10, 11, 12, 13))))
BEGIN
    SELECT RAISE(ABORT, '23505 duplicate key value violates unique constraint "invoices_user_number_key"');
END;
)sql";

} // namespace

namespace TeamRowsSchema {

void install(Database& db)
{
    rebuildTimeEntries(db);
    RowQuota::install(db);
    giveEntriesAuthors(db);
    // Needs the authors filled in: SQLite treats NULLs in a unique index as distinct, so entries
    // without an author would not be held to the key.
    keyEntriesByAuthor(db);
    db.execute(QString::fromUtf8(entryAuthorSql));
    // Replaces triggers and an index that must exist already. Afterwards a void invoice may change
    // account only if its pdf_path is null in the new row and its old user is listed in
    // account_hand_overs. The same listing lets an invoice move to an account that already holds
    // its number, which is why the index on user and number is no longer unique.
    db.execute(QString::fromUtf8(invoiceHandOverSql));
}

QString formerMemberId(const QString& email)
{
    // Trimming and lower-casing come before hashing, so the spelling of an address does not change
    // its id. Changing the prefix or the hash would part new ids from those already stored.
    const QByteArray hex =
        QCryptographicHash::hash(
            (QStringLiteral("vornelo former member:") + email.trimmed().toLower()).toUtf8(),
            QCryptographicHash::Md5)
            .toHex();
    // Cuts the 32 hex digits into the 8-4-4-4-12 groups of a UUID, the last group being the 12
    // digits from position 20 on.
    return QString::fromLatin1(hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' +
                               hex.mid(16, 4) + '-' + hex.mid(20));
}

void beginHandOver(Database& db, const QString& userId)
{
    // A repeated begin for the same account leaves one row, so a single endHandOver() is enough to
    // clear it.
    db.prepare(QStringLiteral("INSERT OR IGNORE INTO account_hand_overs (user_id) VALUES (?1)"))
        .bind(1, userId)
        .run();
}

void endHandOver(Database& db, const QString& userId)
{
    // A row left behind would keep the account exempt from the invoice rules. Ending a hand-over
    // that was not begun deletes nothing.
    db.prepare(QStringLiteral("DELETE FROM account_hand_overs WHERE user_id = ?1")).bind(1, userId).run();
}

} // namespace TeamRowsSchema
