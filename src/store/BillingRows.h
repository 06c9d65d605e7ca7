#pragma once

#include "records/JSONValue.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

#include <exception>
#include <optional>

// What was billed before, as the backend's bookkeeping rows give it, and the
// picture the store draws from them.

// Tasks and pool projects whose one-off parts are already billed on
// invoices that are not void: work billed again as a follow-up bills its
// time alone. Of invoices saved before lines said so, any line counts.
struct PriorBilling
{
    QSet<QString> tasks;
    QSet<QString> poolProjects;

    friend bool operator==(const PriorBilling&, const PriorBilling&) = default;
};

// The invoice of a bookkeeping row, as the backend embeds it.
struct BilledInvoiceStub
{
    static constexpr const char* recordName = "BilledInvoiceStub";
    QString status;
    static BilledInvoiceStub fromJson(const QJsonValue& json);
};

// The task of a bookkeeping row, as the backend embeds it.
struct BilledTaskStub
{
    static constexpr const char* recordName = "BilledTaskStub";
    std::optional<QString> project_id;
    std::optional<JSONValue> billing; // raw: only its "model" is looked at
    static BilledTaskStub fromJson(const QJsonValue& json);
};

// A row of "invoice_entries": a time entry on an invoice.
struct BilledEntryRow
{
    struct Entry
    {
        static constexpr const char* recordName = "BilledEntryRow.Entry";
        std::optional<QString> task_id;
        std::optional<BilledTaskStub> task;
        static Entry fromJson(const QJsonValue& json);
    };
    static constexpr const char* recordName = "BilledEntryRow";
    QString time_entry_id;
    std::optional<QString> invoice_id;
    std::optional<BilledInvoiceStub> invoice;
    std::optional<Entry> entry;
    static BilledEntryRow fromJson(const QJsonValue& json);
};

// The keys of a row of "unbilled_time_entries", for entries read in full elsewhere.
struct EntryKeyRow
{
    static constexpr const char* recordName = "EntryKeyRow";
    QString id;
    QString ended_at;
    static EntryKeyRow fromJson(const QJsonValue& json);
};

// A row of "invoice_lines" that bills a task or a project's pool.
struct BilledLineRow
{
    static constexpr const char* recordName = "BilledLineRow";
    std::optional<QString> invoice_id;
    std::optional<QString> task_id;
    std::optional<QString> pool_project_id;
    // Whether the invoice bills the one-off parts of the line's unit; none
    // on lines saved before that was kept, and on travel lines.
    std::optional<bool> one_offs;
    std::optional<double> amount;
    std::optional<BilledTaskStub> task;
    std::optional<BilledInvoiceStub> invoice;
    static BilledLineRow fromJson(const QJsonValue& json);
};

// The money that invoices which are not void bill, as their lines say: per
// task, and per project for the lines of its pool that name no task (its
// minimum charge, call-out fee, materials and discount). Lines of neither
// (travel, and the pool lines of saves before pools were named) count nowhere.
struct BilledMoney
{
    QHash<QString, double> byTask;
    QHash<QString, double> byPool;

    friend bool operator==(const BilledMoney&, const BilledMoney&) = default;
};

struct BillingState
{
    QSet<QString> reserved; // every billed time entry, void invoices included
    PriorBilling prior;     // only what non-void invoices bill whole
    BilledMoney money;
};

BillingState billingState(const QList<BilledEntryRow>& entries, const QList<BilledLineRow>& lines);

// The backend has no "invoice_lines.pool_project_id" column.
bool isMissingPoolColumn(const std::exception_ptr& error);
