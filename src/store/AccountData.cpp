/*
 * Holds the account's projects, teams, members, invoices, templates and clients, fills them from
 * paged reads and changes single rows in between. A load looks at its guard after waiting and
 * before it replaces a list, so an answer that comes too late is dropped. Projects and invoices
 * each have a door that notes rows written or deleted here; a reload compares its answer with the
 * changes since its pass was opened, so it does not undo them. A new method that changes a single
 * project or invoice therefore has to note it at the door. Teams, templates and clients have no
 * door, and the next read simply replaces them.
 */
#include "store/AccountData.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "store/AppStore.h"
#include "store/NameHints.h"
#include "store/PagedRead.h"
#include "store/RowQueries.h"
#include "store/RowVersions.h"
#include "store/StoreOperation.h"
#include "store/StoreTexts.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"

#include <QCollator>
#include <QSet>

#include <algorithm>

namespace {

using RowQueries::allColumns;
using RowQueries::allOrderedBy;
using RowQueries::item;

// Builds a filter such as in.(a,b) for the ids a and b. The ids go in as they are, so loadTeams
// passes them through uuidList first. The fixed order keeps pages from overlapping.
QueryItems teamsById(const QStringList& ids)
{
    return {item("select", allColumns()), item("id", QStringLiteral("in.(") + ids.join(u',') + u')'),
            item("order", QStringLiteral("id.asc"))};
}

// The user ids of the task's assignees, in order.
QStringList assigneeIds(const TaskItem& task)
{
    QStringList ids;
    if (task.attachments && task.attachments->assignees) {
        for (const TaskAssignee& assignee : *task.attachments->assignees)
            ids.append(assignee.user_id);
    }
    return ids;
}

} // namespace

AccountData::AccountData(AppStore& store) : m_store(store) {}

void AccountData::clearLocally()
{
    m_projects = {};
    m_teams = {};
    m_membersByTeam = {};
    m_invoices = {};
    m_invoiceTemplates = {};
    m_clients = {};
    m_allClients = {};
}

void AccountData::replaceProjects(QList<Project> projects)
{
    // There is no read to measure from, so no changes are passed, and the rows the call returns
    // are not added to the list. The this-> is needed because the parameter hides the getter of
    // the same name.
    RowVersions::layHeldOver(projects, this->projects(), {});
    m_projects = std::move(projects);
}

void AccountData::applyReloadedProjects(QList<Project> projects, const RowDoor::Pass& read)
{
    // The pass marks when the read began. Rows changed here since then are set against the answer,
    // and those the answer lacks are put in front of it, so a project made while the read ran does
    // not vanish from the list.
    const QList<Project> missing =
        RowVersions::layHeldOver(projects, this->projects(), m_projectDoor.changesSince(read));
    m_projects = missing + projects;
}

void AccountData::upsertProjectLocally(const Project& project)
{
    // An answer that arrives after the deletion must not bring the project back.
    if (m_projectDoor.isDeleted(project.id))
        return;
    m_projects.modify([&](QList<Project>& list) {
        const auto found =
            std::find_if(list.begin(), list.end(), [&](const Project& p) { return p.id == project.id; });
        // An unknown project goes to the end, and a held one is replaced unless the incoming row
        // is older. An older row returns before the note below, since nothing was written.
        if (found == list.end())
            list.append(project);
        else if (!RowVersions::isOlder(project, *found))
            *found = project;
        else
            return;
        m_projectDoor.noteWritten(project.id);
    });
}

void AccountData::removeProjectLocally(const QString& projectId)
{
    // Noted even when the project is not in the list, so that a late upsert or put of it is
    // refused.
    m_projectDoor.noteDeleted(projectId);
    m_projects.modify(
        [&](QList<Project>& list) { list.removeIf([&](const Project& p) { return p.id == projectId; }); });
}

// Goes from the cheapest test to the dearest: the project's own user or a project without a team,
// then the team's owner, then a member with the owner role. Nobody signed in means false, and so
// does a team whose members are not loaded, unless an earlier test has already said yes.
bool AccountData::isProjectAdmin(const Project& project) const
{
    const std::optional<QString>& me = m_store.sync().currentUserId();
    if (!me)
        return false;
    if (project.user_id == *me || !project.team_id)
        return true;

    const QString& teamId = *project.team_id;
    const QList<Team>& knownTeams = teams();
    const auto team =
        std::find_if(knownTeams.cbegin(), knownTeams.cend(), [&](const Team& t) { return t.id == teamId; });
    if (team != knownTeams.cend() && team->owner_id == *me)
        return true;

    const auto members = membersByTeam().constFind(teamId);
    if (members == membersByTeam().cend())
        return false;
    const auto mine = std::find_if(members->cbegin(), members->cend(),
                                   [&](const TeamMember& m) { return m.user_id == *me; });
    return mine != members->cend() && mine->role == TeamRole::owner;
}

// Null for inProjects means the held projects; a caller can pass another list to judge against. A
// task whose project is not in that list is seen only by its own user. Otherwise a project admin
// sees it, and so do the task's user and its assignees.
bool AccountData::canSeeTask(const TaskItem& task, const QList<Project>* inProjects) const
{
    const QList<Project>& searched = inProjects ? *inProjects : projects();
    const auto project = std::find_if(searched.cbegin(), searched.cend(),
                                      [&](const Project& p) { return p.id == task.project_id; });
    const std::optional<QString>& me = m_store.sync().currentUserId();
    if (project == searched.cend())
        return me && *me == task.user_id;
    if (isProjectAdmin(*project))
        return true;
    if (!me)
        return false;
    return task.user_id == *me || assigneeIds(task).contains(*me);
}

std::optional<QString> AccountData::memberEmail(const QString& userId) const
{
    for (const QList<TeamMember>& members : membersByTeam()) {
        for (const TeamMember& member : members) {
            // A user may be in several teams, with an empty email in one of them, so the search
            // goes on until it finds a filled one.
            if (member.user_id == userId && !member.email.isEmpty())
                return member.email;
        }
    }
    return std::nullopt;
}

QString AccountData::teammateName(const QString& userId) const
{
    return memberEmail(userId).value_or(teamWorkText(QStringLiteral("aTeammate"), Loc::currentCode()));
}

// Compares the members still held with those just read, so it has to run before the held ones are
// replaced. Only an accepted membership counts: an invitation that was withdrawn is not a team
// left. Owners are skipped. If the user was an accepted member of A and B and the new rows show
// only A, the result is the name of B.
QStringList AccountData::teamsLeft(const QString& userId,
                                   const QHash<QString, QList<TeamMember>>& membersNow) const
{
    QStringList left;
    for (const Team& team : teams()) {
        if (team.owner_id == userId)
            continue;
        const auto member = [&](const QList<TeamMember>& members) {
            return std::any_of(members.cbegin(), members.cend(), [&](const TeamMember& m) {
                return m.user_id == userId && m.accepted_at.has_value();
            });
        };
        if (member(membersByTeam().value(team.id)) && !member(membersNow.value(team.id)))
            left.append(team.name);
    }
    return left;
}

QCoro::Task<void> AccountData::loadTeams(AuthStore& auth)
{
    const StoreOperation::Guard guard(this, &m_store, auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!guard || !token || !auth.userId())
        co_return;
    const qint64 pageSize = m_store.pageSize();
    try {
        QList<Team> found = co_await PagedRead::selectAll<Team>(
            QStringLiteral("teams"), *token, allOrderedBy(QStringLiteral("created_at.desc,id.desc")),
            pageSize);
        const QList<TeamMember> members = co_await PagedRead::selectAll<TeamMember>(
            QStringLiteral("team_members"), *token,
            allOrderedBy(QStringLiteral("team_id.asc,user_id.asc,email.asc")), pageSize);

        // Collects the teams that appear among the member rows but not in the team list, each
        // once. With team A read and member rows for A, B and B, only B is asked for.
        QSet<QString> known;
        for (const Team& team : found)
            known.insert(team.id);
        QStringList missing;
        for (const TeamMember& member : members) {
            if (!known.contains(member.team_id) && !missing.contains(member.team_id))
                missing.append(member.team_id);
        }
        missing = Supabase::uuidList(missing);
        if (!missing.isEmpty()) {
            const QList<Team> more = co_await PagedRead::selectAll<Team>(QStringLiteral("teams"), *token,
                                                                         teamsById(missing), pageSize);
            for (const Team& team : more) {
                if (!known.contains(team.id)) {
                    known.insert(team.id);
                    found.append(team);
                }
            }
        }
        // The reads above fill only local lists, so one check here, before the first held list
        // changes, covers them all.
        if (!guard)
            co_return;
        QHash<QString, QList<TeamMember>> byTeam;
        for (const TeamMember& member : members)
            byTeam[member.team_id].append(member);
        // Has to come before the assignments below, as it needs the old teams and members to
        // compare with.
        const QStringList left = teamsLeft(auth.userId().value_or(QString()), byTeam);
        // Read again at every pass of the safety poll: told only when changed.
        if (found != teams())
            m_teams = std::move(found);
        if (byTeam != membersByTeam())
            m_membersByTeam = std::move(byTeam);
        if (!left.isEmpty()) {
            // The team's projects go at the reload; the window says why.
            m_store.setLastError(
                TextFill::braces(teamWorkText(QStringLiteral("leftTeam"), Loc::currentCode()),
                                 {{QStringLiteral("team"), left.join(QStringLiteral(", "))}}));
            m_store.sync().refreshAll(auth);
        }
    } catch (...) {
        guard.fail(StoreTexts::failure(StoreTexts::loadTeamsFailed()));
    }
}

QCoro::Task<void> AccountData::loadInvoices(AuthStore& auth)
{
    const StoreOperation::Guard guard(this, &m_store, auth);
    const bool read = co_await readInvoices(auth);
    // The billed entries are read again only after the invoices were replaced; a failed or dropped
    // read leaves them as they are.
    if (guard && read)
        co_await m_store.billing().reloadBilledEntrySet(auth);
}

QCoro::Task<bool> AccountData::readInvoices(AuthStore& auth)
{
    // Opened before the token is awaited, so that an invoice written or deleted here during either
    // wait counts as changed since the read.
    const RowDoor::Pass read = m_invoiceDoor.open();
    const StoreOperation::Guard guard(this, &m_store, auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!guard || !token)
        co_return false;
    try {
        QList<Invoice> rows = co_await PagedRead::selectAll<Invoice>(
            QStringLiteral("invoices"), *token,
            allOrderedBy(QStringLiteral("issued_at.desc,created_at.desc,id.desc")), m_store.pageSize());
        if (!guard)
            co_return false;
        const QList<Invoice> missing =
            RowVersions::layHeldOver(rows, invoices(), m_invoiceDoor.changesSince(read));
        m_invoices = missing + rows;
        co_return true;
    } catch (...) {
        guard.fail(StoreTexts::failure(StoreTexts::loadInvoicesFailed()));
        co_return false;
    }
}

const QueryItems& AccountData::invoiceTemplatesQuery()
{
    // Built once and handed out by reference, which stays valid for the whole run. Default
    // templates come first, then the newest, and the id settles ties so that pages stay steady.
    static const QueryItems query{item("select", allColumns()),
                                  item("order", QStringLiteral("is_default.desc,created_at.desc,id.desc"))};
    return query;
}

QCoro::Task<void> AccountData::loadInvoiceTemplates(AuthStore& auth)
{
    const StoreOperation::Guard guard(this, &m_store, auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!guard || !token)
        co_return;
    try {
        QList<InvoiceTemplate> rows = co_await PagedRead::selectAll<InvoiceTemplate>(
            QStringLiteral("invoice_templates"), *token, invoiceTemplatesQuery(), m_store.pageSize());
        if (guard)
            m_invoiceTemplates = std::move(rows);
    } catch (...) {
        guard.fail(StoreTexts::failure(StoreTexts::loadInvoiceTemplatesFailed()));
    }
}

QCoro::Task<void> AccountData::loadClients(AuthStore& auth)
{
    const StoreOperation::Guard guard(this, &m_store, auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!guard || !token)
        co_return;
    try {
        const QList<Client> rows = co_await PagedRead::selectAll<Client>(
            QStringLiteral("clients"), *token, allOrderedBy(QStringLiteral("name.asc,id.asc")),
            m_store.pageSize());
        if (!guard)
            co_return;
        // One read feeds both lists: archived clients stay in m_allClients and are left out of
        // m_clients.
        m_allClients = rows;
        QList<Client> active;
        for (const Client& client : rows) {
            if (client.archived == false)
                active.append(client);
        }
        m_clients = std::move(active);
    } catch (...) {
        guard.fail(StoreTexts::failure(StoreTexts::loadClientsFailed()));
    }
}

QStringList AccountData::transcriptionNameHints() const
{
    // Project by project in id order, so that ties in time always come out alike.
    const QHash<QString, QList<TaskItem>>& lists = m_store.tasks().tasksByProject();
    QStringList projectIds = lists.keys();
    projectIds.sort();
    QList<TaskItem> tasks;
    for (const QString& projectId : projectIds)
        tasks.append(lists.value(projectId));
    // The leading :: is needed, as this method hides the free function of the same name.
    return ::transcriptionNameHints(projects(), clients(), tasks);
}

namespace {

// Removes every row with the id of `row` and puts `row` first.
template <typename Row>
void putFirst(QList<Row>& list, const Row& row)
{
    // Removing first makes this work for new and held rows alike: a held row moves to the front
    // and no duplicate remains. Versions are not compared.
    list.removeIf([&](const Row& r) { return r.id == row.id; });
    list.prepend(row);
}

// Replaces the first row with the id of `row`, unless it is a newer
// version of it; false when there is none.
template <typename Row>
bool replaceIfPresent(QList<Row>& list, const Row& row)
{
    const auto found = std::find_if(list.begin(), list.end(), [&](const Row& r) { return r.id == row.id; });
    if (found == list.end())
        return false;
    if (!RowVersions::isOlder(row, *found))
        *found = row;
    // True says that the row is in the list, even when the held version was newer and stayed.
    return true;
}

void putClientInNameOrder(QList<Client>& list, const Client& client)
{
    putFirst(list, client);
    // In the C locale names would be compared by character code, which puts "Émile" after "Zoe";
    // English rules are used instead.
    QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The client was put first and the sort is stable, so it lands before others of an equal name:
    // adding "Beta" to "Acme", "beta" gives "Acme", "Beta", "beta".
    std::stable_sort(list.begin(), list.end(),
                     [&](const Client& a, const Client& b) { return collator.compare(a.name, b.name) < 0; });
}

} // namespace

// Unlike upsertProjectLocally this compares no versions and moves a held project to the front. A
// deleted one stays away here too.
void AccountData::putProjectFirst(const Project& project)
{
    if (m_projectDoor.isDeleted(project.id))
        return;
    m_projectDoor.noteWritten(project.id);
    m_projects.modify([&](QList<Project>& list) { putFirst(list, project); });
}

void AccountData::replaceProjectIfPresent(const Project& project)
{
    const QList<Project>& held = projects();
    const auto found =
        std::find_if(held.cbegin(), held.cend(), [&](const Project& p) { return p.id == project.id; });
    // Decided on the held list before modify is called, so a project that is absent or newer here
    // causes neither a note nor a change.
    if (found == held.cend() || RowVersions::isOlder(project, *found))
        return;
    m_projectDoor.noteWritten(project.id);
    // An index, not the iterator, is carried over, as modify hands out its own list to change.
    const qsizetype index = found - held.cbegin();
    m_projects.modify([&](QList<Project>& list) { list.replace(index, project); });
}

void AccountData::putInvoiceFirst(const Invoice& invoice)
{
    if (m_invoiceDoor.isDeleted(invoice.id))
        return;
    m_invoiceDoor.noteWritten(invoice.id);
    m_invoices.modify([&](QList<Invoice>& list) { putFirst(list, invoice); });
}

void AccountData::putTeamFirst(const Team& team)
{
    m_teams.modify([&](QList<Team>& list) { putFirst(list, team); });
}

void AccountData::replaceInvoiceIfPresent(const Invoice& invoice)
{
    // Works on a copy, so that the held list is not assigned when the invoice is not in it.
    QList<Invoice> list = invoices();
    if (!replaceIfPresent(list, invoice))
        return;
    m_invoiceDoor.noteWritten(invoice.id);
    m_invoices = std::move(list);
}

void AccountData::removeInvoiceLocally(const QString& invoiceId)
{
    // The note makes putInvoiceFirst refuse this invoice if its row arrives later.
    m_invoiceDoor.noteDeleted(invoiceId);
    m_invoices.modify(
        [&](QList<Invoice>& list) { list.removeIf([&](const Invoice& i) { return i.id == invoiceId; }); });
}

void AccountData::putInvoiceTemplateFirst(const InvoiceTemplate& invoiceTemplate)
{
    m_invoiceTemplates.modify([&](QList<InvoiceTemplate>& list) { putFirst(list, invoiceTemplate); });
}

void AccountData::removeInvoiceTemplateLocally(const QString& templateId)
{
    m_invoiceTemplates.modify([&](QList<InvoiceTemplate>& list) {
        list.removeIf([&](const InvoiceTemplate& t) { return t.id == templateId; });
    });
}

void AccountData::addClientLocally(const Client& client)
{
    // An archived client goes only into the full list. Both lists are sorted again, so the client
    // ends up in its place by name and not at the front.
    if (client.archived != true)
        m_clients.modify([&](QList<Client>& list) { putClientInNameOrder(list, client); });
    m_allClients.modify([&](QList<Client>& list) { putClientInNameOrder(list, client); });
}

#include "moc_AccountData.cpp"
