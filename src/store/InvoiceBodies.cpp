/*
 * Turns the invoice and template bodies into JSON objects and prepares two parts of an invoice
 * save: the trip links and the text for a failed step. The bodies are plain structs whose toJson
 * passes key and value pairs to a writer, so the key strings must match the backend's column
 * names. The save helpers keep no state; they work from their arguments and, for texts, the
 * current language.
 */
#include "store/InvoiceBodies.h"

#include "backend/Supabase.h"
#include "backend/SupabaseError.h"
#include "records/InvoiceLineFields.h"
#include "records/Json.h"
#include "store/StoreTexts.h"
#include "text/Loc.h"
#include "text/TripTexts.h"

#include <QSet>

using namespace Qt::StringLiterals;

// The owner and the linked ids are written here and the rest by writeInvoiceContent into the same
// writer, so the result is one flat object. A new field of the struct is sent only if one of the
// two writes it.
QJsonObject InvoiceInsert::toJson() const
{
    Json::ObjectWriter writer("InvoiceInsert");
    writer.write("user_id", user_id);
    writer.write("team_id", team_id);
    writer.write("project_id", project_id);
    writer.write("template_id", template_id);
    writer.write("client_id", client_id);
    writeInvoiceContent(writer, *this);
    return writer.object();
}

QJsonObject InvoiceLineInsert::toJson() const
{
    return Json::writeFields(*this, "InvoiceLineInsert", invoiceLineContentFields<InvoiceLineInsert>());
}

// The line's own fields and the three extra ones are merged into one flat object, because they are
// columns of the same row. With a VAT rate of 21 and the other two absent, the result is the
// line's keys plus vat_rate.
QJsonObject SavedInvoiceLineInsert::toJson() const
{
    QJsonObject object = line.toJson();
    Json::ObjectWriter writer("SavedInvoiceLineInsert");
    writer.write("vat_rate", vat_rate);
    writer.write("pool_project_id", pool_project_id);
    writer.write("one_offs", one_offs);
    for (auto it = writer.object().begin(); it != writer.object().end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

QJsonObject InvoiceEntryInsert::toJson() const
{
    Json::ObjectWriter writer("InvoiceEntryInsert");
    writer.write("invoice_id", invoice_id);
    writer.write("time_entry_id", time_entry_id);
    return writer.object();
}

QJsonObject InvoiceTripInsert::toJson() const
{
    Json::ObjectWriter writer("InvoiceTripInsert");
    writer.write("invoice_id", invoice_id);
    writer.write("trip_id", trip_id);
    return writer.object();
}

InvoiceTripLink InvoiceTripLink::fromJson(const QJsonValue& json)
{
    const Json::ObjectReader reader(json, recordName);
    InvoiceTripLink link;
    reader.read("id", link.id);
    reader.read("invoice_id", link.invoice_id);
    reader.read("trip_id", link.trip_id);
    return link;
}

QJsonObject InvoicePdfPathPatch::toJson() const
{
    Json::ObjectWriter writer("InvoicePdfPathPatch");
    writer.write("pdf_path", pdf_path);
    return writer.object();
}

QJsonObject InvoiceStatusPatch::toJson() const
{
    Json::ObjectWriter writer("InvoiceStatusPatch");
    writer.write("status", status);
    return writer.object();
}

QJsonObject InvoiceTemplateInsert::toJson() const
{
    Json::ObjectWriter writer("InvoiceTemplateInsert");
    writer.write("user_id", user_id);
    writer.write("name", name);
    writer.write("source_path", source_path);
    writer.write("content_type", content_type);
    writer.write("style", style);
    writer.write("is_default", is_default);
    return writer.object();
}

// The flag is a plain bool, not an optional, so false is written as a value. Clearing the other
// templates' flags in insertAsDefault depends on that.
QJsonObject InvoiceTemplateDefaultPatch::toJson() const
{
    Json::ObjectWriter writer("InvoiceTemplateDefaultPatch");
    writer.write("is_default", is_default);
    return writer.object();
}

QJsonObject InvoiceTemplateStylePatch::toJson() const
{
    Json::ObjectWriter writer("InvoiceTemplateStylePatch");
    writer.write("style", style);
    return writer.object();
}

namespace InvoiceSaving {

QList<InvoiceTripInsert> invoiceTripRows(const QString& invoiceId, const QStringList& tripIds,
                                         InvoiceStatus status)
{
    QList<InvoiceTripInsert> rows;
    // A void invoice claims no trips, so they stay free to be linked to another invoice.
    if (status == InvoiceStatus::voided)
        return rows;
    QSet<QString> seen;
    for (const QString& id : tripIds) {
        // The set finds repeats while the list keeps the order: trips t1, t2, t1 give two rows, t1
        // and then t2.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        rows.append({invoiceId, id});
    }
    return rows;
}

QString invoiceSaveMessage(const std::exception_ptr& error, InvoiceSaveStep step)
{
    std::optional<QString> code;
    QString body;
    try {
        // The pointer must not be null. Errors other than SupabaseError leave code and body empty
        // and so end in the general message below.
        std::rethrow_exception(error);
    } catch (const SupabaseError& failure) {
        code = Supabase::errorCode(failure);
        if (failure.kind() == SupabaseError::Kind::httpStatus)
            body = failure.body();
    } catch (...) {
    }
    // 23505 is PostgreSQL's code for a unique-key violation. An absent code compares unequal as
    // well, so it also takes this branch.
    if (code != u"23505"_s)
        return StoreTexts::failure(StoreTexts::saveInvoiceFailed(), error);

    const QString lang = Loc::currentCode();
    const QString hoursTaken = Loc::text(u"inv.err.alreadyBilled"_s, lang);
    const QString tripsTaken = tripText(u"invoiceErrTripsTaken"_s, lang);
    switch (step) {
    case InvoiceSaveStep::entries:
        return hoursTaken;
    case InvoiceSaveStep::trips:
        return tripsTaken;
    // These steps do not tell whether hours or trips clashed, so the error's body decides after
    // the switch.
    case InvoiceSaveStep::lines:
    case InvoiceSaveStep::pdf:
        break;
    }
    // A body that names the trip table or its column means the trips. Anything else, an empty body
    // included, is reported as hours already billed.
    return body.contains(u"invoice_trips"_s) || body.contains(u"trip_id"_s) ? tripsTaken : hoursTaken;
}

} // namespace InvoiceSaving
