/*
 * Works out which time entries, tasks and project pools are already on invoices, and loads the
 * time that is still unbilled. A reload starts its reads side by side, decodes the rows into small
 * structs and folds them into one billing state, which replaces the held one only when both the
 * entry links and the invoice lines were read. The unbilled time has its own error and ready flag,
 * so either half can fail while the other is updated. After each wait the store is checked through
 * a weak pointer before its values are touched.
 */
#include "accounts/AuthStore.h"
#include "accounts/ErrorText.h"
#include "backend/Settled.h"
#include "backend/Supabase.h"
#include "backend/SupabaseError.h"
#include "records/Billing.h"
#include "records/Json.h"
#include "store/AppStore.h"
#include "store/RowQueries.h"
#include "text/Loc.h"

namespace {

QueryItem item(const char* name, const QString& value)
{
    return QueryItem{QString::fromLatin1(name), value};
}

// Query lists are made outside the coroutines: GCC 12 cannot keep a braced
// list's array in a coroutine frame.
QueryItems billedEntriesQuery()
{
    // The names before the colons (invoice, entry, task) become the JSON keys that the fromJson
    // functions below read, so both must change together. The order by id keeps rows from
    // repeating or going missing when a read is split into pages.
    return {item("select", QStringLiteral("id,time_entry_id,invoice:invoices(status),"
                                          "entry:time_entries(task_id,task:tasks(project_id,billing))")),
            item("order", QStringLiteral("id.asc"))};
}

QueryItems billedLinesQuery()
{
    // Lines with neither a task nor a pool project add nothing to the billing state, so they are
    // filtered out on the server.
    return {item("select", QStringLiteral("id,task_id,pool_project_id,task:tasks(project_id,billing),"
                                          "invoice:invoices(status)")),
            item("or", QStringLiteral("(task_id.not.is.null,pool_project_id.not.is.null)")),
            item("order", QStringLiteral("id.asc"))};
}

// The lines read of a backend without the pool column.
QueryItems billedTaskLinesQuery()
{
    // These rows carry no pool_project_id, so billed pools then come from the lines' tasks alone,
    // through addPool.
    return {
        item("select", QStringLiteral("id,task_id,task:tasks(project_id,billing),invoice:invoices(status)")),
        item("task_id", QStringLiteral("not.is.null")), item("order", QStringLiteral("id.asc"))};
}

QueryItems unbilledQuery()
{
    return {item("select", QStringLiteral("*")), item("order", QStringLiteral("id.asc"))};
}

const QString voidStatus = QStringLiteral("void");

// A missing invoice is not void; billingState handles that case separately, and differently for
// entries and lines.
bool isVoid(const std::optional<AppStore::BilledInvoiceStub>& invoice)
{
    return invoice && invoice->status == voidStatus;
}

// Priced by its own billing: the billing is an object whose "model" names a billing model.
bool hasOwnModel(const std::optional<AppStore::BilledTaskStub>& task)
{
    if (!task || !task->billing)
        return false;
    const JSONValue::Object* billing = task->billing->object();
    if (!billing)
        return false;
    const auto model = billing->constFind(QStringLiteral("model"));
    // A model name that BillingModel doesn't know counts as no own model, so such a task still
    // marks its project's pool as billed.
    return model != billing->cend() && model->string() && fromRaw<BillingModel>(*model->string()).has_value();
}

// The task's project counts as a billed pool unless the task has its own model.
void addPool(const std::optional<AppStore::BilledTaskStub>& task, QSet<QString>& poolProjects)
{
    if (task && task->project_id && !hasOwnModel(task))
        poolProjects.insert(*task->project_id);
}

} // namespace

AppStore::BilledInvoiceStub AppStore::BilledInvoiceStub::fromJson(const QJsonValue& json)
{
    const Json::ObjectReader reader(json, recordName);
    BilledInvoiceStub stub;
    reader.read("status", stub.status);
    return stub;
}

AppStore::BilledTaskStub AppStore::BilledTaskStub::fromJson(const QJsonValue& json)
{
    const Json::ObjectReader reader(json, recordName);
    BilledTaskStub stub;
    reader.read("project_id", stub.project_id);
    reader.read("billing", stub.billing);
    return stub;
}

AppStore::BilledEntryRow::Entry AppStore::BilledEntryRow::Entry::fromJson(const QJsonValue& json)
{
    const Json::ObjectReader reader(json, recordName);
    Entry entry;
    reader.read("task_id", entry.task_id);
    reader.read("task", entry.task);
    return entry;
}

AppStore::BilledEntryRow AppStore::BilledEntryRow::fromJson(const QJsonValue& json)
{
    const Json::ObjectReader reader(json, recordName);
    BilledEntryRow row;
    reader.read("time_entry_id", row.time_entry_id);
    reader.read("invoice", row.invoice);
    reader.read("entry", row.entry);
    return row;
}

AppStore::BilledLineRow AppStore::BilledLineRow::fromJson(const QJsonValue& json)
{
    const Json::ObjectReader reader(json, recordName);
    BilledLineRow row;
    reader.read("task_id", row.task_id);
    reader.read("pool_project_id", row.pool_project_id);
    reader.read("task", row.task);
    reader.read("invoice", row.invoice);
    return row;
}

// Folds the rows into the reserved entry ids and the tasks and pools billed before. For example,
// an entry e1 on a void invoice gives reserved {e1} and nothing else; a line on a valid invoice
// for task t1 of project p1, without its own model, gives tasks {t1} and poolProjects {p1}. The
// sets absorb duplicates, so several lines of one task count once.
AppStore::BillingState AppStore::billingState(const QList<BilledEntryRow>& entries,
                                              const QList<BilledLineRow>& lines)
{
    BillingState state;
    for (const BilledEntryRow& row : entries) {
        // Reserved before the void check: the link holds the entry whatever the invoice's status,
        // while the status decides only whether its task and pool count as billed.
        state.reserved.insert(row.time_entry_id);
        // A link whose invoice came back empty still counts as billed.
        if (isVoid(row.invoice) || !row.entry || !row.entry->task_id)
            continue;
        state.prior.tasks.insert(*row.entry->task_id);
        addPool(row.entry->task, state.prior.poolProjects);
    }
    for (const BilledLineRow& row : lines) {
        // Unlike an entry link, a line whose invoice came back empty is skipped.
        if (!row.invoice || isVoid(row.invoice))
            continue;
        // A line can name a pool without a task, so the pool is taken before the task check below.
        if (row.pool_project_id)
            state.prior.poolProjects.insert(*row.pool_project_id);
        if (!row.task_id)
            continue;
        state.prior.tasks.insert(*row.task_id);
        addPool(row.task, state.prior.poolProjects);
    }
    return state;
}

// Tells a backend without the pool column from other failures, by the database's code for an
// undefined column or, failing that, by an error text that names the column and says it does not
// exist. Anything other than an HTTP status failure gives false, so the caller passes it on.
bool AppStore::isMissingPoolColumn(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SupabaseError& failure) {
        if (failure.kind() != SupabaseError::Kind::httpStatus)
            return false;
        if (Supabase::errorCode(failure) == QStringLiteral("42703"))
            return true;
        return failure.body().contains(QStringLiteral("pool_project_id")) &&
               failure.body().contains(QStringLiteral("does not exist"));
    } catch (...) {
        return false;
    }
}

// Takes the token by value, so that the coroutine still has its own copy for the second request.
QCoro::Task<QList<AppStore::BilledLineRow>> AppStore::loadBilledLines(QString token)
{
    Supabase& backend = Supabase::shared();
    std::exception_ptr failure;
    try {
        co_return co_await backend.selectAll<BilledLineRow>(QStringLiteral("invoice_lines"), token,
                                                            billedLinesQuery());
    } catch (...) {
        // Kept for after the handler, because C++ allows no co_await inside a catch block and the
        // second read needs one.
        failure = std::current_exception();
    }
    if (!isMissingPoolColumn(failure))
        std::rethrow_exception(failure);
    co_return co_await backend.selectAll<BilledLineRow>(QStringLiteral("invoice_lines"), token,
                                                        billedTaskLinesQuery());
}

QCoro::Task<void> AppStore::reloadBilledEntrySet(AuthStore& auth)
{
    QPointer<AppStore> self(this);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!self || !token)
        co_return;

    // QCoro tasks run as soon as they are called, so all four loads are under way before the first
    // is awaited.
    auto unbilledLoad = loadUnbilledEntries(auth);
    auto billedTripsLoad = reloadBilledTrips(auth);
    auto entriesRead = settled(Supabase::shared().selectAll<BilledEntryRow>(QStringLiteral("invoice_entries"),
                                                                            *token, billedEntriesQuery()));
    auto linesRead = settled(loadBilledLines(*token));

    // Both reads are awaited before either is judged, as settled hands back an error as a value
    // instead of throwing it. When both fail, the banner shows the entries' error.
    const Settled<QList<BilledEntryRow>> entryRows = co_await std::move(entriesRead);
    const Settled<QList<BilledLineRow>> lineRows = co_await std::move(linesRead);
    if (self) {
        // On failure the earlier sets and the ready flag stay as they were; only the error texts
        // change. Half a result would make billed work look unbilled.
        if (const std::exception_ptr error = entryRows.error ? entryRows.error : lineRows.error) {
            priorBillingError = Loc::shared().t(QStringLiteral("inv.err.priorBilling"));
            lastError = QStringLiteral("Load billed entries failed: ") + errorText(error);
        } else {
            BillingState state = billingState(*entryRows.value, *lineRows.value);
            billedEntryIds = std::move(state.reserved);
            priorBilling = std::move(state.prior);
            priorBillingReady = true;
            priorBillingError = std::nullopt;
        }
    }
    // Awaited also after a failed read, so this task ends only when the unbilled time and the
    // trips are done too.
    co_await std::move(unbilledLoad);
    co_await std::move(billedTripsLoad);
}

QCoro::Task<void> AppStore::loadUnbilledEntries(AuthStore& auth)
{
    QPointer<AppStore> self(this);
    const std::optional<QString> token = co_await auth.validToken(30);
    // Without a token the load ends quietly, leaving rows, flag and error as they are.
    if (!self || !token)
        co_return;
    try {
        QList<TimeEntry> rows = co_await Supabase::shared().selectAll<TimeEntry>(
            QStringLiteral("unbilled_time_entries"), *token, unbilledQuery());
        if (!self)
            co_return;
        unbilledEntries = std::move(rows);
        unbilledReady = true;
        unbilledError = std::nullopt;
    } catch (...) {
        if (!self)
            co_return;
        // The rows and the ready flag of an earlier successful load are kept beside the new error.
        unbilledError = Loc::shared().t(QStringLiteral("inv.err.unbilled"));
        lastError = RowQueries::failureText("Load unbilled time failed: ");
    }
}
