/*
 * Converts invoices, their lines and their links to time entries to and from JSON, and decides
 * which status moves are offered and when replacing a PDF needs a question first. Lines and links
 * have one field table each that serves both directions, so a column added there is both read and
 * written. An invoice is spelled out by hand: a new column needs a read in fromJson() and a write
 * in toJson() or writeInvoiceContent().
 */
#include "records/Invoice.h"

#include "records/InvoiceLineFields.h"
#include "records/JsonFields.h"

#include <tuple>

namespace {

// tuple_cat() flattens the three parts into one table, with the shared content columns between the
// two that only this table adds.
constexpr auto invoiceLineFields =
    std::tuple_cat(std::tuple(Json::field("id", &InvoiceLine::id)), invoiceLineContentFields<InvoiceLine>(),
                   std::tuple(Json::field("created_at", &InvoiceLine::created_at)));

constexpr auto invoiceEntryLinkFields = std::tuple(
    Json::field("id", &InvoiceEntryLink::id), Json::field("invoice_id", &InvoiceEntryLink::invoice_id),
    Json::field("time_entry_id", &InvoiceEntryLink::time_entry_id),
    Json::field("created_at", &InvoiceEntryLink::created_at));

} // namespace

QList<InvoiceStatus> statusActions(InvoiceStatus status)
{
    // Without a default branch, a compiler that checks enum switches can point out a status added
    // later.
    switch (status) {
    case InvoiceStatus::draft:
        return {InvoiceStatus::sent, InvoiceStatus::paid};
    case InvoiceStatus::sent:
        return {InvoiceStatus::paid, InvoiceStatus::draft};
    case InvoiceStatus::paid:
        return {InvoiceStatus::sent, InvoiceStatus::draft};
    case InvoiceStatus::voided:
        break;
    }
    return {};
}

bool Invoice::replacingPDFNeedsConfirmation() const
{
    // An absent path and an empty one both mean that there is no PDF to replace. The path is
    // tested for presence before it is dereferenced.
    return status != InvoiceStatus::draft && pdf_path && !pdf_path->isEmpty();
}

// Reads 23 columns, the same ones that toJson() writes: five ids, sixteen of content and two
// timestamps.
Invoice Invoice::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    Invoice invoice;
    reader.read("id", invoice.id);
    reader.read("user_id", invoice.user_id);
    reader.read("team_id", invoice.team_id);
    reader.read("project_id", invoice.project_id);
    reader.read("template_id", invoice.template_id);
    reader.read("number", invoice.number);
    reader.read("issued_at", invoice.issued_at);
    reader.read("due_at", invoice.due_at);
    reader.read("currency", invoice.currency);
    reader.read("subtotal", invoice.subtotal);
    reader.read("vat_amount", invoice.vat_amount);
    reader.read("total", invoice.total);
    reader.read("status", invoice.status);
    reader.read("client_name", invoice.client_name);
    reader.read("client_email", invoice.client_email);
    reader.read("client_address", invoice.client_address);
    reader.read("notes", invoice.notes);
    reader.read("cover_note", invoice.cover_note);
    reader.read("pdf_path", invoice.pdf_path);
    reader.read("period_from", invoice.period_from);
    reader.read("period_to", invoice.period_to);
    reader.read("created_at", invoice.created_at);
    reader.read("updated_at", invoice.updated_at);
    return invoice;
}

QJsonObject Invoice::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("id", id);
    writer.write("user_id", user_id);
    writer.write("team_id", team_id);
    writer.write("project_id", project_id);
    writer.write("template_id", template_id);
    // Covers the sixteen columns from number to period_to. The order of the writes does not
    // matter, because a QJsonObject keeps its keys sorted.
    writeInvoiceContent(writer, *this);
    writer.write("created_at", created_at);
    writer.write("updated_at", updated_at);
    return writer.object();
}

InvoiceLine InvoiceLine::fromJson(const Json::Value& json)
{
    return Json::readFields<InvoiceLine>(json, invoiceLineFields);
}

QJsonObject InvoiceLine::toJson() const
{
    return Json::writeFields(*this, recordName, invoiceLineFields);
}

InvoiceEntryLink InvoiceEntryLink::fromJson(const Json::Value& json)
{
    return Json::readFields<InvoiceEntryLink>(json, invoiceEntryLinkFields);
}

QJsonObject InvoiceEntryLink::toJson() const
{
    return Json::writeFields(*this, recordName, invoiceEntryLinkFields);
}
