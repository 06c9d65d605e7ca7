#pragma once

#include "backend/QueryItems.h"
#include "records/Client.h"
#include "records/Invoice.h"
#include "records/InvoiceTemplate.h"
#include "records/Project.h"
#include "records/TaskItem.h"
#include "records/Team.h"
#include "store/Published.h"
#include "store/RowDoor.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class AppStore;
class AuthStore;

// The account's rows that the full reload fills and no narrower area owns
// yet: projects, teams with their members, invoices, invoice templates and
// clients, with their loaders and the rules of who may see and administer
// what. Each value emits its `<value>Changed()` signal after every
// assignment, also of an equal value; only this area assigns them.
class AccountData : public QObject
{
    Q_OBJECT

public:
    explicit AccountData(AppStore& store);

    // Every project the user may see; after a reload, most recently updated first.
    const QList<Project>& projects() const { return m_projects(); }
    const QList<Team>& teams() const { return m_teams(); }
    const QHash<QString, QList<TeamMember>>& membersByTeam() const { return m_membersByTeam(); }
    // Newest issue date first.
    const QList<Invoice>& invoices() const { return m_invoices(); }
    // Default templates first.
    const QList<InvoiceTemplate>& invoiceTemplates() const { return m_invoiceTemplates(); }
    // The clients that are not archived.
    const QList<Client>& clients() const { return m_clients(); }
    // Every client, archived ones included.
    const QList<Client>& allClients() const { return m_allClients(); }

    // --- Projects

    // Replaces the projects. Here and below, a row held in a newer version
    // than the one given stays as held (RowVersions).
    void replaceProjects(QList<Project> projects);
    // Replaces the projects with a full reload's, whose read held `read`
    // from before it was sent: a project written here or through the feed
    // since then stays as held (first when the read lacks it) unless the
    // read's copy is newer; one deleted since stays out.
    void applyReloadedProjects(QList<Project> projects, const RowDoor::Pass& read);
    // Held by a request that brings projects, from before it is sent until
    // its rows are in.
    RowDoor::Pass openProjectPass() { return m_projectDoor.open(); }
    // Every list back to empty, as when nobody is signed in.
    void clearLocally();
    // The project was deleted: drops it, and keeps it out of what requests
    // sent before now still bring.
    void removeProjectLocally(const QString& projectId);

    // Whether the signed-in user administers the project: its owner, a
    // personal project, or the owner of its team.
    bool isProjectAdmin(const Project& project) const;
    // Whether the signed-in user may see the task, looked up in `projects`
    // when given, else in the store's projects.
    bool canSeeTask(const TaskItem& task, const QList<Project>* projects = nullptr) const;
    // The address under which the user is in one of the store's teams; none
    // when no membership the store holds shows it.
    std::optional<QString> memberEmail(const QString& userId) const;
    // What the interface calls a teammate: their address, else "a teammate".
    QString teammateName(const QString& userId) const;

    // --- Loaders of the full reload; each reports its own failure

    // A membership of the user that has gone since the last load (they left
    // the team or were removed) is told in the banner, and reloads the rest.
    QCoro::Task<void> loadTeams(AuthStore& auth);
    // Also reloads the billed work after a successful read.
    QCoro::Task<void> loadInvoices(AuthStore& auth);
    // Replaces the invoices alone; true when they were read. Invoices
    // written or deleted since the read was sent stay as held.
    QCoro::Task<bool> readInvoices(AuthStore& auth);
    // Held by a write that brings invoices back, from before it is sent
    // until its rows are in.
    RowDoor::Pass openInvoicePass() { return m_invoiceDoor.open(); }
    QCoro::Task<void> loadInvoiceTemplates(AuthStore& auth);
    static const QueryItems& invoiceTemplatesQuery();
    QCoro::Task<void> loadClients(AuthStore& auth);

    // Vocabulary for speech recognition: project names (newest first), active
    // client names, then open task titles (newest first); at most 100, cleaned.
    QStringList transcriptionNameHints() const;

    // --- Rows that the areas owning their writes put in place. A row put in
    // front replaces any copy of the same id (the realtime echo of a row this
    // device wrote may arrive before the write's own answer); a row replaced
    // in place is not added back when it has gone meanwhile.

    void putTeamFirst(const Team& team);
    void putInvoiceFirst(const Invoice& invoice);
    void replaceInvoiceIfPresent(const Invoice& invoice);
    void removeInvoiceLocally(const QString& invoiceId);
    void putInvoiceTemplateFirst(const InvoiceTemplate& invoiceTemplate);
    void removeInvoiceTemplateLocally(const QString& templateId);
    // Into `allClients` and, unless archived, `clients`, each kept in name
    // order (case ignored, as people sort).
    void addClientLocally(const Client& client);

signals:
    void projectsChanged();
    void teamsChanged();
    void membersByTeamChanged();
    void invoicesChanged();
    void invoiceTemplatesChanged();
    void clientsChanged();
    void allClientsChanged();

private:
    // The names of the teams the user was an accepted member of (not their
    // owner) and is no longer in `membersNow`.
    QStringList teamsLeft(const QString& userId, const QHash<QString, QList<TeamMember>>& membersNow) const;

    friend class StoreSeed;
    // What may put a single project row into the list: the change feed, the
    // store's own writes, which hold a pass of the door while they are out,
    // and the writes made elsewhere, which go through DoorWrite.
    friend class DoorWrite;
    friend class ProjectArea;
    friend class SyncArea;

    // A project from the change feed: replaces the project of the same id in
    // place, else adds it at the end; nothing for a project deleted while
    // requests sent before are out.
    void upsertProjectLocally(const Project& project);

    // A new project, first; nothing for a project deleted while requests
    // sent before are out.
    void putProjectFirst(const Project& project);
    // A changed project, in place; not added back when it has gone meanwhile.
    void replaceProjectIfPresent(const Project& project);

    template <typename T>
    using Value = Published<AccountData, T>;

    AppStore& m_store;
    Value<QList<Project>> m_projects{this, &AccountData::projectsChanged};
    Value<QList<Team>> m_teams{this, &AccountData::teamsChanged};
    Value<QHash<QString, QList<TeamMember>>> m_membersByTeam{this, &AccountData::membersByTeamChanged};
    Value<QList<Invoice>> m_invoices{this, &AccountData::invoicesChanged};
    Value<QList<InvoiceTemplate>> m_invoiceTemplates{this, &AccountData::invoiceTemplatesChanged};
    Value<QList<Client>> m_clients{this, &AccountData::clientsChanged};
    Value<QList<Client>> m_allClients{this, &AccountData::allClientsChanged};
    RowDoor m_projectDoor;
    RowDoor m_invoiceDoor;
};
