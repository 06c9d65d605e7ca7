#pragma once

#include "records/Profile.h"
#include "store/AccountData.h"
#include "store/AssistantArea.h"
#include "store/BillingArea.h"
#include "store/ClientArea.h"
#include "store/EntryArea.h"
#include "store/InvoiceArea.h"
#include "store/OnboardingArea.h"
#include "store/ProjectArea.h"
#include "store/Published.h"
#include "store/SyncArea.h"
#include "store/TaskArea.h"
#include "store/TeamArea.h"
#include "store/TravelArea.h"
#include "store/TripArea.h"
#include "store/ViewState.h"

#include <QObject>
#include <QString>

#include <optional>

// The one in-memory model of the signed-in user's data and of the
// presentation state that the windows share, made of areas that each own
// their values and operations: tasks and the running timer, time entries,
// trips, billing bookkeeping, project writes, teams, invoices, clients,
// travel, the AI assistant's side, live sync with the full reload,
// onboarding, the account's rows, and the view state. The store creates, wires and
// holds them for its whole life, and keeps the state every area shares: the
// error banner, the AI progress line and the profile. Everything lives on
// the main thread; each value emits its `<value>Changed()` signal after every
// assignment, also of an equal value.
class AppStore : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 defaultPageSize = 1000;

    // `pageSize`: the rows asked for per request of every read that can hold
    // more; the hosted backend answers at most 1,000.
    explicit AppStore(qint64 pageSize = defaultPageSize, QObject* parent = nullptr);
    ~AppStore() override;

    qint64 pageSize() const { return m_pageSize; }

    TaskArea& tasks() { return m_tasks; }
    const TaskArea& tasks() const { return m_tasks; }
    EntryArea& entries() { return m_entries; }
    const EntryArea& entries() const { return m_entries; }
    TripArea& trips() { return m_trips; }
    const TripArea& trips() const { return m_trips; }
    BillingArea& billing() { return m_billing; }
    const BillingArea& billing() const { return m_billing; }
    SyncArea& sync() { return m_sync; }
    const SyncArea& sync() const { return m_sync; }
    ProjectArea& projects() { return m_projects; }
    const ProjectArea& projects() const { return m_projects; }
    TeamArea& teams() { return m_teams; }
    InvoiceArea& invoices() { return m_invoices; }
    const InvoiceArea& invoices() const { return m_invoices; }
    ClientArea& clients() { return m_clients; }
    TravelArea& travel() { return m_travel; }
    const TravelArea& travel() const { return m_travel; }
    AssistantArea& assistant() { return m_assistant; }
    const AssistantArea& assistant() const { return m_assistant; }
    OnboardingArea& onboarding() { return m_onboarding; }
    AccountData& account() { return m_account; }
    const AccountData& account() const { return m_account; }
    ViewState& view() { return m_view; }
    const ViewState& view() const { return m_view; }

    // The text of the main window's error banner: a failed operation's fixed
    // English prefix and the error's text. Cleared by dismissing the banner.
    const std::optional<QString>& lastError() const { return m_lastError(); }
    void setLastError(std::optional<QString> text);
    // The number of a full reload that begins now, for the two calls below.
    quint64 beginRefresh() { return ++m_refreshesBegun; }
    // A full reload's failure, shown unless the banner tells of something
    // else (a write that failed or waits for its answer), which stays until
    // it is dismissed or replaced by another write's message. A reload that
    // began before one that has succeeded since is out of date: its failure
    // is not shown.
    void setRefreshError(QString text, quint64 refresh);
    // Takes a full reload's failure out of the banner after a reload that
    // succeeded; a write's message stays.
    void clearRefreshError(quint64 refresh);
    // Takes the failure of the operation that `failurePrefix` names ("Stop
    // timer failed: ") out of the banner after that operation succeeded; the
    // message of any other operation stays; while a batch of writes runs
    // (FailuresKept), the failure of one of them stays too.
    void clearFailureOf(const QString& failurePrefix);
    // A progress line shown while an AI answer is being applied.
    const std::optional<QString>& aiProgress() const { return m_aiProgress(); }
    void setAiProgress(std::optional<QString> text);
    // The signed-in user's profile row.
    const std::optional<Profile>& profile() const { return m_profile(); }
    void setProfile(std::optional<Profile> profile);
    // The signed-in session whose rows the store holds, counted up at every
    // end of one (a sign-out, a switch to another account). A read belongs to
    // the session it started in: once that one has ended, its rows and its
    // failure stay out of the store (StoreOperation::Guard).
    quint64 session() const { return m_session; }
    void endSession() { ++m_session; }

signals:
    void lastErrorChanged();
    void aiProgressChanged();
    void profileChanged();

private:
    friend class FailuresKept;

    template <typename T>
    using Value = Published<AppStore, T>;

    Value<std::optional<QString>> m_lastError{this, &AppStore::lastErrorChanged};
    bool m_lastErrorIsRefresh = false;
    quint64 m_refreshesBegun = 0;
    quint64 m_lastRefreshSucceeded = 0;
    int m_failuresKept = 0;
    Value<std::optional<QString>> m_aiProgress{this, &AppStore::aiProgressChanged};
    Value<std::optional<Profile>> m_profile{this, &AppStore::profileChanged};
    quint64 m_session = 0;
    const qint64 m_pageSize;

    // Destroyed in reverse order: sync first, so that nothing it stops reaches a gone area.
    ViewState m_view;
    AccountData m_account;
    TaskArea m_tasks;
    EntryArea m_entries;
    TripArea m_trips;
    BillingArea m_billing;
    ProjectArea m_projects;
    TeamArea m_teams;
    InvoiceArea m_invoices;
    ClientArea m_clients;
    TravelArea m_travel;
    AssistantArea m_assistant;
    OnboardingArea m_onboarding;
    SyncArea m_sync;
};
