#include "RowRules.h"

#include "core/ServerContext.h"

#include <QHash>
#include <QRegularExpression>

namespace RowRules {
namespace {

enum class Roles { any, writers, owners };

QString roleFilter(Roles roles)
{
    switch (roles) {
    case Roles::any:
        return {};
    case Roles::writers:
        return QStringLiteral(" AND rm.role IN ('owner', 'editor')");
    case Roles::owners:
        return QStringLiteral(" AND rm.role = 'owner'");
    }
    return {};
}

// The caller owns the team or is a member with one of the roles. An
// invitation grants nothing until the invitee has accepted it.
QString teamMember(const QString& team, Roles roles)
{
    return QStringLiteral(
               "(EXISTS (SELECT 1 FROM teams rt WHERE rt.id = %1 AND rt.owner_id = ?1) OR "
               "EXISTS (SELECT 1 FROM team_members rm WHERE rm.team_id = %1 AND rm.user_id = ?1 AND "
               "rm.accepted_at IS NOT NULL%2))")
        .arg(team, roleFilter(roles));
}

// The caller may give a membership of the team this role: owners give any
// role, editors make editors and viewers.
QString managesRole(const QString& team, const QString& role)
{
    return QStringLiteral("(%1 OR (%2 AND %3 IN ('editor', 'viewer')))")
        .arg(teamMember(team, Roles::owners), teamMember(team, Roles::writers), role);
}

// The row is the caller's, or shared with a team where the caller has one of the roles.
QString ownedOrTeam(const QString& row, Roles roles)
{
    return QStringLiteral("(%1.user_id = ?1 OR (%1.team_id IS NOT NULL AND %2))")
        .arg(row, teamMember(row + QStringLiteral(".team_id"), roles));
}

// The ids of the projects the caller may read: its own and those of its teams.
QString reachableProjects()
{
    return QStringLiteral(
        "SELECT rp.id FROM projects rp WHERE rp.user_id = ?1 UNION ALL "
        "SELECT rp.id FROM projects rp WHERE rp.team_id IN ("
        "SELECT rt.id FROM teams rt WHERE rt.owner_id = ?1 UNION ALL "
        "SELECT rm.team_id FROM team_members rm WHERE rm.user_id = ?1 AND rm.accepted_at IS NOT NULL)");
}

QString projectAccess(const QString& project, Roles roles)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM projects rp WHERE rp.id = %1 AND %2)")
        .arg(project, ownedOrTeam(QStringLiteral("rp"), roles));
}

QString taskAccess(const QString& task, Roles roles)
{
    const QString projectRule = projectAccess(QStringLiteral("rk.project_id"), roles);
    return QStringLiteral("EXISTS (SELECT 1 FROM tasks rk WHERE rk.id = %1 AND %2)")
        .arg(task,
             roles == Roles::any ? QStringLiteral("(rk.user_id = ?1 OR %1)").arg(projectRule) : projectRule);
}

QString clientAccess(const QString& client)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM clients rc WHERE rc.id = %1 AND %2)")
        .arg(client, ownedOrTeam(QStringLiteral("rc"), Roles::any));
}

QString templateAccess(const QString& invoiceTemplate)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM invoice_templates rv WHERE rv.id = %1 AND %2)")
        .arg(invoiceTemplate, ownedOrTeam(QStringLiteral("rv"), Roles::any));
}

QString invoiceAccess(const QString& invoice, Roles roles)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM invoices ri WHERE ri.id = %1 AND %2)")
        .arg(invoice, ownedOrTeam(QStringLiteral("ri"), roles));
}

// The caller may bill time on the project: it owns the project, or owns or
// edits the project's team.
QString billableProject(const QString& project)
{
    return projectAccess(project, Roles::writers);
}

QString billableEntry(const QString& entry)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM time_entries be WHERE be.id = %1 AND %2)")
        .arg(entry, billableProject(QStringLiteral("be.project_id")));
}

// A trip on a project is billed by whoever may bill the project; one without, by its own user.
QString billableTrip(const QString& trip)
{
    return QStringLiteral(
               "EXISTS (SELECT 1 FROM trips bt WHERE bt.id = %1 AND CASE WHEN bt.project_id IS NULL "
               "THEN bt.user_id = ?1 ELSE %2 END)")
        .arg(trip, billableProject(QStringLiteral("bt.project_id")));
}

// The reference is empty or meets the condition.
QString optional(const QString& column, const QString& condition)
{
    return QStringLiteral("(%1 IS NULL OR %2)").arg(column, condition);
}

QString isCaller(const QString& column)
{
    return column + QStringLiteral(" = ?1");
}

QString c(const QString& alias, const char* column)
{
    return alias + QLatin1Char('.') + QLatin1String(column);
}

Policy ownedTopLevel(Condition extraCheck)
{
    Policy rules;
    rules.ownerColumn = QStringLiteral("user_id");
    rules.sharingColumns = {QStringLiteral("team_id")};
    rules.read = [](const QString& row) { return ownedOrTeam(row, Roles::any); };
    rules.update = [](const QString& row) { return ownedOrTeam(row, Roles::writers); };
    rules.remove = [](const QString& row) { return ownedOrTeam(row, Roles::owners); };
    rules.check = [extraCheck](const QString& row) {
        const QString team = optional(c(row, "team_id"), teamMember(c(row, "team_id"), Roles::writers));
        return extraCheck ? team + QStringLiteral(" AND ") + extraCheck(row) : team;
    };
    return rules;
}

Policy invoicePart(Condition extraCheck)
{
    Policy rules;
    rules.read = [](const QString& row) { return invoiceAccess(c(row, "invoice_id"), Roles::any); };
    rules.update = [](const QString& row) { return invoiceAccess(c(row, "invoice_id"), Roles::writers); };
    rules.remove = rules.update;
    rules.check = [extraCheck](const QString& row) {
        return invoiceAccess(c(row, "invoice_id"), Roles::writers) + QStringLiteral(" AND ") +
               extraCheck(row);
    };
    return rules;
}

// The rows of a delete (?2), as a condition on their rowid.
QString deleted(const QString& row)
{
    return row + QStringLiteral(".rowid IN (SELECT value FROM json_each(?2))");
}

// The time entries that go with deleted rows: the tables to read them from
// (the entries named ke) and the condition that picks them.
struct DeletedEntries
{
    QString from;
    QString where;
};

// Time on an invoice goes only with the invoice (void it or delete it).
Policy::Kept billedHoursKept(const DeletedEntries& entries)
{
    return {
        QStringLiteral(
            "SELECT 1 FROM %1 JOIN invoice_entries kl ON kl.time_entry_id = ke.id WHERE %2 LIMIT 1")
            .arg(entries.from, entries.where),
        QStringLiteral("23503"),
        QStringLiteral("billed_hours_kept: time on an invoice stays until the invoice is void or deleted")};
}

// Another account's hours go only with the project's owner (the project's
// or its team's): a member deleting a shared task never takes them.
Policy::Kept othersHoursKept(const DeletedEntries& entries)
{
    return {
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND ke.user_id <> ?1 AND NOT %3 LIMIT 1")
            .arg(entries.from, entries.where, projectAccess(QStringLiteral("ke.project_id"), Roles::owners)),
        QStringLiteral("42501"),
        QStringLiteral("others_hours_kept: the hours of other people go only with the consent of the "
                       "project's owner")};
}

QHash<QString, Policy> makePolicies()
{
    QHash<QString, Policy> policies;

    // Teammates know each other by the e-mail address of their memberships;
    // a profile (rates, travel settings) stays its user's own.
    Policy profiles;
    profiles.ownerColumn = QStringLiteral("id");
    profiles.read = [](const QString& row) { return isCaller(c(row, "id")); };
    profiles.update = profiles.read;
    profiles.remove = profiles.read;
    profiles.check = [](const QString&) { return QStringLiteral("1"); };
    policies.insert(QStringLiteral("profiles"), profiles);

    Policy teams;
    teams.ownerColumn = QStringLiteral("owner_id");
    // An invitee sees the team it is invited to.
    teams.read = [](const QString& row) {
        return QStringLiteral("(%1 OR EXISTS (SELECT 1 FROM team_members ri WHERE ri.team_id = %2 AND "
                              "ri.user_id = ?1))")
            .arg(isCaller(c(row, "owner_id")), c(row, "id"));
    };
    teams.update = [](const QString& row) { return teamMember(c(row, "id"), Roles::owners); };
    teams.remove = teams.update;
    teams.check = profiles.check;
    policies.insert(QStringLiteral("teams"), teams);

    // A membership is added, pending, by someone who manages its role; only
    // its invitee accepts it, and that is all anyone changes of their own
    // membership. Team and user of a membership never change.
    Policy members;
    members.read = [](const QString& row) {
        return QStringLiteral("(%1 OR %2)")
            .arg(isCaller(c(row, "user_id")), teamMember(c(row, "team_id"), Roles::any));
    };
    members.update = [](const QString& row) {
        return QStringLiteral("(%1 OR %2)")
            .arg(isCaller(c(row, "user_id")), managesRole(c(row, "team_id"), c(row, "role")));
    };
    members.remove = [](const QString& row) {
        return QStringLiteral("(%1 OR %2)")
            .arg(isCaller(c(row, "user_id")), teamMember(c(row, "team_id"), Roles::owners));
    };
    members.check = profiles.check;
    members.accountEmailColumn = QStringLiteral("email");
    // Until the invitation is accepted, only the invitee sees whose it is:
    // an invitation by e-mail address never tells the team an account's id.
    // Who sent an invitation is stamped from the token, and the invitee
    // learns it with the rest of the membership.
    members.writerIdColumn = QStringLiteral("invited_by");
    members.hiddenColumns = {QStringLiteral("user_id"), QStringLiteral("invited_by")};
    members.revealed = [](const QString& row) {
        return QStringLiteral("(%1 IS NOT NULL OR %2)")
            .arg(c(row, "accepted_at"), isCaller(c(row, "user_id")));
    };
    members.admit = [](const QString& row) {
        return QStringLiteral("%1 IS NULL AND %2")
            .arg(c(row, "accepted_at"), managesRole(c(row, "team_id"), c(row, "role")));
    };
    members.change = [](const QString& row, const QString& before) {
        const QString accepting = QStringLiteral("%1 = %2 AND %3 IS %4 AND %5 IS %6")
                                      .arg(c(row, "role"), c(before, "role"), c(row, "email"),
                                           c(before, "email"), c(row, "invited_at"), c(before, "invited_at"));
        const QString managing = QStringLiteral("%1 IS %2 AND %3")
                                     .arg(c(row, "accepted_at"), c(before, "accepted_at"),
                                          managesRole(c(row, "team_id"), c(row, "role")));
        // A hidden user reads as null before and after: a write that names
        // it is refused, whether the id it names is right or not.
        return QStringLiteral("%1 = %2 AND %3 IS %4 AND CASE WHEN %5 THEN %6 ELSE %7 END")
            .arg(c(row, "team_id"), c(before, "team_id"), c(row, "user_id"), c(before, "user_id"),
                 isCaller(c(before, "user_id")), accepting, managing);
    };
    // An invitee that deletes its own open invitation declines it; enough
    // declines stop that inviter from inviting the invitee again.
    members.beforeRemove = QStringLiteral(
        "INSERT INTO team_invitation_declines (invitee_id, inviter_id, declines) "
        "SELECT user_id, invited_by, count(*) FROM team_members "
        "WHERE rowid IN (SELECT value FROM json_each(?2)) AND user_id = ?1 AND accepted_at IS NULL "
        "AND invited_by IS NOT NULL AND invited_by <> ?1 GROUP BY user_id, invited_by "
        "ON CONFLICT (invitee_id, inviter_id) DO UPDATE SET declines = declines + excluded.declines");
    policies.insert(QStringLiteral("team_members"), members);

    Policy projects = ownedTopLevel({});
    projects.keptOnRemove = {
        billedHoursKept({QStringLiteral("projects kp JOIN time_entries ke ON ke.project_id = kp.id"),
                         deleted(QStringLiteral("kp"))})};
    policies.insert(QStringLiteral("projects"), projects);
    policies.insert(QStringLiteral("clients"), ownedTopLevel({}));
    policies.insert(QStringLiteral("invoice_templates"), ownedTopLevel({}));
    policies.insert(QStringLiteral("invoices"), ownedTopLevel([](const QString& row) {
                        return optional(c(row, "project_id"),
                                        projectAccess(c(row, "project_id"), Roles::any)) +
                               QStringLiteral(" AND ") +
                               optional(c(row, "client_id"), clientAccess(c(row, "client_id"))) +
                               QStringLiteral(" AND ") +
                               optional(c(row, "template_id"), templateAccess(c(row, "template_id")));
                    }));

    Policy tasks;
    tasks.ownerColumn = QStringLiteral("user_id");
    tasks.read = [](const QString& row) {
        return QStringLiteral("(%1 OR %2)")
            .arg(isCaller(c(row, "user_id")), projectAccess(c(row, "project_id"), Roles::any));
    };
    tasks.update = [](const QString& row) { return projectAccess(c(row, "project_id"), Roles::writers); };
    tasks.remove = tasks.update;
    tasks.check = tasks.update;
    const DeletedEntries entriesOfTasks{QStringLiteral("tasks kk JOIN time_entries ke ON ke.task_id = kk.id"),
                                        deleted(QStringLiteral("kk"))};
    tasks.keptOnRemove = {billedHoursKept(entriesOfTasks), othersHoursKept(entriesOfTasks)};
    tasks.runnerColumn = QStringLiteral("started_by");
    tasks.runStartColumn = QStringLiteral("started_at");
    // A timer another member runs is theirs: nobody else ends, restarts or
    // books it.
    tasks.change = [](const QString& row, const QString& before) {
        return QStringLiteral("(%1 IS NULL OR %2 IS NULL OR %2 = ?1 OR (%3 IS %1 AND %4 IS %5))")
            .arg(c(before, "started_at"), c(before, "started_by"), c(row, "started_at"), c(row, "status"),
                 c(before, "status"));
    };
    policies.insert(QStringLiteral("tasks"), tasks);

    // Read per owner and per project, each served by its own index, so that
    // others' entries are never walked. The project parts leave out the
    // caller's own entries, so that a page neither walks nor gathers them twice.
    Policy entries;
    entries.ownerColumn = QStringLiteral("user_id");
    const auto othersInReach = [](const char* comparison) {
        return [comparison](const QString& row) {
            return QStringLiteral("%1 IN (%2) AND %3 %4 ?1")
                .arg(c(row, "project_id"), reachableProjects(), c(row, "user_id"), QLatin1String(comparison));
        };
    };
    entries.readParts = {[](const QString& row) { return isCaller(c(row, "user_id")); }, othersInReach("<"),
                         othersInReach(">")};
    entries.read = [](const QString& row) {
        return QStringLiteral("(%1 OR %2 IN (%3))")
            .arg(isCaller(c(row, "user_id")), c(row, "project_id"), reachableProjects());
    };
    entries.update = [](const QString& row) {
        return isCaller(c(row, "user_id")) + QStringLiteral(" AND ") +
               projectAccess(c(row, "project_id"), Roles::writers);
    };
    entries.remove = entries.update;
    entries.check = [](const QString& row) {
        return projectAccess(c(row, "project_id"), Roles::writers) + QStringLiteral(" AND ") +
               taskAccess(c(row, "task_id"), Roles::writers);
    };
    entries.writerIdColumn = QStringLiteral("logged_by_user_id");
    entries.writerEmailColumn = QStringLiteral("logged_by_email");
    entries.writerKept = true;
    entries.keptOnRemove = {
        billedHoursKept({QStringLiteral("time_entries ke"), deleted(QStringLiteral("ke"))})};
    policies.insert(QStringLiteral("time_entries"), entries);

    Policy unbilled = entries;
    unbilled.writable = false;
    policies.insert(QStringLiteral("unbilled_time_entries"), unbilled);

    Policy trips;
    trips.ownerColumn = QStringLiteral("user_id");
    trips.read = [](const QString& row) {
        return QStringLiteral("(%1 OR (%2 IS NOT NULL AND %3))")
            .arg(isCaller(c(row, "user_id")), c(row, "project_id"),
                 projectAccess(c(row, "project_id"), Roles::any));
    };
    trips.update = [](const QString& row) { return isCaller(c(row, "user_id")); };
    // A trip on an invoice stays; the schema's trigger keeps what it was billed for.
    trips.remove = [](const QString& row) {
        return isCaller(c(row, "user_id")) +
               QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM invoice_trips it WHERE it.trip_id = %1)")
                   .arg(c(row, "id"));
    };
    trips.check = [](const QString& row) {
        return optional(c(row, "project_id"), projectAccess(c(row, "project_id"), Roles::writers)) +
               QStringLiteral(" AND ") +
               optional(c(row, "task_id"), taskAccess(c(row, "task_id"), Roles::writers)) +
               QStringLiteral(" AND ") + optional(c(row, "client_id"), clientAccess(c(row, "client_id")));
    };
    policies.insert(QStringLiteral("trips"), trips);

    policies.insert(QStringLiteral("invoice_lines"), invoicePart([](const QString& row) {
                        return optional(c(row, "task_id"), taskAccess(c(row, "task_id"), Roles::any)) +
                               QStringLiteral(" AND ") +
                               optional(c(row, "pool_project_id"),
                                        projectAccess(c(row, "pool_project_id"), Roles::any));
                    }));
    policies.insert(QStringLiteral("invoice_entries"),
                    invoicePart([](const QString& row) { return billableEntry(c(row, "time_entry_id")); }));
    policies.insert(QStringLiteral("invoice_trips"),
                    invoicePart([](const QString& row) { return billableTrip(c(row, "trip_id")); }));
    return policies;
}

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

const Policy* policy(const QString& table)
{
    static const QHash<QString, Policy> policies = makePolicies();
    const auto found = policies.find(table);
    return found == policies.end() ? nullptr : &*found;
}

QString source(const Policy& rules, const TableInfo& table)
{
    if (rules.hiddenColumns.isEmpty()) {
        return quoted(table.name);
    }
    static const QString stored = QStringLiteral("s0");
    QStringList columns;
    if (!table.isView) {
        columns.append(QStringLiteral("%1.rowid AS rowid").arg(stored));
    }
    for (const ColumnInfo& column : table.columns) {
        const QString reference = stored + QLatin1Char('.') + quoted(column.name);
        columns.append(rules.hiddenColumns.contains(column.name)
                           ? QStringLiteral("CASE WHEN %1 THEN %2 END AS %3")
                                 .arg(rules.revealed(stored), reference, quoted(column.name))
                           : reference);
    }
    return QStringLiteral("(SELECT %1 FROM %2 AS %3)")
        .arg(columns.join(QStringLiteral(", ")), quoted(table.name), stored);
}

QString insertCheck(const Policy& rules, const QString& alias)
{
    QString check = QLatin1Char('(') + rules.check(alias) + QLatin1Char(')');
    if (rules.admit) {
        check += QStringLiteral(" AND (%1)").arg(rules.admit(alias));
    }
    if (rules.ownerColumn.isEmpty()) {
        return check;
    }
    return isCaller(alias + QLatin1Char('.') + rules.ownerColumn) + QStringLiteral(" AND ") + check;
}

QString updateCheck(const Policy& rules, const QString& alias, const QString& before)
{
    QString check = QStringLiteral("(%1) AND (%2)").arg(rules.update(alias), rules.check(alias));
    if (rules.change) {
        check += QStringLiteral(" AND (%1)").arg(rules.change(alias, before));
    }
    if (!rules.ownerColumn.isEmpty()) {
        // A row keeps its owner: whoever may change it never takes it over.
        check += QStringLiteral(" AND %1.%3 IS %2.%3").arg(alias, before, rules.ownerColumn);
    }
    return check;
}

bool canRead(ServerContext& context, const QString& userId, const QString& table, const QJsonObject& row)
{
    return ReadCheck(context.db()).canRead(userId, table, row);
}

bool ReadCheck::canRead(const QString& userId, const QString& table, const QJsonObject& row)
{
    const Policy* rules = policy(table);
    if (!rules || userId.isEmpty()) {
        return false;
    }
    // Only plain column names become part of the statement; values are bound.
    static const QRegularExpression plainName(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    QStringList columns;
    QList<QJsonValue> values;
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (plainName.match(it.key()).hasMatch()) {
            columns.append(QStringLiteral("?%1 AS %2").arg(values.size() + 2).arg(quoted(it.key())));
            values.append(it.value());
        }
    }
    if (columns.isEmpty()) {
        return false;
    }
    try {
        QString condition = rules->read(QStringLiteral("t0"));
        if (rules->revealed) {
            condition += QStringLiteral(" AND ") + rules->revealed(QStringLiteral("t0"));
        }
        StatementCache::Lease statement =
            m_statements.statement(QStringLiteral("SELECT 1 FROM (SELECT %1) AS t0 WHERE %2")
                                       .arg(columns.join(QStringLiteral(", ")), condition));
        statement->bind(1, userId);
        for (qsizetype i = 0; i < values.size(); ++i) {
            statement->bind(int(i + 2), values.at(i));
        }
        return statement->step();
    } catch (const DatabaseError&) {
        return false; // the row lacks a column that the rule needs
    }
}

} // namespace RowRules
