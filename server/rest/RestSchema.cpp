#include "RestSchema.h"

#include "core/Database.h"
#include "core/Timestamps.h"

#include <algorithm>
#include <sqlite3.h>

namespace {

struct SchemaTable
{
    const char* name;
    const char* columns;
};

// The tables of schema version 1, which later versions change by steps of
// their own (DataFileSchema), never here.
//
// {now} and {uuid} stand for the expressions below. jsonb columns hold valid
// JSON text only, whoever writes them. Timestamps are stored in the form the
// answers show ("2026-12-13T06:49:19.123456+00:00"), so that text order is
// time order; UUIDs in lower case.
//
// Deleting a user (auth_users) deletes all of their rows. Deleting a project
// deletes its tasks and their time entries; deleting an invoice deletes its
// lines and its entry and trip links. Other references are cleared.
const SchemaTable schemaTables[] = {
    {"profiles", R"sql(
    id uuid NOT NULL PRIMARY KEY REFERENCES auth_users(id) ON DELETE CASCADE,
    email text,
    display_name text,
    default_hourly_rate double precision,
    currency text,
    language text,
    travel jsonb
        CONSTRAINT profiles_travel_check CHECK (travel IS NULL OR json_valid(travel)),
    onboarding jsonb
        CONSTRAINT profiles_onboarding_check CHECK (onboarding IS NULL OR json_valid(onboarding)),
    onboarding_complete boolean NOT NULL DEFAULT 0,
    timezone text,
    created_at timestamptz NOT NULL DEFAULT ({now}),
    updated_at timestamptz NOT NULL DEFAULT ({now})
)sql"},
    {"teams", R"sql(
    id uuid NOT NULL PRIMARY KEY DEFAULT ({uuid}),
    owner_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    name text NOT NULL,
    created_at timestamptz NOT NULL DEFAULT ({now})
)sql"},
    {"team_members", R"sql(
    team_id uuid NOT NULL REFERENCES teams(id) ON DELETE CASCADE,
    user_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    email text NOT NULL,
    role text NOT NULL DEFAULT 'viewer'
        CONSTRAINT team_members_role_check CHECK (role IN ('owner', 'editor', 'viewer')),
    invited_at timestamptz DEFAULT ({now}),
    accepted_at timestamptz,
    PRIMARY KEY (team_id, user_id)
)sql"},
    {"projects", R"sql(
    id uuid NOT NULL PRIMARY KEY DEFAULT ({uuid}),
    user_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    team_id uuid REFERENCES teams(id) ON DELETE SET NULL,
    name text NOT NULL,
    description text,
    hourly_rate double precision,
    total_price double precision,
    status text NOT NULL DEFAULT 'active'
        CONSTRAINT projects_status_check CHECK (status IN ('active', 'archived', 'completed')),
    billing jsonb
        CONSTRAINT projects_billing_check CHECK (billing IS NULL OR json_valid(billing)),
    created_at timestamptz NOT NULL DEFAULT ({now}),
    updated_at timestamptz NOT NULL DEFAULT ({now})
)sql"},
    {"tasks", R"sql(
    id uuid NOT NULL PRIMARY KEY DEFAULT ({uuid}),
    user_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    project_id uuid NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    title text NOT NULL,
    description text,
    status text NOT NULL DEFAULT 'not_started'
        CONSTRAINT tasks_status_check CHECK (status IN ('not_started', 'in_progress', 'completed')),
    priority text NOT NULL DEFAULT 'medium'
        CONSTRAINT tasks_priority_check CHECK (priority IN ('low', 'medium', 'high')),
    due_date date,
    hourly_rate double precision,
    total_price double precision,
    time_spent_seconds bigint NOT NULL DEFAULT 0
        CONSTRAINT tasks_time_spent_seconds_check CHECK (time_spent_seconds >= 0),
    started_at timestamptz,
    attachments jsonb
        CONSTRAINT tasks_attachments_check CHECK (attachments IS NULL OR json_valid(attachments)),
    billing jsonb
        CONSTRAINT tasks_billing_check CHECK (billing IS NULL OR json_valid(billing)),
    created_at timestamptz NOT NULL DEFAULT ({now}),
    updated_at timestamptz NOT NULL DEFAULT ({now})
)sql"},
    // One entry per user, task and start: a timer stop that is sent twice is refused (23505).
    {"time_entries", R"sql(
    id uuid NOT NULL PRIMARY KEY DEFAULT ({uuid}),
    user_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    task_id uuid NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,
    project_id uuid NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    started_at timestamptz NOT NULL,
    ended_at timestamptz NOT NULL,
    duration_seconds bigint NOT NULL DEFAULT 0
        CONSTRAINT time_entries_duration_seconds_check CHECK (duration_seconds >= 0),
    logged_by_user_id uuid REFERENCES auth_users(id) ON DELETE SET NULL,
    logged_by_email text,
    created_at timestamptz NOT NULL DEFAULT ({now}),
    updated_at timestamptz NOT NULL DEFAULT ({now}),
    UNIQUE (user_id, task_id, started_at)
)sql"},
    {"clients", R"sql(
    id uuid NOT NULL PRIMARY KEY DEFAULT ({uuid}),
    user_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    team_id uuid REFERENCES teams(id) ON DELETE SET NULL,
    name text NOT NULL,
    email text,
    phone text,
    address text,
    vat_id text,
    kvk text,
    iban text,
    notes text,
    color_hex text,
    archived boolean NOT NULL DEFAULT 0,
    lat double precision,
    lng double precision,
    place_label text,
    created_at timestamptz NOT NULL DEFAULT ({now}),
    updated_at timestamptz NOT NULL DEFAULT ({now})
)sql"},
    // mode and kind stay free text: rows recorded by the phone application may carry other values.
    {"trips", R"sql(
    id uuid NOT NULL PRIMARY KEY DEFAULT ({uuid}),
    user_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    project_id uuid REFERENCES projects(id) ON DELETE SET NULL,
    task_id uuid REFERENCES tasks(id) ON DELETE SET NULL,
    client_id uuid REFERENCES clients(id) ON DELETE SET NULL,
    started_at timestamptz NOT NULL,
    ended_at timestamptz,
    start_lat double precision,
    start_lng double precision,
    start_label text,
    end_lat double precision,
    end_lng double precision,
    end_label text,
    distance_m bigint NOT NULL DEFAULT 0
        CONSTRAINT trips_distance_m_check CHECK (distance_m >= 0),
    route text,
    mode text NOT NULL DEFAULT 'car',
    source text NOT NULL DEFAULT 'manual',
    kind text NOT NULL DEFAULT 'business',
    billable boolean NOT NULL DEFAULT 0,
    purpose text,
    created_at timestamptz NOT NULL DEFAULT ({now}),
    updated_at timestamptz NOT NULL DEFAULT ({now})
)sql"},
    {"invoice_templates", R"sql(
    id uuid NOT NULL PRIMARY KEY DEFAULT ({uuid}),
    user_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    team_id uuid REFERENCES teams(id) ON DELETE SET NULL,
    name text NOT NULL,
    source_path text,
    content_type text,
    style jsonb
        CONSTRAINT invoice_templates_style_check CHECK (style IS NULL OR json_valid(style)),
    is_default boolean NOT NULL DEFAULT 0,
    created_at timestamptz NOT NULL DEFAULT ({now}),
    updated_at timestamptz NOT NULL DEFAULT ({now})
)sql"},
    {"invoices", R"sql(
    id uuid NOT NULL PRIMARY KEY DEFAULT ({uuid}),
    user_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    team_id uuid REFERENCES teams(id) ON DELETE SET NULL,
    project_id uuid REFERENCES projects(id) ON DELETE SET NULL,
    template_id uuid REFERENCES invoice_templates(id) ON DELETE SET NULL,
    client_id uuid REFERENCES clients(id) ON DELETE SET NULL,
    number text NOT NULL,
    issued_at date NOT NULL DEFAULT (date('now')),
    due_at date,
    currency text NOT NULL DEFAULT 'EUR',
    subtotal double precision NOT NULL DEFAULT 0,
    vat_amount double precision NOT NULL DEFAULT 0,
    total double precision NOT NULL DEFAULT 0,
    status text NOT NULL DEFAULT 'draft'
        CONSTRAINT invoices_status_check CHECK (status IN ('draft', 'sent', 'paid', 'void')),
    client_name text,
    client_email text,
    client_address text,
    notes text,
    cover_note text,
    pdf_path text,
    created_at timestamptz NOT NULL DEFAULT ({now}),
    updated_at timestamptz NOT NULL DEFAULT ({now}),
    period_from date,
    period_to date
)sql"},
    // pool_project_id: a line that bills a project's pool of tasks priced by the project.
    {"invoice_lines", R"sql(
    id uuid NOT NULL PRIMARY KEY DEFAULT ({uuid}),
    invoice_id uuid NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
    task_id uuid REFERENCES tasks(id) ON DELETE SET NULL,
    pool_project_id uuid REFERENCES projects(id) ON DELETE SET NULL,
    title text NOT NULL,
    description text,
    quantity double precision NOT NULL DEFAULT 0,
    unit text,
    unit_price double precision NOT NULL DEFAULT 0,
    amount double precision NOT NULL DEFAULT 0,
    order_index bigint NOT NULL DEFAULT 0,
    created_at timestamptz NOT NULL DEFAULT ({now}),
    vat_rate double precision
)sql"},
    // A time entry or a trip is on at most one invoice; voiding an invoice releases them.
    {"invoice_entries", R"sql(
    id uuid NOT NULL PRIMARY KEY DEFAULT ({uuid}),
    invoice_id uuid NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
    time_entry_id uuid NOT NULL UNIQUE REFERENCES time_entries(id) ON DELETE CASCADE,
    created_at timestamptz NOT NULL DEFAULT ({now})
)sql"},
    {"invoice_trips", R"sql(
    id uuid NOT NULL PRIMARY KEY DEFAULT ({uuid}),
    invoice_id uuid NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
    trip_id uuid NOT NULL UNIQUE REFERENCES trips(id) ON DELETE CASCADE,
    created_at timestamptz NOT NULL DEFAULT ({now})
)sql"},
    // Invoice numbers handed out per user and year (next_invoice_number); not served as rows.
    {"invoice_number_counters", R"sql(
    user_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    year bigint NOT NULL,
    last_number bigint NOT NULL,
    PRIMARY KEY (user_id, year)
)sql"},
};

// The view, the indexes and the triggers of version 1.
const char* const objectsSql = R"sql(
CREATE VIEW IF NOT EXISTS unbilled_time_entries AS
SELECT te.* FROM time_entries te
WHERE NOT EXISTS (
    SELECT 1 FROM invoice_entries ie JOIN invoices i ON i.id = ie.invoice_id
    WHERE ie.time_entry_id = te.id AND i.status <> 'void');

CREATE INDEX IF NOT EXISTS team_members_user_id_idx ON team_members (user_id);
CREATE INDEX IF NOT EXISTS projects_user_id_idx ON projects (user_id);
CREATE INDEX IF NOT EXISTS projects_team_id_idx ON projects (team_id);
CREATE INDEX IF NOT EXISTS tasks_project_id_idx ON tasks (project_id);
CREATE INDEX IF NOT EXISTS tasks_user_id_idx ON tasks (user_id);
CREATE INDEX IF NOT EXISTS time_entries_task_id_idx ON time_entries (task_id);
-- Serves the recent entries in pages, newest first; the owner column lets the
-- rows a page skips be checked without reading them.
CREATE INDEX IF NOT EXISTS time_entries_recent_idx ON time_entries (ended_at, id, user_id);
-- A user's own entries, and a project's entries per user, newest first: a read
-- walks neither anyone else's entries nor, for the projects, the reader's own.
CREATE INDEX IF NOT EXISTS time_entries_user_recent_idx ON time_entries (user_id, ended_at, id);
CREATE INDEX IF NOT EXISTS time_entries_project_user_recent_idx ON time_entries (project_id, user_id, ended_at, id);
CREATE INDEX IF NOT EXISTS teams_owner_id_idx ON teams (owner_id);
CREATE INDEX IF NOT EXISTS clients_user_id_idx ON clients (user_id);
CREATE INDEX IF NOT EXISTS trips_user_id_idx ON trips (user_id);
CREATE INDEX IF NOT EXISTS invoice_templates_user_id_idx ON invoice_templates (user_id);
CREATE INDEX IF NOT EXISTS invoices_user_id_idx ON invoices (user_id);
CREATE INDEX IF NOT EXISTS invoice_lines_invoice_id_idx ON invoice_lines (invoice_id);
CREATE INDEX IF NOT EXISTS invoice_entries_invoice_id_idx ON invoice_entries (invoice_id);
CREATE INDEX IF NOT EXISTS invoice_trips_invoice_id_idx ON invoice_trips (invoice_id);

-- A trigger's refusal starts with the Postgres error code that the row interface answers.
CREATE TRIGGER IF NOT EXISTS invoices_void_is_final
BEFORE UPDATE ON invoices WHEN OLD.status = 'void'
BEGIN
    SELECT RAISE(ABORT, 'P0001 invoice_void_final: a void invoice cannot be changed');
END;

CREATE TRIGGER IF NOT EXISTS invoices_void_releases_links
AFTER UPDATE OF status ON invoices WHEN NEW.status = 'void'
BEGIN
    DELETE FROM invoice_entries WHERE invoice_id = NEW.id;
    DELETE FROM invoice_trips WHERE invoice_id = NEW.id;
END;

-- A trip on an invoice keeps what it was billed for. Its project or task may
-- only go (when they are deleted); labels, purpose, mode and client stay free.
CREATE TRIGGER IF NOT EXISTS trips_invoiced_keep_billing
BEFORE UPDATE OF distance_m, kind, billable, project_id, task_id ON trips
WHEN EXISTS (SELECT 1 FROM invoice_trips WHERE trip_id = OLD.id)
    AND (NEW.distance_m IS NOT OLD.distance_m OR NEW.kind IS NOT OLD.kind OR NEW.billable IS NOT OLD.billable
         OR (NEW.project_id IS NOT OLD.project_id AND NEW.project_id IS NOT NULL)
         OR (NEW.task_id IS NOT OLD.task_id AND NEW.task_id IS NOT NULL))
BEGIN
    SELECT RAISE(ABORT, 'P0001 trip_invoiced: a trip on an invoice keeps its distance, kind, charging and work');
END;

CREATE TRIGGER IF NOT EXISTS teams_owner_is_member
AFTER INSERT ON teams
BEGIN
    INSERT INTO team_members (team_id, user_id, email, role, invited_at, accepted_at)
    VALUES (NEW.id, NEW.owner_id,
            COALESCE((SELECT email FROM auth_users WHERE id = NEW.owner_id), ''),
            'owner', {now}, {now});
END;

CREATE TRIGGER IF NOT EXISTS team_members_limit
BEFORE INSERT ON team_members
WHEN (SELECT count(*) FROM team_members WHERE team_id = NEW.team_id) >= 10
BEGIN
    SELECT RAISE(ABORT, '23514 team member limit reached: a team has at most 10 members');
END;

CREATE TRIGGER IF NOT EXISTS teams_per_owner_limit
BEFORE INSERT ON teams
WHEN (SELECT count(*) FROM teams WHERE owner_id = NEW.owner_id) >= 20
BEGIN
    SELECT RAISE(ABORT, '23514 team limit reached: an account owns at most 20 teams');
END;

-- Invitations a user has not answered yet; more wait until some are.
CREATE TRIGGER IF NOT EXISTS team_members_pending_limit
BEFORE INSERT ON team_members
WHEN NEW.accepted_at IS NULL
    AND (SELECT count(*) FROM team_members WHERE user_id = NEW.user_id AND accepted_at IS NULL) >= 20
BEGIN
    SELECT RAISE(ABORT, '23514 invitation limit reached: an account has at most 20 open invitations');
END;

-- An invoice's PDF is the one stored under its own id in its owner's folder.
CREATE TRIGGER IF NOT EXISTS invoices_pdf_path_insert
AFTER INSERT ON invoices
WHEN NEW.pdf_path IS NOT NULL AND NEW.pdf_path IS NOT NEW.user_id || '/invoices/' || NEW.id || '.pdf'
BEGIN
    SELECT RAISE(ABORT, '23514 new row for relation "invoices" violates check constraint "invoices_pdf_path_check"');
END;

CREATE TRIGGER IF NOT EXISTS invoices_pdf_path_update
AFTER UPDATE OF pdf_path, user_id, id ON invoices
WHEN NEW.pdf_path IS NOT NULL AND NEW.pdf_path IS NOT NEW.user_id || '/invoices/' || NEW.id || '.pdf'
BEGIN
    SELECT RAISE(ABORT, '23514 new row for relation "invoices" violates check constraint "invoices_pdf_path_check"');
END;
)sql";

// Who sent an invitation, the declines it met, and the bounds they set
// (schema version 2). The bounds' values are server settings.
const char* const invitationBoundsSql = R"sql(
ALTER TABLE team_members ADD COLUMN invited_by uuid REFERENCES auth_users(id) ON DELETE SET NULL;

-- How often an invitee declined the invitations of an inviter.
CREATE TABLE IF NOT EXISTS team_invitation_declines (
    invitee_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    inviter_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    declines integer NOT NULL,
    PRIMARY KEY (invitee_id, inviter_id)
);

-- The server's settings; the invitation bounds below read theirs here.
CREATE TABLE IF NOT EXISTS server_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);

-- Invitations an account has sent that are not answered yet.
CREATE TRIGGER IF NOT EXISTS team_members_inviter_limit
BEFORE INSERT ON team_members
WHEN NEW.accepted_at IS NULL AND NEW.invited_by IS NOT NULL
    AND (SELECT count(*) FROM team_members WHERE invited_by = NEW.invited_by AND accepted_at IS NULL)
        >= coalesce((SELECT CAST(value AS INTEGER) FROM server_settings
                     WHERE key = 'open_invitations_per_inviter'), 50)
BEGIN
    SELECT RAISE(ABORT, '23514 invitation limit reached: too many invitations of this account wait for an answer');
END;

-- An invitee that declined an inviter often enough gets no more invitations from it.
CREATE TRIGGER IF NOT EXISTS team_members_declined_inviter
BEFORE INSERT ON team_members
WHEN NEW.accepted_at IS NULL AND NEW.invited_by IS NOT NULL
    AND (SELECT declines FROM team_invitation_declines
         WHERE invitee_id = NEW.user_id AND inviter_id = NEW.invited_by)
        >= coalesce((SELECT CAST(value AS INTEGER) FROM server_settings
                     WHERE key = 'declines_that_stop_an_inviter'), 2)
BEGIN
    SELECT RAISE(ABORT, '23514 invitation refused: this account declined your invitations');
END;
)sql";

// row_stamp(): the moment a row is written, later than every stamp given
// before, so that rows made one after another sort in the order they were made
// ("newest first" has no ties between two writes).
void rowStamp(sqlite3_context* context, int, sqlite3_value**)
{
    const QByteArray stamp = Timestamps::rowStamp().toUtf8();
    sqlite3_result_text(context, stamp.constData(), int(stamp.size()), SQLITE_TRANSIENT);
}

// row_stamp_after(stamp): the stamp of a row's next write, past the stamp it
// has, as the hosted backend's trigger stamps an update.
void rowStampAfter(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const QByteArray stamp = Timestamps::rowStampAfter(text ? QString::fromUtf8(text) : QString()).toUtf8();
    sqlite3_result_text(context, stamp.constData(), int(stamp.size()), SQLITE_TRANSIENT);
}

void installRowStamp(Database& db)
{
    int rc = sqlite3_create_function_v2(db.handle(), "row_stamp", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr,
                                        rowStamp, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throw DatabaseError(rc, QStringLiteral("cannot register row_stamp"));
    }
    rc = sqlite3_create_function_v2(db.handle(), "row_stamp_after", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS,
                                    nullptr, rowStampAfter, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throw DatabaseError(rc, QStringLiteral("cannot register row_stamp_after"));
    }
}

QString withExpressions(const char* sql)
{
    QString text = QString::fromUtf8(sql);
    text.replace(QStringLiteral("{now}"), RestSchema::nowExpression());
    text.replace(QStringLiteral("{uuid}"), RestSchema::uuidExpression());
    return text;
}

QString createTableSql(const QString& name, const SchemaTable& table)
{
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(name, withExpressions(table.columns));
}

QStringList columnNames(Database& db, const QString& table)
{
    Statement info = db.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
    info.bind(1, table);
    QStringList names;
    while (info.step())
        names.append(info.text(0));
    return names;
}

bool tableExists(Database& db, const QString& table)
{
    Statement find =
        db.prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1"));
    find.bind(1, table);
    return find.step();
}

QString quotedList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted.append(QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                      QLatin1Char('"'));
    return quoted.join(QStringLiteral(", "));
}

// Makes the table anew and copies its rows, the columns both forms share
// (a column the older form lacks takes its default): SQLite cannot change a
// column's default in place. Its indexes and triggers go with the old table.
void rebuildTable(Database& db, const SchemaTable& table)
{
    const QString name = QString::fromLatin1(table.name);
    const QString rebuilt = name + QStringLiteral("_rebuilt");
    db.execute(createTableSql(rebuilt, table));
    const QStringList oldColumns = columnNames(db, name);
    QStringList shared;
    for (const QString& column : columnNames(db, rebuilt)) {
        if (oldColumns.contains(column))
            shared.append(column);
    }
    const QString columns = quotedList(shared);
    db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(rebuilt, columns, name));
    db.execute(QStringLiteral("DROP TABLE %1").arg(name));
    db.execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(rebuilt, name));
}

// Drops every view or trigger ("view", "trigger").
void dropAll(Database& db, const QString& type)
{
    QStringList names;
    Statement list = db.prepare(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = ?1"));
    list.bind(1, type);
    while (list.step())
        names.append(list.text(0));
    for (const QString& name : names)
        db.execute(QStringLiteral("DROP %1 %2").arg(type.toUpper(), quotedList({name})));
}

} // namespace

namespace RestSchema {

QString nowExpression()
{
    return QStringLiteral("row_stamp()");
}

QString uuidExpression()
{
    return QStringLiteral(
        "(lower(hex(randomblob(4))) || '-' || lower(hex(randomblob(2))) || '-4' || "
        "substr(lower(hex(randomblob(2))), 2) || '-' || substr('89ab', 1 + (random() & 3), 1) || "
        "substr(lower(hex(randomblob(2))), 2) || '-' || lower(hex(randomblob(6))))");
}

void installFunctions(Database& db)
{
    installRowStamp(db);
}

void create(Database& db)
{
    installFunctions(db);
    // The views and triggers of an earlier release read tables that are about
    // to be replaced (and its triggers stamp the old way); they are made again
    // below, as this version writes them.
    dropAll(db, QStringLiteral("view"));
    dropAll(db, QStringLiteral("trigger"));
    for (const SchemaTable& table : schemaTables) {
        const QString name = QString::fromLatin1(table.name);
        if (tableExists(db, name))
            rebuildTable(db, table);
        else
            db.execute(createTableSql(name, table));
    }
    db.execute(withExpressions(objectsSql));
}

void addInvitationBounds(Database& db)
{
    db.execute(QString::fromUtf8(invitationBoundsSql));
}

void setInvitationBounds(Database& db, const InvitationBounds& bounds)
{
    Statement set =
        db.prepare(QStringLiteral("INSERT OR REPLACE INTO server_settings (key, value) VALUES (?1, ?2)"));
    set.bind(1, QStringLiteral("open_invitations_per_inviter"))
        .bind(2, QString::number(bounds.openPerInviter))
        .run();
    set.reset();
    set.bind(1, QStringLiteral("declines_that_stop_an_inviter"))
        .bind(2, QString::number(bounds.declinesThatStopAnInviter))
        .run();
}

const QStringList& relations()
{
    static const QStringList names{
        QStringLiteral("profiles"),
        QStringLiteral("teams"),
        QStringLiteral("team_members"),
        QStringLiteral("projects"),
        QStringLiteral("tasks"),
        QStringLiteral("time_entries"),
        QStringLiteral("clients"),
        QStringLiteral("trips"),
        QStringLiteral("invoice_templates"),
        QStringLiteral("invoices"),
        QStringLiteral("invoice_lines"),
        QStringLiteral("invoice_entries"),
        QStringLiteral("invoice_trips"),
        QStringLiteral("unbilled_time_entries"),
    };
    return names;
}

} // namespace RestSchema
