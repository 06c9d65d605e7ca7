#include "records/Invoice.h"

#include "records/Json.h"

QList<InvoiceStatus> statusActions(InvoiceStatus status)
{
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
    return status != InvoiceStatus::draft && pdf_path && !pdf_path->isEmpty();
}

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
    writeInvoiceContent(writer, *this);
    writer.write("created_at", created_at);
    writer.write("updated_at", updated_at);
    return writer.object();
}

InvoiceLine InvoiceLine::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    InvoiceLine line;
    reader.read("id", line.id);
    reader.read("invoice_id", line.invoice_id);
    reader.read("task_id", line.task_id);
    reader.read("title", line.title);
    reader.read("description", line.description);
    reader.read("quantity", line.quantity);
    reader.read("unit", line.unit);
    reader.read("unit_price", line.unit_price);
    reader.read("amount", line.amount);
    reader.read("order_index", line.order_index);
    reader.read("created_at", line.created_at);
    return line;
}

QJsonObject InvoiceLine::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("id", id);
    writer.write("invoice_id", invoice_id);
    writer.write("task_id", task_id);
    writer.write("title", title);
    writer.write("description", description);
    writer.write("quantity", quantity);
    writer.write("unit", unit);
    writer.write("unit_price", unit_price);
    writer.write("amount", amount);
    writer.write("order_index", order_index);
    writer.write("created_at", created_at);
    return writer.object();
}

InvoiceEntryLink InvoiceEntryLink::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    InvoiceEntryLink link;
    reader.read("id", link.id);
    reader.read("invoice_id", link.invoice_id);
    reader.read("time_entry_id", link.time_entry_id);
    reader.read("created_at", link.created_at);
    return link;
}

QJsonObject InvoiceEntryLink::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("id", id);
    writer.write("invoice_id", invoice_id);
    writer.write("time_entry_id", time_entry_id);
    writer.write("created_at", created_at);
    return writer.object();
}
