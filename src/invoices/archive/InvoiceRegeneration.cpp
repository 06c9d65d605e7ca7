/*
 * Rebuilds what the renderer needs from a stored invoice. The caller first awaits the VAT percents
 * of the lines, a separate paged read, and then passes them with the invoice, its lines, template,
 * profile and projects to a plain synchronous mapping. The two halves meet in the map of percents
 * by line id: whether it covers every line decides between VAT groups and one inferred rate. No
 * state is shared or kept.
 */
#include "invoices/archive/InvoiceRegeneration.h"

#include "backend/Supabase.h"
#include "invoices/StyleBrand.h"
#include "records/Clock.h"
#include "records/DayKey.h"
#include "records/Json.h"
#include "store/PagedRead.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace InvoiceRegeneration {

namespace {

// Gives nothing both for a missing text and for one that does not read as a day, so callers need a
// single fallback. The day is taken in the computer's own time zone.
std::optional<QDateTime> storedDay(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return DayKey::date(*text, QTimeZone::systemTimeZone());
}

// The amount is copied as stored and not worked out again from quantity and price, so the new PDF
// shows the same figures as the saved line.
DraftLine draftLine(const InvoiceLine& line)
{
    DraftLine draft;
    draft.taskId = line.task_id;
    draft.title = line.title;
    draft.hours = line.quantity;
    draft.amount = line.amount;
    draft.rate = line.unit_price;
    draft.unit = line.unit.value_or(QString());
    draft.included = true;
    draft.description = line.description;
    return draft;
}

// The VAT groups of lines that each kept the percent they were taxed at;
// none when a line lacks it (an invoice saved before lines kept it).
QList<Earnings::VatGroup> storedVatGroups(const QList<InvoiceLine>& lines,
                                          const QHash<QString, double>& percents)
{
    QList<Earnings::VatLine> taxed;
    for (const InvoiceLine& line : lines) {
        // One line without a percent gives up all groups, since groups over the remaining lines
        // would not add up to the whole invoice.
        if (!percents.contains(line.id))
            return {};
        // Stored percents become fractions here: 21 goes in as 0.21.
        taxed.append({line.amount, percents.value(line.id) / 100});
    }
    return Earnings::computeVat(taxed, std::nullopt, std::nullopt).groups;
}

} // namespace

InvoiceRenderInputs inputsFor(const Invoice& invoice, const QList<InvoiceLine>& lines,
                              const QHash<QString, double>& lineVatPercents,
                              const std::optional<InvoiceTemplate>& invoiceTemplate,
                              const std::optional<Profile>& profile, const QList<Project>& projects)
{
    const QDateTime issued = storedDay(invoice.issued_at).value_or(Clock::now());
    const std::optional<QDateTime> due = storedDay(invoice.due_at);

    InvoiceRenderInputs inputs;
    // The project name keeps its default when the invoice has no project or the project is no
    // longer in the list.
    for (const Project& project : projects) {
        if (invoice.project_id && project.id == *invoice.project_id) {
            inputs.draft.projectName = project.name;
            break;
        }
    }
    // The billed period as saved; an invoice saved before it was kept prints its issue day.
    const std::optional<QDateTime> periodFrom = storedDay(invoice.period_from);
    const std::optional<QDateTime> periodTo = storedDay(invoice.period_to);
    // The saved period counts only when both ends can be read. With a start of 1 March, no end and
    // an issue day of 5 April, both ends print as 5 April.
    inputs.draft.from = periodFrom && periodTo ? *periodFrom : issued;
    inputs.draft.to = periodFrom && periodTo ? *periodTo : issued;
    inputs.draft.currency = invoice.currency;
    for (const InvoiceLine& line : lines)
        inputs.draft.lines.append(draftLine(line));
    inputs.draft.prose = invoice.cover_note.value_or(QString());

    // The style has to be set before the brand, the layout, the custom HTML and the VAT rate
    // below, which are all derived from it. Without a template it stays unset.
    if (invoiceTemplate)
        inputs.style = invoiceTemplate->style;
    inputs.brand = styleBrand(inputs.style);
    inputs.layout = InvoiceLayouts::resolved(inputs.style);
    if (inputs.style && inputs.style->custom_template_html && !inputs.style->custom_template_html->isEmpty())
        inputs.customHTML = inputs.style->custom_template_html;
    inputs.currency = invoice.currency;

    InvoiceMetadata& metadata = inputs.metadata;
    metadata.number = invoice.number;
    metadata.issued = issued;
    metadata.due = due;
    metadata.clientName = invoice.client_name;
    metadata.clientEmail = invoice.client_email;
    metadata.clientAddress = invoice.client_address;
    metadata.notes = invoice.notes;
    const std::optional<double> styleRate = inputs.style ? inputs.style->vat_rate : std::nullopt;
    metadata.vatRate = Earnings::inferVatPercent(invoice.subtotal, invoice.vat_amount, {styleRate});
    metadata.vatAmount = invoice.vat_amount;
    const QList<Earnings::VatGroup> groups = storedVatGroups(lines, lineVatPercents);
    // Two or more groups replace the single rate, so a mixed invoice does not also carry an
    // inferred one. With one group or none, the rate set above stands.
    if (groups.size() > 1) {
        metadata.vatGroups = groups;
        metadata.vatRate = std::nullopt;
    }
    if (profile)
        metadata.senderName = profile->display_name;
    return inputs;
}

namespace {

// The percent of one stored line; the rows are read with "id,vat_rate" only.
struct LineVatPercent
{
    static constexpr const char* recordName = "LineVatPercent";
    QString id;
    std::optional<double> vat_rate;

    static LineVatPercent fromJson(const QJsonValue& json)
    {
        const Json::ObjectReader reader(json, recordName);
        LineVatPercent line;
        reader.read("id", line.id);
        reader.read("vat_rate", line.vat_rate);
        return line;
    }
};

// In the archive's order of lines, complete so that pages neither lose nor repeat a line.
QueryItems percentsQuery(const QString& invoiceId)
{
    return {{u"select"_s, u"id,vat_rate"_s},
            {u"invoice_id"_s, u"eq."_s + invoiceId},
            {u"order"_s, u"order_index.asc,id.asc"_s}};
}

} // namespace

// The arguments are taken by value because the coroutine still needs them after it suspends, when
// a caller's references may be gone.
QCoro::Task<QHash<QString, double>> lineVatPercents(QString token, QString invoiceId, qint64 pageSize)
{
    const QueryItems query = percentsQuery(invoiceId);
    const QList<LineVatPercent> rows =
        co_await PagedRead::selectAll<LineVatPercent>(u"invoice_lines"_s, token, query, pageSize);
    QHash<QString, double> percents;
    // A line without a percent gets no entry, not a zero, since zero is a rate of its own. For
    // lines at 21, none and 9 the map holds two entries, and the missing one makes the mapping
    // fall back to one inferred rate.
    for (const LineVatPercent& row : rows) {
        if (row.vat_rate)
            percents.insert(row.id, *row.vat_rate);
    }
    co_return percents;
}

} // namespace InvoiceRegeneration
