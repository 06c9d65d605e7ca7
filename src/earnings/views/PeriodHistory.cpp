/*
 * Reads the time entries that lie before the store's window and keeps them per task for the period
 * last asked for. need() decides whether a read is required and starts it; the store's account and
 * refresh signals lead back to it. A read takes effect only while its generation is the latest,
 * and a failed one clears the covered span so that a later reload tries again.
 */
#include "earnings/views/PeriodHistory.h"

#include "accounts/AuthStore.h"
#include "records/Clock.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/EarlierEntries.h"
#include "store/FullReload.h"
#include "store/StoreOperation.h"
#include "store/StoreTexts.h"
#include "store/Timestamps.h"

namespace {

// Whether what is read from `covered` on serves a period from `from`.
bool serves(const std::optional<QDateTime>& covered, const std::optional<QDateTime>& from)
{
    // Time read without a start serves every period. Time read from 1 March serves a period from 1
    // April, but not one from 1 February or all time.
    return !covered || (from && *from >= *covered);
}

} // namespace

PeriodHistory::PeriodHistory(AppStore& store, AuthStore& auth, QObject* parent)
    : QObject(parent), m_store(store), m_auth(auth)
{
    connect(&store.sync(), &SyncArea::currentUserIdChanged, this, &PeriodHistory::followAccount);
    connect(&store.sync(), &SyncArea::lastRefreshedAtChanged, this, &PeriodHistory::followStoreWindow);
}

void PeriodHistory::need(const std::optional<QDateTime>& from)
{
    m_wanted = from;
    // The store holds at least the entries from its window's start now on.
    const QDateTime held = FullReload::entryWindowStart(Clock::now());
    if (from && *from >= held)
        return;
    if (m_coveredFrom && serves(*m_coveredFrom, from) && m_before >= held)
        return;
    // Recorded before the read finishes, so that asking again for the same period does not start a
    // second one.
    m_coveredFrom = from;
    // A day into the window, so that only a day's move of the window asks
    // for the entries again; entries read twice count once.
    m_before = held.addDays(1);
    m_account = m_auth.userId();
    m_landed = false;
    // The new generation makes a read still under way discard its result.
    read(from, m_before, ++m_generation);
}

bool PeriodHistory::holdsPeriod() const
{
    // The outer optional is empty when no period was asked for, the inner one when it is all time.
    if (!m_wanted || (*m_wanted && **m_wanted >= FullReload::entryWindowStart(Clock::now())))
        return true;
    return m_landed && m_coveredFrom && serves(*m_coveredFrom, *m_wanted);
}

void PeriodHistory::forget()
{
    m_wanted.reset();
    drop();
}

void PeriodHistory::drop()
{
    ++m_generation;
    m_coveredFrom.reset();
    m_account.reset();
    m_landed = false;
    if (m_entriesByTask.isEmpty())
        return;
    m_entriesByTask.clear();
    emit changed();
}

void PeriodHistory::followAccount()
{
    // Every reload names the user again; only another one counts.
    const std::optional<QString>& shown = m_store.sync().currentUserId();
    if (shown == m_account || !m_wanted)
        return;
    const std::optional<QDateTime> from = *m_wanted;
    drop();
    need(from);
}

void PeriodHistory::followStoreWindow()
{
    const std::optional<QDateTime>& reloaded = m_store.sync().lastRefreshedAt();
    if (!m_wanted || !reloaded)
        return;
    // If the window started on the 10th, m_before lies on the 11th, so a reload whose window
    // starts on the 12th reads again. A failed read has no covered span and gets past this too.
    if (m_coveredFrom && m_before >= FullReload::entryWindowStart(*reloaded))
        return;
    const std::optional<QDateTime> from = *m_wanted;
    m_coveredFrom.reset();
    need(from);
}

QCoro::Task<void> PeriodHistory::read(std::optional<QDateTime> from, QDateTime before, quint64 generation)
{
    const Alive alive(this);
    // The entries and a failure belong to the session the read began in.
    const StoreOperation::Guard session(this, &m_store, m_auth);
    const std::optional<QString> token = co_await m_auth.validToken(30);
    if (!session || generation != m_generation)
        co_return;
    if (!token) {
        m_coveredFrom.reset();
        co_return;
    }
    std::optional<QString> fromText;
    if (from)
        fromText = timestampText(*from);
    const QString beforeText = timestampText(before);
    const qint64 pageSize = m_store.pageSize();
    QList<TimeEntry> entries;
    try {
        entries = co_await EarlierEntries::read(*token, beforeText, fromText, pageSize);
    } catch (...) {
        // A read that was overtaken must not clear the span of its successor or report its
        // failure.
        if (alive && generation == m_generation) {
            m_coveredFrom.reset();
            session.fail(StoreTexts::failure(StoreTexts::loadEarlierTimeFailed()));
        }
        co_return;
    }
    // Checked in this order because m_generation may only be read while the object exists.
    if (!alive || generation != m_generation)
        co_return;
    if (!session) {
        m_coveredFrom.reset();
        co_return;
    }
    QHash<QString, QList<TimeEntry>> byTask;
    for (TimeEntry& entry : entries)
        byTask[entry.task_id].append(std::move(entry));
    m_entriesByTask = std::move(byTask);
    // Set before the signal, so that a listener asking holdsPeriod() already sees the time as
    // arrived.
    m_landed = true;
    emit changed();
}

#include "moc_PeriodHistory.cpp"
