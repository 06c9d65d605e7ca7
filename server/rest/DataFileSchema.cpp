#include "DataFileSchema.h"

#include "RestSchema.h"
#include "RowQuota.h"
#include "RowStampMark.h"
#include "TeamRowsSchema.h"
#include "auth/AuthSchema.h"
#include "core/Database.h"
#include "functions/AiBudget.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

// A void invoice refuses every change but one: a link to a client, project,
// template or team is cleared when that row is deleted, so that the row can go.
// The invoice keeps its number, its PDF and the names printed on it. An update
// that sets any other column, as every write through the row interface does
// (updated_at), is refused as before.
const char* const voidInvoiceLinksSql = R"sql(
DROP TRIGGER invoices_void_is_final;

CREATE TRIGGER invoices_void_is_final
BEFORE UPDATE OF id, user_id, number, issued_at, due_at, currency, subtotal, vat_amount, total, status,
    client_name, client_email, client_address, notes, cover_note, pdf_path, created_at, updated_at,
    period_from, period_to ON invoices
WHEN OLD.status = 'void'
BEGIN
    SELECT RAISE(ABORT, 'P0001 invoice_void_final: a void invoice cannot be changed');
END;

CREATE TRIGGER invoices_void_links_cleared_only
BEFORE UPDATE OF client_id, project_id, template_id, team_id ON invoices
WHEN OLD.status = 'void'
    AND NOT ((NEW.client_id IS OLD.client_id
              OR (NEW.client_id IS NULL AND NOT EXISTS (SELECT 1 FROM clients WHERE id = OLD.client_id)))
         AND (NEW.project_id IS OLD.project_id
              OR (NEW.project_id IS NULL AND NOT EXISTS (SELECT 1 FROM projects WHERE id = OLD.project_id)))
         AND (NEW.template_id IS OLD.template_id
              OR (NEW.template_id IS NULL
                  AND NOT EXISTS (SELECT 1 FROM invoice_templates WHERE id = OLD.template_id)))
         AND (NEW.team_id IS OLD.team_id
              OR (NEW.team_id IS NULL AND NOT EXISTS (SELECT 1 FROM teams WHERE id = OLD.team_id))))
BEGIN
    SELECT RAISE(ABORT, 'P0001 invoice_void_final: a void invoice cannot be changed');
END;
)sql";

// The unique index leaves out the invoices that shared a number before it
// (uniqueInvoiceNumbers); no invoice takes a number another invoice of its
// user holds, theirs included, whether it is written new or renamed.
QString takenNumberSql()
{
    const QString key = QStringLiteral("lower(trim(%2.number, %1))").arg(QLatin1String(numberBlanks));
    const QString refusal = QStringLiteral("SELECT RAISE(ABORT, '23505 duplicate key value violates unique "
                                           "constraint \"invoices_user_number_key\"')");
    return QStringLiteral(R"sql(
CREATE TRIGGER invoices_number_taken_insert
BEFORE INSERT ON invoices
WHEN %1 <> ''
    AND EXISTS (SELECT 1 FROM invoices held WHERE held.user_id = NEW.user_id AND %2 = %1 AND held.id <> NEW.id)
BEGIN
    %4;
END;

CREATE TRIGGER invoices_number_taken_update
BEFORE UPDATE OF number, user_id ON invoices
WHEN %1 <> '' AND (%1 <> %3 OR NEW.user_id IS NOT OLD.user_id)
    AND EXISTS (SELECT 1 FROM invoices held WHERE held.user_id = NEW.user_id AND %2 = %1 AND held.id <> OLD.id)
BEGIN
    %4;
END;
)sql")
        .arg(key.arg(QStringLiteral("NEW")), key.arg(QStringLiteral("held")), key.arg(QStringLiteral("OLD")),
             refusal);
}

void keptInvoiceRules(Database& db)
{
    db.execute(QString::fromUtf8(voidInvoiceLinksSql));
    db.execute(takenNumberSql());
}

// Deleting a row finds the rows that refer to it through an index on the
// referring column, instead of reading the whole referring table.
const char* const indexedReferencesSql = R"sql(
CREATE INDEX auth_flow_states_user_id_idx ON auth_flow_states (user_id);
CREATE INDEX auth_refresh_tokens_user_id_idx ON auth_refresh_tokens (user_id);
CREATE INDEX team_members_invited_by_idx ON team_members (invited_by);
CREATE INDEX team_invitation_declines_inviter_id_idx ON team_invitation_declines (inviter_id);
CREATE INDEX clients_team_id_idx ON clients (team_id);
CREATE INDEX time_entries_logged_by_user_id_idx ON time_entries (logged_by_user_id);
CREATE INDEX trips_project_id_idx ON trips (project_id);
CREATE INDEX trips_task_id_idx ON trips (task_id);
CREATE INDEX trips_client_id_idx ON trips (client_id);
CREATE INDEX invoice_templates_team_id_idx ON invoice_templates (team_id);
CREATE INDEX invoices_team_id_idx ON invoices (team_id);
CREATE INDEX invoices_project_id_idx ON invoices (project_id);
CREATE INDEX invoices_template_id_idx ON invoices (template_id);
CREATE INDEX invoices_client_id_idx ON invoices (client_id);
CREATE INDEX invoice_lines_task_id_idx ON invoice_lines (task_id);
CREATE INDEX invoice_lines_pool_project_id_idx ON invoice_lines (pool_project_id);
)sql";

void indexedReferences(Database& db)
{
    db.execute(QString::fromUtf8(indexedReferencesSql));
}

// Who runs a task's timer. A task of an earlier release that runs is taken
// as run by its user. When a member leaves a team, is removed from it or
// made a viewer, their timers on the team's projects that they can no longer
// change stop: the time is written as the member's entry and added to the
// task, as their own stop would. The project's owner keeps their timers.
const char* const timerRunnersSql = R"sql(
ALTER TABLE tasks ADD COLUMN started_by uuid REFERENCES auth_users(id) ON DELETE SET NULL;
UPDATE tasks SET started_by = user_id WHERE status = 'in_progress';
CREATE INDEX tasks_started_by_idx ON tasks (started_by);
)sql";

// The member's (%1: OLD or NEW) running timers on the team's projects, with
// their seconds until now.
QString memberRunsSql()
{
    return QStringLiteral(
        "SELECT k.id AS task_id, k.project_id, k.started_at, "
        "max(0, CAST((julianday(%2) - julianday(k.started_at)) * 86400 AS INTEGER)) AS seconds "
        "FROM tasks k JOIN projects p ON p.id = k.project_id "
        "WHERE p.team_id = %1.team_id AND p.user_id IS NOT %1.user_id AND k.started_by = %1.user_id "
        "AND k.status = 'in_progress' AND k.started_at IS NOT NULL");
}

QString stopMemberTimersSql(const QString& member)
{
    const QString runs = memberRunsSql().arg(member, RestSchema::nowExpression());
    return QStringLiteral(
               "INSERT INTO time_entries (id, user_id, task_id, project_id, started_at, ended_at, "
               "duration_seconds, logged_by_user_id, logged_by_email) "
               "SELECT %2, %1.user_id, r.task_id, r.project_id, r.started_at, %3, r.seconds, %1.user_id, "
               "(SELECT email FROM auth_users WHERE id = %1.user_id) FROM (%4) AS r WHERE r.seconds > 0 "
               "ON CONFLICT DO NOTHING;\n"
               "UPDATE tasks SET status = 'not_started', started_at = NULL, started_by = NULL, "
               "time_spent_seconds = time_spent_seconds + (SELECT r.seconds FROM (%4) AS r "
               "WHERE r.task_id = tasks.id), updated_at = row_stamp_after(updated_at) "
               "WHERE id IN (SELECT r.task_id FROM (%4) AS r);")
        .arg(member, RestSchema::uuidExpression(), RestSchema::nowExpression(), runs);
}

void timerRunners(Database& db)
{
    db.execute(QString::fromUtf8(timerRunnersSql));
    // An account being deleted takes its memberships with it: nothing is
    // written for it then.
    db.execute(
        QStringLiteral("CREATE TRIGGER team_members_left_timers_stop AFTER DELETE ON team_members "
                       "WHEN EXISTS (SELECT 1 FROM auth_users WHERE id = OLD.user_id) BEGIN %1 END;\n"
                       "CREATE TRIGGER team_members_viewer_timers_stop AFTER UPDATE OF role ON "
                       "team_members WHEN NEW.role = 'viewer' AND OLD.role <> 'viewer' BEGIN %2 END;")
            .arg(stopMemberTimersSql(QStringLiteral("OLD")), stopMemberTimersSql(QStringLiteral("NEW"))));
    // The rows' bytes count the new column.
    RowQuota::install(db);
}

// Whether an invoice bills the one-off parts of a line's billing unit (its
// fixed price, minimum charge, call-out fee, materials, fixed discount): a
// follow-up invoice bills time alone, so that voiding the invoice that billed
// them makes them due again. Lines saved before say nothing (null).
void invoiceLineOneOffs(Database& db)
{
    db.execute(QStringLiteral("ALTER TABLE invoice_lines ADD COLUMN one_offs boolean"));
}

// Each step carries a file from the version before it to its own. A change of
// the schema is a new step at the end, never an edit of an earlier one: files
// of every earlier version must come out alike.
const SchemaStep schemaSteps[] = {
    {1, &versionOne},           {2, &versionTwo},
    {3, &uniqueInvoiceNumbers}, {4, &createMailRequests},
    {5, &keptInvoiceRules},     {6, &RowStampMark::createTable},
    {7, &indexedReferences},    {8, &TeamRowsSchema::install},
    {9, &timerRunners},         {10, &invoiceLineOneOffs},
};

int storedVersion(Database& db)
{
    Statement version = db.prepare(QStringLiteral("PRAGMA user_version"));
    return version.step() ? int(version.integer(0)) : 0;
}

DataFileSchema::NewerFile newerFile(const QString& path, int version)
{
    return DataFileSchema::NewerFile(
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

qint64 pragmaNumber(Database& db, const char* name)
{
    Statement value = db.prepare(QStringLiteral("PRAGMA %1").arg(QLatin1String(name)));
    return value.step() ? value.integer(0) : 0;
}

bool holdsTables(Database& db)
{
    Statement table = db.prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' LIMIT 1"));
    return table.step();
}

// The log's size kept after a checkpoint (bytes).
constexpr qint64 journalSizeLimit = 16 * 1024 * 1024;

// How far an upgrade is, told now and then while its statements run. The
// work is not known in advance; it is taken as the pages written to the log,
// against the pages the file holds for each pass that writes the file anew
// (the steps that make tables anew, and a VACUUM).
class UpgradeProgress
{
public:
    UpgradeProgress(Database& db, std::function<void(double)> report, int passes)
        : m_db(db)
        , m_report(std::move(report))
        , m_expectedPages(std::max<qint64>(1, pragmaNumber(db, "page_count") * passes))
    {
        if (m_report)
            sqlite3_progress_handler(m_db.handle(), stepsBetweenLooks, &UpgradeProgress::look, this);
    }
    ~UpgradeProgress() { sqlite3_progress_handler(m_db.handle(), 0, nullptr, nullptr); }
    UpgradeProgress(const UpgradeProgress&) = delete;
    UpgradeProgress& operator=(const UpgradeProgress&) = delete;

    void finish()
    {
        if (m_report)
            m_report(1.0);
    }

private:
    static constexpr int stepsBetweenLooks = 10000;
    static constexpr std::chrono::milliseconds betweenReports{250};

    static int look(void* progress)
    {
        static_cast<UpgradeProgress*>(progress)->reportWhenDue();
        return 0;
    }

    void reportWhenDue()
    {
        const auto now = std::chrono::steady_clock::now();
        if (now < m_nextReport)
            return;
        m_nextReport = now + betweenReports;
        int written = 0;
        int highest = 0;
        sqlite3_db_status(m_db.handle(), SQLITE_DBSTATUS_CACHE_WRITE, &written, &highest, 0);
        // Never "done" before it is.
        const double done = std::min(0.99, double(written) / double(m_expectedPages));
        if (done > m_reported) {
            m_reported = done;
            m_report(done);
        }
    }

    Database& m_db;
    std::function<void(double)> m_report;
    qint64 m_expectedPages;
    double m_reported = -1;
    std::chrono::steady_clock::time_point m_nextReport = std::chrono::steady_clock::now();
};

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

// The pages of the file that no rows use: those of the tables an upgrade
// made anew, and of rows deleted since. The file keeps them until VACUUM
// writes it anew, which needs about twice the file's used size on its disk
// for a while (the copy, then the log that carries it back; SQLite's
// temporary files are kept beside the data file for this). Interrupted, the
// VACUUM leaves the file as it was: it comes into the file through the log.
struct FreePages
{
    qint64 bytes = 0;
    qint64 fileBytes = 0;
    qint64 needed = 0; // free on the disk for a VACUUM
};

FreePages freePages(Database& db)
{
    const qint64 pageSize = pragmaNumber(db, "page_size");
    const qint64 pages = pragmaNumber(db, "page_count");
    const qint64 free = pragmaNumber(db, "freelist_count");
    return {free * pageSize, pages * pageSize, 2 * (pages - free) * pageSize};
}

QString mainPath(Database& db)
{
    return QString::fromUtf8(sqlite3_db_filename(db.handle(), "main"));
}

// Whether the file's disk has room to give the free pages back; says so on
// standard error when it has not (later rows reuse them meanwhile).
bool roomToGiveBack(Database& db, const FreePages& free)
{
    const QString path = mainPath(db);
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    if (disk.bytesAvailable() >= free.needed)
        return true;
    std::fprintf(stderr,
                 "vornelo-server: %lld MB of %s stay unused: giving them back needs %lld MB free on "
                 "its disk\n",
                 (long long)(free.bytes >> 20), qPrintable(path), (long long)(free.needed >> 20));
    return false;
}

// At a start that upgrades nothing, a file gives its free pages back when they
// are a large share of it: the final VACUUM of an upgrade that was
// interrupted, an upgrade by a release that kept them, or many rows deleted.
// A small share stays: later rows reuse it, and a VACUUM at every start would
// cost more than it gives.
constexpr qint64 leastFreeBytesGivenBack = 8 * 1024 * 1024;
constexpr int freeShareGivenBackPercent = 25;

bool worthGivingBack(const FreePages& free)
{
    return free.bytes >= leastFreeBytesGivenBack &&
           free.bytes * 100 >= free.fileBytes * freeShareGivenBackPercent;
}

} // namespace

namespace DataFileSchema {

void keepTemporaryFilesBeside(const QString& dataFile)
{
    // Read by SQLite whenever it makes a temporary file: set while no
    // connection is open.
    const QByteArray folder = QFileInfo(dataFile).absolutePath().toUtf8();
    sqlite3_free(sqlite3_temp_directory);
    sqlite3_temp_directory = sqlite3_mprintf("%s", folder.constData());
}

int latestVersion()
{
    return std::end(schemaSteps)[-1].version;
}

namespace {

// SQLite's file header: user_version is the big-endian number at byte 60.
std::optional<int> versionInHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return 0;
    const auto byte = [&header](int at) { return quint32(quint8(header.at(at))); };
    return int(byte(60) << 24 | byte(61) << 16 | byte(62) << 8 | byte(63));
}

int versionThroughSqlite(const QString& path)
{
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
    return version;
}

} // namespace

void refuseNewer(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    // Without a log beside it, the file's header holds its version: read
    // there, the file gets no log and no shared-memory file made beside it.
    // A log that holds pages may hold a later version: SQLite reads through it.
    const std::optional<int> header = versionInHeader(path);
    const int version =
        header && QFileInfo(path + QStringLiteral("-wal")).size() == 0 ? *header : versionThroughSqlite(path);
    if (version > latestVersion())
        throw newerFile(path, version);
}

void open(Database& db, const UpgradeReports& reports)
{
    RestSchema::installFunctions(db);
    // A large transaction grows the log; after the next checkpoint it is cut
    // back to this size instead of keeping its largest.
    db.execute(QStringLiteral("PRAGMA journal_size_limit = %1").arg(journalSizeLimit));
    const int version = storedVersion(db);
    // A new file has nothing to carry forward, and nothing to tell.
    const bool upgrading = version < latestVersion() && holdsTables(db);
    // The steps of version 1 make every table anew: the old ones' pages are given back after them.
    const bool rebuilds = upgrading && version < 1;
    const FreePages free = freePages(db);
    // Told as an upgrade: it takes a while, and whoever started the server waits for it alike.
    const bool compacts =
        version <= latestVersion() && !rebuilds && worthGivingBack(free) && roomToGiveBack(db, free);
    if (compacts) {
        std::fprintf(stderr, "vornelo-server: %lld MB of %s (%lld %%) hold no rows; giving them back\n",
                     (long long)(free.bytes >> 20), qPrintable(mainPath(db)),
                     (long long)(free.bytes * 100 / std::max<qint64>(1, free.fileBytes)));
    }
    if (version == latestVersion() && !compacts) {
        RowStampMark::continueAfterStored(db);
        return;
    }
    if ((upgrading || compacts) && reports.started)
        reports.started(version, std::max(version, latestVersion()));
    UpgradeProgress progress(db, upgrading || compacts ? reports.progressed : nullptr,
                             rebuilds   ? 3
                             : compacts ? 2
                                        : 1);
    if (version != latestVersion()) {
        carryForward(db);
        // What the upgrade wrote to the log goes into the file, and the log is
        // emptied, before a VACUUM fills it again.
        db.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    const FreePages left = rebuilds ? freePages(db) : FreePages{};
    if (compacts || (left.bytes > 0 && roomToGiveBack(db, left))) {
        db.execute(QStringLiteral("VACUUM"));
        db.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    progress.finish();
    RowStampMark::continueAfterStored(db);
}

} // namespace DataFileSchema
