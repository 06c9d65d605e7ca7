/*
 * Reads from the backend what is billed and what is not, and keeps the results in published
 * values. reloadBilledEntrySet runs the reads of billed entries and lines, which billingState
 * combines, beside the loads of unbilled entries and billed trips, which it waits for last. After
 * a wait the guard is tested before members are written, and a failed read leaves the earlier
 * values in place and sets an error text. The composer requests take their proposed start from the
 * unbilled entries, or from the store's own entries while those are not ready.
 */
#include "store/BillingArea.h"

#include "accounts/AuthStore.h"
#include "backend/Settled.h"
#include "backend/Supabase.h"
#include "records/Clock.h"
#include "records/IsoDate.h"
#include "store/AppStore.h"
#include "store/PagedRead.h"
#include "store/StoreOperation.h"
#include "store/StoreTexts.h"
#include "text/Loc.h"

#include <algorithm>

namespace {

QueryItem billingAreaItem(const char* name, const QString& value)
{
    return QueryItem{QString::fromLatin1(name), value};
}

// Query lists are made outside the coroutines: GCC 12 cannot keep a braced
// list's array in a coroutine frame.
QueryItems billedEntriesQuery()
{
    // The nested parts bring the invoice's status and the task's project along in the same row.
    // The order by id gives the pages a fixed sequence, so that no row is skipped or repeated
    // between them.
    return {billingAreaItem("select",
                            QStringLiteral("id,time_entry_id,invoice_id,invoice:invoices(status),"
                                           "entry:time_entries(task_id,task:tasks(project_id,billing))")),
            billingAreaItem("order", QStringLiteral("id.asc"))};
}

QueryItems billedLinesQuery()
{
    // The "or" filter keeps lines that name a task or a pool project; lines with neither are not
    // read.
    return {
        billingAreaItem("select", QStringLiteral("id,invoice_id,task_id,pool_project_id,one_offs,amount,"
                                                 "task:tasks(project_id,billing),invoice:invoices(status)")),
        billingAreaItem("or", QStringLiteral("(task_id.not.is.null,pool_project_id.not.is.null)")),
        billingAreaItem("order", QStringLiteral("id.asc"))};
}

// The lines read of a backend without the pool column (and the one-off flags after it).
QueryItems billedTaskLinesQuery()
{
    // The filter names task_id alone, since a filter on the absent pool column would fail just as
    // selecting it does.
    return {billingAreaItem(
                "select",
                QStringLiteral("id,task_id,amount,task:tasks(project_id,billing),invoice:invoices(status)")),
            billingAreaItem("task_id", QStringLiteral("not.is.null")),
            billingAreaItem("order", QStringLiteral("id.asc"))};
}

const QString& unbilledView()
{
    static const QString view = QStringLiteral("unbilled_time_entries");
    return view;
}

// The queries handed to selectNewestFirst carry no order item, unlike those for selectAll, which
// order by id.
QueryItems unbilledQuery()
{
    return {billingAreaItem("select", QStringLiteral("*"))};
}

// "lt" here and "gte" in unbilledKeysFrom split the entries at `since` without overlap: one that
// ended exactly then is found among the keys and not here. Changing one of the two would lose or
// double that entry.
QueryItems unbilledBefore(const QString& since)
{
    return {billingAreaItem("select", QStringLiteral("*")),
            billingAreaItem("ended_at", QStringLiteral("lt.") + since)};
}

// Two columns are enough, because the full rows come from the held entries.
QueryItems unbilledKeysFrom(const QString& since)
{
    return {billingAreaItem("select", QStringLiteral("id,ended_at")),
            billingAreaItem("ended_at", QStringLiteral("gte.") + since)};
}

QueryItems unbilledWithIds(const QStringList& ids)
{
    return {billingAreaItem("select", QStringLiteral("*")),
            billingAreaItem("id", QStringLiteral("in.(%1)").arg(ids.join(QLatin1Char(',')))),
            billingAreaItem("order", QStringLiteral("id.asc"))};
}

// Every unbilled entry; with `held`, the full rows only of the entries it
// does not cover, the others by id from it. Ordered by id.
QCoro::Task<QList<TimeEntry>> readUnbilled(QString token, qint64 pageSize,
                                           std::optional<BillingArea::HeldEntries> held)
{
    QList<TimeEntry> rows;
    if (!held) {
        // Read newest first by keyset, which the backend serves from its
        // indexes page after page.
        rows = co_await PagedRead::selectNewestFirst<TimeEntry>(unbilledView(), token, unbilledQuery(),
                                                                pageSize);
    } else {
        // settled keeps a failure as a value, so this read can run beside the one for the keys and
        // its error is looked at later.
        auto olderRead = settled(PagedRead::selectNewestFirst<TimeEntry>(
            unbilledView(), token, unbilledBefore(held->since), pageSize));
        // Keys that the caller has read already are used as they are and save the request.
        std::shared_ptr<const QList<EntryKeyRow>> keys = held->unbilledKeys;
        if (!keys) {
            auto keysRead = settled(BillingArea::readUnbilledKeys(token, held->since, pageSize));
            Settled<QList<EntryKeyRow>> read = co_await std::move(keysRead);
            if (read.error) {
                // The older read is waited for even though its result is dropped, so that it is
                // not left running when the error goes up.
                co_await std::move(olderRead);
                std::rethrow_exception(read.error);
            }
            keys = std::make_shared<const QList<EntryKeyRow>>(std::move(*read.value));
        }
        Settled<QList<TimeEntry>> older = co_await std::move(olderRead);
        if (older.error)
            std::rethrow_exception(older.error);
        rows = std::move(*older.value);
        // Growing one entry at a time copies every entry held so far, again and again.
        rows.reserve(rows.size() + keys->size());
        // Maps an id to its place in the held list, so that finding a key's entry does not search
        // the whole list.
        QHash<QString, qsizetype> heldAt;
        heldAt.reserve(held->entries->size());
        for (qsizetype i = 0; i < held->entries->size(); ++i)
            heldAt.insert(held->entries->at(i).id, i);
        QStringList missing;
        for (const EntryKeyRow& key : *keys) {
            const auto at = heldAt.constFind(key.id);
            // The keys decide what is unbilled and the held list just supplies the rows: a held
            // entry without a key is left out, and a key without a held entry is read by id below.
            if (at != heldAt.cend())
                rows.append(held->entries->at(*at));
            else
                missing.append(key.id);
        }
        // Entries that ended in the window after the reload read it.
        constexpr qsizetype idsPerRequest = 100;
        // 250 missing ids make three requests, of 100, 100 and 50, as mid() stops at the end of
        // the list; with none missing, no request is sent.
        for (qsizetype from = 0; from < missing.size(); from += idsPerRequest) {
            rows.append(co_await PagedRead::selectAll<TimeEntry>(
                unbilledView(), token, unbilledWithIds(missing.mid(from, idsPerRequest)), pageSize));
        }
    }
    // The parts arrive in different orders, so sorting makes the result the same whichever way it
    // was read.
    std::sort(rows.begin(), rows.end(), [](const TimeEntry& a, const TimeEntry& b) { return a.id < b.id; });
    co_return rows;
}

} // namespace

BillingArea::BillingArea(AppStore& store) : m_store(store) {}

void BillingArea::clearLocally()
{
    m_billedEntryIds = {};
    m_priorBilling = {};
    m_billedMoney = {};
    m_priorBillingReady = false;
    m_priorBillingError = std::nullopt;
    m_unbilledEntries = {};
    m_unbilledReady = false;
    m_unbilledError = std::nullopt;
}

// Static and public, so that a reload can read the keys beside its entries and pass them in
// through HeldEntries; readUnbilled calls it when they were not passed.
QCoro::Task<QList<EntryKeyRow>> BillingArea::readUnbilledKeys(QString token, QString since, qint64 pageSize,
                                                              std::shared_ptr<const bool> stop)
{
    co_return co_await PagedRead::selectNewestFirst<EntryKeyRow>(
        unbilledView(), token, unbilledKeysFrom(since), pageSize, std::move(stop));
}

QCoro::Task<QList<BilledLineRow>> BillingArea::loadBilledLines(QString token, qint64 pageSize)
{
    // A coroutine cannot await inside a catch block, so the error is carried out of it and the
    // second read starts below.
    std::exception_ptr failure;
    try {
        co_return co_await PagedRead::selectAll<BilledLineRow>(QStringLiteral("invoice_lines"), token,
                                                               billedLinesQuery(), pageSize);
    } catch (...) {
        failure = std::current_exception();
    }
    // Just the missing column leads to the second read. Other errors go to the caller, as does a
    // failure of that second read.
    if (!isMissingPoolColumn(failure))
        std::rethrow_exception(failure);
    co_return co_await PagedRead::selectAll<BilledLineRow>(QStringLiteral("invoice_lines"), token,
                                                           billedTaskLinesQuery(), pageSize);
}

QCoro::Task<void> BillingArea::reloadBilledEntrySet(AuthStore& auth, std::optional<HeldEntries> held)
{
    const StoreOperation::Guard guard(this, &m_store, auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    // Without a token the method ends here and leaves the values and error texts as they were.
    if (!guard || !token)
        co_return;

    // Started before the reads below and awaited at the end, so the loads overlap.
    // loadUnbilledEntries has its own guard and puts its failures in unbilledError.
    auto unbilledLoad = loadUnbilledEntries(auth, std::move(held));
    auto billedTripsLoad = m_store.trips().reloadBilledTrips(auth);
    const qint64 pageSize = m_store.pageSize();
    auto entriesRead = settled(PagedRead::selectAll<BilledEntryRow>(QStringLiteral("invoice_entries"), *token,
                                                                    billedEntriesQuery(), pageSize));
    auto linesRead = settled(loadBilledLines(*token, pageSize));

    // Both reads are awaited before either error is looked at, so neither is still running when a
    // failure is reported.
    const Settled<QList<BilledEntryRow>> entryRows = co_await std::move(entriesRead);
    const Settled<QList<BilledLineRow>> lineRows = co_await std::move(linesRead);
    if (guard) {
        // If both reads failed, the error of the entries is the one reported. The sets and the
        // ready flag are not touched, so an earlier good load stays usable beside the error text.
        if (const std::exception_ptr error = entryRows.error ? entryRows.error : lineRows.error) {
            m_priorBillingError = Loc::shared().t(QStringLiteral("inv.err.priorBilling"));
            guard.fail(StoreTexts::failure(StoreTexts::loadBilledEntriesFailed(), error));
        } else {
            // The three values come from one calculation over both reads, which is why one failed
            // read keeps all three from changing. The ready flag is set after them, so that
            // whoever reacts to its signal finds the new sets.
            BillingState state = billingState(*entryRows.value, *lineRows.value);
            m_billedEntryIds = std::move(state.reserved);
            m_priorBilling = std::move(state.prior);
            m_billedMoney = std::move(state.money);
            m_priorBillingReady = true;
            m_priorBillingError = std::nullopt;
        }
    }
    // These waits stand outside the guard's check: the task ends when its side loads have ended,
    // even if the results above were not stored.
    co_await std::move(unbilledLoad);
    co_await std::move(billedTripsLoad);
}

QCoro::Task<void> BillingArea::loadUnbilledEntries(AuthStore& auth, std::optional<HeldEntries> held)
{
    const StoreOperation::Guard guard(this, &m_store, auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!guard || !token)
        co_return;
    try {
        // The rows gather in a local list first, so the published entries change in one step and
        // not page by page.
        QList<TimeEntry> rows = co_await readUnbilled(*token, m_store.pageSize(), std::move(held));
        if (!guard)
            co_return;
        m_unbilledEntries = std::move(rows);
        m_unbilledReady = true;
        m_unbilledError = std::nullopt;
    } catch (...) {
        // A failure can also arrive after a wait, so the guard is tested here too before an error
        // text is written.
        if (!guard)
            co_return;
        m_unbilledError = Loc::shared().t(QStringLiteral("inv.err.unbilled"));
        guard.fail(StoreTexts::failure(StoreTexts::loadUnbilledTimeFailed()));
    }
}

std::optional<QDateTime> BillingArea::smartInvoiceStartDate(const QString& projectId) const
{
    QSet<QString> taskIds;
    for (const TaskItem& task : m_store.tasks().tasksByProject().value(projectId))
        taskIds.insert(task.id);

    QList<TimeEntry> candidates;
    // The unbilled view is preferred once loaded. Until then the store's own entries stand in,
    // less those known to be on an invoice.
    if (unbilledReady()) {
        candidates = unbilledEntries();
    } else {
        for (const QString& taskId : taskIds) {
            for (const TimeEntry& entry : m_store.entries().entriesByTask().value(taskId)) {
                if (!billedEntryIds().contains(entry.id))
                    candidates.append(entry);
            }
        }
    }

    std::optional<QDateTime> earliest;
    for (const TimeEntry& entry : candidates) {
        if (!taskIds.contains(entry.task_id))
            continue;
        // An entry without a readable start counts by its end, and one with neither is ignored.
        std::optional<QDateTime> moment = isoDate(entry.started_at);
        if (!moment)
            moment = isoDate(entry.ended_at);
        if (moment && (!earliest || *moment < *earliest))
            earliest = moment;
    }
    return earliest;
}

std::optional<QDateTime> BillingArea::earliestInvoiceStart(const QStringList& projectIds) const
{
    std::optional<QDateTime> from;
    for (const QString& projectId : projectIds) {
        const std::optional<QDateTime> start = smartInvoiceStartDate(projectId);
        // A project without unbilled time has no start and does not affect the others; if none has
        // one, or the list is empty, the result is none.
        if (start && (!from || *start < *from))
            from = start;
    }
    return from;
}

QStringList BillingArea::projectIdsForTaskIds(const QStringList& taskIds) const
{
    const QSet<QString> wanted(taskIds.cbegin(), taskIds.cend());
    const QHash<QString, QList<TaskItem>>& lists = m_store.tasks().tasksByProject();
    QStringList projectIds;
    // Going through the lists by project yields a project once, however many of the tasks it
    // holds. An id found in no list adds nothing, and the order is that of the hash.
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
        const bool holdsOne = std::any_of(it.value().cbegin(), it.value().cend(),
                                          [&](const TaskItem& task) { return wanted.contains(task.id); });
        if (holdsOne)
            projectIds.append(it.key());
    }
    return projectIds;
}

void BillingArea::openInvoiceComposerForProjectIds(const QStringList& projectIds)
{
    // The empty second field means no limit to certain tasks.
    m_store.view().setPendingInvoiceContext(
        ViewState::InvoiceContext{projectIds, std::nullopt, earliestInvoiceStart(projectIds), Clock::now()});
}

void BillingArea::openInvoiceComposerForTaskIds(const QStringList& taskIds)
{
    const QStringList projectIds = projectIdsForTaskIds(taskIds);
    // The start is worked out from all unbilled time of these projects, so it can lie before the
    // oldest time of the chosen tasks.
    m_store.view().setPendingInvoiceContext(
        ViewState::InvoiceContext{projectIds, taskIds, earliestInvoiceStart(projectIds), Clock::now()});
}

#include "moc_BillingArea.cpp"
