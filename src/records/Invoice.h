#pragma once

#include "records/Hashing.h"
#include "records/Json.h"
#include "records/RawEnum.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The life of an invoice. `voided` is stored as "void" (a C++ keyword) and is final.
enum class InvoiceStatus { draft, sent, paid, voided };

template <>
struct RawValues<InvoiceStatus>
{
    static constexpr std::array table{
        std::pair{InvoiceStatus::draft, "draft"}, std::pair{InvoiceStatus::sent, "sent"},
        std::pair{InvoiceStatus::paid, "paid"}, std::pair{InvoiceStatus::voided, "void"}};
};

// The statuses to which an invoice in `status` may be moved by hand, in the
// order offered. Voiding is not among them (the store voids through a
// remote procedure), and a voided invoice cannot be moved.
QList<InvoiceStatus> statusActions(InvoiceStatus status);

// One row of the table "invoices". The row's "client_id" column is not kept.
struct Invoice
{
    static constexpr const char* recordName = "Invoice";

    QString id;
    QString user_id;
    std::optional<QString> team_id;
    std::optional<QString> project_id;
    std::optional<QString> template_id;
    QString number;
    QString issued_at; // a day key
    std::optional<QString> due_at;
    QString currency;
    double subtotal = 0;
    double vat_amount = 0;
    double total = 0;
    InvoiceStatus status = InvoiceStatus::draft;
    std::optional<QString> client_name;
    std::optional<QString> client_email;
    std::optional<QString> client_address;
    std::optional<QString> notes;
    std::optional<QString> cover_note;
    std::optional<QString> pdf_path; // in the backend's file storage
    // The billed period's first and last day (day keys); absent on invoices
    // saved before the period was kept.
    std::optional<QString> period_from;
    std::optional<QString> period_to;
    std::optional<QString> created_at;
    std::optional<QString> updated_at;

    // Replacing the stored PDF of an invoice that is no longer a draft must be confirmed first.
    bool replacingPDFNeedsConfirmation() const;

    static Invoice fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const Invoice&) const = default;
    friend size_t qHash(const Invoice& i, size_t seed = 0)
    {
        return RecordHash::combine(seed, i.id, i.user_id, i.team_id, i.project_id, i.template_id, i.number,
                                   i.issued_at, i.due_at, i.currency, i.subtotal, i.vat_amount, i.total,
                                   i.status, i.client_name, i.client_email, i.client_address, i.notes,
                                   i.cover_note, i.pdf_path, i.period_from, i.period_to, i.created_at,
                                   i.updated_at);
    }
};

// Writes the columns an invoice row shares with the body that inserts one:
// from its number to its PDF path and billed period. `invoice` has those
// fields by name.
template <typename Fields>
void writeInvoiceContent(Json::ObjectWriter& writer, const Fields& invoice)
{
    writer.write("number", invoice.number);
    writer.write("issued_at", invoice.issued_at);
    writer.write("due_at", invoice.due_at);
    writer.write("currency", invoice.currency);
    writer.write("subtotal", invoice.subtotal);
    writer.write("vat_amount", invoice.vat_amount);
    writer.write("total", invoice.total);
    writer.write("status", invoice.status);
    writer.write("client_name", invoice.client_name);
    writer.write("client_email", invoice.client_email);
    writer.write("client_address", invoice.client_address);
    writer.write("notes", invoice.notes);
    writer.write("cover_note", invoice.cover_note);
    writer.write("pdf_path", invoice.pdf_path);
    writer.write("period_from", invoice.period_from);
    writer.write("period_to", invoice.period_to);
}

// One row of the table "invoice_lines", placed by order_index.
struct InvoiceLine
{
    static constexpr const char* recordName = "InvoiceLine";

    QString id;
    QString invoice_id;
    std::optional<QString> task_id;
    QString title;
    std::optional<QString> description;
    double quantity = 0;
    std::optional<QString> unit;
    double unit_price = 0;
    double amount = 0;
    qint64 order_index = 0;
    std::optional<QString> created_at;

    static InvoiceLine fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const InvoiceLine&) const = default;
    friend size_t qHash(const InvoiceLine& l, size_t seed = 0)
    {
        return RecordHash::combine(seed, l.id, l.invoice_id, l.task_id, l.title, l.description, l.quantity,
                                   l.unit, l.unit_price, l.amount, l.order_index, l.created_at);
    }
};

// One row of the table "invoice_entries": a time entry that an invoice bills.
struct InvoiceEntryLink
{
    static constexpr const char* recordName = "InvoiceEntryLink";

    QString id;
    QString invoice_id;
    QString time_entry_id;
    std::optional<QString> created_at;

    static InvoiceEntryLink fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const InvoiceEntryLink&) const = default;
    friend size_t qHash(const InvoiceEntryLink& l, size_t seed = 0)
    {
        return RecordHash::combine(seed, l.id, l.invoice_id, l.time_entry_id, l.created_at);
    }
};
