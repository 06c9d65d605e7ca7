#pragma once

#include "store/AppStore.h"

// Puts values straight into a store's areas, as a reload or an operation on
// the server would leave them, for tests that run without one. The areas
// let it in as a friend; the application has no such way.
class StoreSeed
{
public:
    static void trips(AppStore& store, QList<Trip> trips) { store.trips().m_trips = std::move(trips); }
    static void tripRoutes(AppStore& store, QHash<QString, QString> routes)
    {
        store.trips().m_tripRoutes = std::move(routes);
    }
    // The trips and the billed trips as after their first successful loads.
    static void tripsLoaded(AppStore& store)
    {
        store.trips().m_tripsReady = true;
        store.trips().m_billedTripsReady = true;
    }
    static void billedTripIds(AppStore& store, QSet<QString> ids)
    {
        store.trips().m_billedTripIds = std::move(ids);
    }

    static void billedEntryIds(AppStore& store, QSet<QString> ids)
    {
        store.billing().m_billedEntryIds = std::move(ids);
    }
    // The unbilled entries as a successful load leaves them.
    static void unbilledEntries(AppStore& store, QList<TimeEntry> entries)
    {
        store.billing().m_unbilledEntries = std::move(entries);
        store.billing().m_unbilledReady = true;
    }

    // What valid invoices bill, as a read of the billed lines leaves it.
    static void billedMoney(AppStore& store, BilledMoney money)
    {
        store.billing().m_billedMoney = std::move(money);
    }

    // A failed read of what was billed before.
    static void billingError(AppStore& store, QString message)
    {
        store.billing().m_priorBillingError = std::move(message);
    }

    static void projects(AppStore& store, QList<Project> projects)
    {
        store.account().replaceProjects(std::move(projects));
    }
    // A project row as the answer to a write of the store brings it: a new
    // one first, a changed one in place.
    static void newProject(AppStore& store, const Project& project)
    {
        store.account().putProjectFirst(project);
    }
    static void changedProject(AppStore& store, const Project& project)
    {
        store.account().replaceProjectIfPresent(project);
    }
    static void teams(AppStore& store, QList<Team> teams) { store.account().m_teams = std::move(teams); }
    static void membersByTeam(AppStore& store, QHash<QString, QList<TeamMember>> members)
    {
        store.account().m_membersByTeam = std::move(members);
    }
    static void clients(AppStore& store, QList<Client> clients)
    {
        store.account().m_clients = std::move(clients);
    }

    static void currentUserId(AppStore& store, std::optional<QString> id)
    {
        store.sync().m_currentUserId = std::move(id);
    }
    static void lastRefreshedAt(AppStore& store, std::optional<QDateTime> moment)
    {
        store.sync().m_lastRefreshedAt = std::move(moment);
    }
    static void realtimeConnected(AppStore& store, bool connected)
    {
        store.sync().m_realtimeConnected = connected;
    }
};
