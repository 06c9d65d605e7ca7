/*
 * Builds the areas around one store and decides who may write the shared error banner. A flag
 * beside the text tells whether a reload or another operation wrote it, so a reload replaces or
 * clears just its own message.
 */
#include "store/AppStore.h"

#include <algorithm>

AppStore::AppStore(qint64 pageSize, QObject* parent)
    : QObject(parent)
    , m_pageSize(pageSize)
    , m_account(*this)
    , m_tasks(*this)
    , m_entries(*this)
    , m_trips(*this)
    , m_billing(*this)
    , m_projects(*this)
    , m_teams(*this)
    , m_invoices(*this)
    , m_clients(*this)
    , m_travel(*this)
    , m_assistant(*this)
    , m_onboarding(*this)
    , m_sync(*this)
{}

AppStore::~AppStore() = default;

void AppStore::setLastError(std::optional<QString> text)
{
    m_lastErrorIsRefresh = false;
    m_lastError = std::move(text);
}

void AppStore::setRefreshError(QString text, quint64 refresh)
{
    // With reload 2 succeeded, a late failure of reload 1 is dropped (1 < 2).
    if (refresh < m_lastRefreshSucceeded || (m_lastError() && !m_lastErrorIsRefresh))
        return;
    m_lastError = std::move(text);
    m_lastErrorIsRefresh = true;
}

void AppStore::clearRefreshError(quint64 refresh)
{
    // Recorded even when another message stays; the maximum keeps a late reload 1 from lowering
    // the mark below 2.
    m_lastRefreshSucceeded = std::max(m_lastRefreshSucceeded, refresh);
    if (m_lastError() && !m_lastErrorIsRefresh)
        return;
    m_lastError = std::nullopt;
    m_lastErrorIsRefresh = false;
}

void AppStore::clearFailureOf(const QString& failurePrefix)
{
    // An empty prefix would match every message, hence the first test.
    if (failurePrefix.isEmpty() || m_failuresKept > 0 || m_lastErrorIsRefresh || !m_lastError() ||
        !m_lastError()->startsWith(failurePrefix))
        return;
    m_lastError = std::nullopt;
}

void AppStore::setAiProgress(std::optional<QString> text)
{
    m_aiProgress = std::move(text);
}

void AppStore::setProfile(std::optional<Profile> profile)
{
    m_profile = std::move(profile);
}

#include "moc_AppStore.cpp"
