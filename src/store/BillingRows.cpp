/*
 * Turns the backend's bookkeeping rows into one picture of what was billed: which time entries are
 * taken, which tasks and pools had their one-off parts billed, and how much money stands on each.
 * The fromJson functions only fill the row types; billingState decides. It goes through the lines,
 * then the entries, then the lines again, because the entries can be judged only once it is known
 * which invoices are told by their lines. isMissingPoolColumn stands apart and sorts a backend
 * error.
 */
#include "store/BillingRows.h"

#include "backend/Supabase.h"
#include "backend/SupabaseError.h"
#include "records/Billing.h"
#include "records/Json.h"

namespace {

const QString voidStatus = QStringLiteral("void");

bool isVoid(const std::optional<BilledInvoiceStub>& invoice)
{
    // An absent invoice is not void here. The entry loop of billingState relies on that, while its
    // line loop tests for absence itself.
    return invoice && invoice->status == voidStatus;
}

// Priced by its own billing: the billing is an object whose "model" names a billing model.
bool hasOwnModel(const std::optional<BilledTaskStub>& task)
{
    if (!task || !task->billing)
        return false;
    const JSONValue::Object* billing = task->billing->object();
    if (!billing)
        return false;
    // A billing without a "model", or with one that fromRaw does not know, counts as no own model,
    // so addPool puts the task's project among the pools.
    const auto model = billing->constFind(QStringLiteral("model"));
    return model != billing->cend() && model->string() && fromRaw<BillingModel>(*model->string()).has_value();
}

// The task's project counts as a billed pool unless the task has its own model.
void addPool(const std::optional<BilledTaskStub>& task, QSet<QString>& poolProjects)
{
    if (task && task->project_id && !hasOwnModel(task))
        poolProjects.insert(*task->project_id);
}

} // namespace

BilledInvoiceStub BilledInvoiceStub::fromJson(const QJsonValue& json)
{
    const Json::ObjectReader reader(json, recordName);
    BilledInvoiceStub stub;
    reader.read("status", stub.status);
    return stub;
}

BilledTaskStub BilledTaskStub::fromJson(const QJsonValue& json)
{
    const Json::ObjectReader reader(json, recordName);
    BilledTaskStub stub;
    reader.read("project_id", stub.project_id);
    reader.read("billing", stub.billing);
    return stub;
}

BilledEntryRow::Entry BilledEntryRow::Entry::fromJson(const QJsonValue& json)
{
    const Json::ObjectReader reader(json, recordName);
    Entry entry;
    reader.read("task_id", entry.task_id);
    reader.read("task", entry.task);
    return entry;
}

BilledEntryRow BilledEntryRow::fromJson(const QJsonValue& json)
{
    const Json::ObjectReader reader(json, recordName);
    BilledEntryRow row;
    reader.read("time_entry_id", row.time_entry_id);
    reader.read("invoice_id", row.invoice_id);
    reader.read("invoice", row.invoice);
    reader.read("entry", row.entry);
    return row;
}

EntryKeyRow EntryKeyRow::fromJson(const QJsonValue& json)
{
    const Json::ObjectReader reader(json, recordName);
    EntryKeyRow row;
    reader.read("id", row.id);
    reader.read("ended_at", row.ended_at);
    return row;
}

BilledLineRow BilledLineRow::fromJson(const QJsonValue& json)
{
    const Json::ObjectReader reader(json, recordName);
    BilledLineRow row;
    reader.read("invoice_id", row.invoice_id);
    reader.read("task_id", row.task_id);
    reader.read("pool_project_id", row.pool_project_id);
    reader.read("one_offs", row.one_offs);
    reader.read("amount", row.amount);
    reader.read("task", row.task);
    reader.read("invoice", row.invoice);
    return row;
}

BillingState billingState(const QList<BilledEntryRow>& entries, const QList<BilledLineRow>& lines)
{
    BillingState state;
    // Invoices whose lines say which units they bill whole: their lines
    // alone tell, their time entries add nothing.
    QSet<QString> toldByLines;
    for (const BilledLineRow& row : lines) {
        // A value of false counts as much as true: what matters is that the line says anything at
        // all.
        if (row.one_offs.has_value() && row.invoice_id)
            toldByLines.insert(*row.invoice_id);
    }
    for (const BilledEntryRow& row : entries) {
        // Stands ahead of the skips below, so an entry stays reserved even when its invoice is
        // void or its task is gone.
        state.reserved.insert(row.time_entry_id);
        // A link whose invoice came back empty still counts as billed.
        if (isVoid(row.invoice) || !row.entry || !row.entry->task_id)
            continue;
        // Without this, the entries of a follow-up whose lines carry one_offs false would mark its
        // tasks as billed whole.
        if (row.invoice_id && toldByLines.contains(*row.invoice_id))
            continue;
        state.prior.tasks.insert(*row.entry->task_id);
        addPool(row.entry->task, state.prior.poolProjects);
    }
    for (const BilledLineRow& row : lines) {
        // Unlike an entry's link, a line without its invoice counts nowhere.
        if (!row.invoice || isVoid(row.invoice))
            continue;
        // The task wins when a line names both, so an amount is added once. Lines of 40 and 60 for
        // the same task make 100 in byTask, as a new key starts at 0.
        if (row.amount && row.task_id)
            state.money.byTask[*row.task_id] += *row.amount;
        else if (row.amount && row.pool_project_id)
            state.money.byPool[*row.pool_project_id] += *row.amount;
        // A follow-up's line bills time alone: once the invoice that billed
        // the unit whole is void, the unit's one-off parts are due again.
        if (row.one_offs == false)
            continue;
        // Lines with one_offs true come this far, and so do lines without a value, since an empty
        // optional does not equal false.
        if (row.pool_project_id)
            state.prior.poolProjects.insert(*row.pool_project_id);
        if (!row.task_id)
            continue;
        state.prior.tasks.insert(*row.task_id);
        addPool(row.task, state.prior.poolProjects);
    }
    return state;
}

bool isMissingPoolColumn(const std::exception_ptr& error)
{
    try {
        // An exception_ptr shows its type only when thrown again; it must not be null.
        std::rethrow_exception(error);
    } catch (const SupabaseError& failure) {
        if (failure.kind() != SupabaseError::Kind::httpStatus)
            return false;
        // The code alone is enough, whichever column is meant. Without it the body has to contain
        // both phrases below.
        if (Supabase::errorCode(failure) == QStringLiteral("42703"))
            return true;
        return failure.body().contains(QStringLiteral("pool_project_id")) &&
               failure.body().contains(QStringLiteral("does not exist"));
    } catch (...) {
        return false;
    }
}
