#pragma once

#include "records/Invoice.h"
#include "records/InvoiceTemplate.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

// The bodies with which an invoice, its lines, its links to time entries and
// trips, its PDF path and its templates are written, and the messages of a
// failed save. Each body encodes as one JSON object whose keys are the field
// names; absent values are left out, never written as null.

struct InvoiceInsert
{
    static constexpr const char* recordName = "InvoiceInsert";

    QString user_id;
    std::optional<QString> team_id;
    std::optional<QString> project_id;
    std::optional<QString> template_id;
    std::optional<QString> client_id;
    QString number;
    QString issued_at;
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
    std::optional<QString> pdf_path;
    std::optional<QString> period_from;
    std::optional<QString> period_to;

    QJsonObject toJson() const;
};

struct InvoiceLineInsert
{
    static constexpr const char* recordName = "InvoiceLineInsert";

    QString invoice_id;
    std::optional<QString> task_id;
    QString title;
    std::optional<QString> description;
    double quantity = 0;
    std::optional<QString> unit;
    double unit_price = 0;
    double amount = 0;
    qint64 order_index = 0;

    QJsonObject toJson() const;
};

// A line as a save writes it: with the VAT percent it was taxed at (21 for
// 21 %), so that a mixed-rate invoice can be printed again with its groups;
// for a line of a project's pool, that project; and for a line of a billing
// unit, whether this invoice bills the unit's one-off parts (its fixed or
// per-unit price, minimum charge, call-out fee, materials and fixed
// discount), so that a unit whose one-off parts are on no valid invoice is
// billed whole again. Travel lines and the lines of earlier saves have no such flag.
struct SavedInvoiceLineInsert
{
    static constexpr const char* recordName = "SavedInvoiceLineInsert";

    InvoiceLineInsert line;
    std::optional<double> vat_rate;
    std::optional<QString> pool_project_id;
    std::optional<bool> one_offs;

    QJsonObject toJson() const;
};

// Links an invoice to one billed time entry.
struct InvoiceEntryInsert
{
    static constexpr const char* recordName = "InvoiceEntryInsert";

    QString invoice_id;
    QString time_entry_id;

    QJsonObject toJson() const;
};

// Links an invoice to one billed trip.
struct InvoiceTripInsert
{
    static constexpr const char* recordName = "InvoiceTripInsert";

    QString invoice_id;
    QString trip_id;

    QJsonObject toJson() const;
    bool operator==(const InvoiceTripInsert&) const = default;
};

// A row of "invoice_trips" as the backend answers it; all three required.
struct InvoiceTripLink
{
    static constexpr const char* recordName = "InvoiceTripLink";

    QString id;
    QString invoice_id;
    QString trip_id;

    static InvoiceTripLink fromJson(const QJsonValue& json);
    bool operator==(const InvoiceTripLink&) const = default;
};

// Records the stored PDF's object path in the invoice row.
struct InvoicePdfPathPatch
{
    QString pdf_path;

    QJsonObject toJson() const;
};

// Moves an invoice to another status; nothing else is written.
struct InvoiceStatusPatch
{
    InvoiceStatus status = InvoiceStatus::draft;

    QJsonObject toJson() const;
};

// A new template row; the style is always written, as an object.
struct InvoiceTemplateInsert
{
    QString user_id;
    QString name;
    std::optional<QString> source_path;
    std::optional<QString> content_type;
    InvoiceStyle style;
    bool is_default = false;

    QJsonObject toJson() const;
};

// Sets or clears a template's default flag.
struct InvoiceTemplateDefaultPatch
{
    bool is_default = false;

    QJsonObject toJson() const;
};

// Replaces a template's style; the style is always written, as an object.
struct InvoiceTemplateStylePatch
{
    InvoiceStyle style;

    QJsonObject toJson() const;
};

// The step of an invoice save that failed after the invoice row was written.
enum class InvoiceSaveStep { lines, entries, trips, pdf };

namespace InvoiceSaving {

// One link per distinct trip id, in first-seen order; none for a void invoice.
QList<InvoiceTripInsert> invoiceTripRows(const QString& invoiceId, const QStringList& tripIds,
                                         InvoiceStatus status);

// What the user reads about a failed step: for a unique-key clash ("23505")
// that the hours or the trips are on another invoice already, else "Save
// invoice failed: " and the error's text.
QString invoiceSaveMessage(const std::exception_ptr& error, InvoiceSaveStep step);

} // namespace InvoiceSaving
