/*
 * Converts invoice templates and their styles to and from JSON, settles the issuer name and style
 * for rendering, and sorts templates. Each of the two records has one field table that serves
 * reading and writing alike, and the style is itself a field of the template. forRendering() takes
 * its name from issuerName(), so code that asks for the name alone gets the same answer as code
 * that renders.
 */
#include "records/InvoiceTemplate.h"

#include "records/IsoDate.h"
#include "records/JsonFields.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace {

// A stored key that is not named here has no member to hold it, so it does not survive reading a
// style and writing it back.
constexpr auto invoiceStyleFields = std::tuple(
    Json::field("company", &InvoiceStyle::company), Json::field("address", &InvoiceStyle::address),
    Json::field("email", &InvoiceStyle::email), Json::field("website", &InvoiceStyle::website),
    Json::field("phone", &InvoiceStyle::phone), Json::field("tagline", &InvoiceStyle::tagline),
    Json::field("kvk", &InvoiceStyle::kvk), Json::field("btw", &InvoiceStyle::btw),
    Json::field("iban", &InvoiceStyle::iban), Json::field("bank_name", &InvoiceStyle::bank_name),
    Json::field("accent_hex", &InvoiceStyle::accent_hex), Json::field("ink_hex", &InvoiceStyle::ink_hex),
    Json::field("header_dark", &InvoiceStyle::header_dark),
    Json::field("logo_data_b64", &InvoiceStyle::logo_data_b64),
    Json::field("currency", &InvoiceStyle::currency), Json::field("vat_rate", &InvoiceStyle::vat_rate),
    Json::field("payment_terms_days", &InvoiceStyle::payment_terms_days),
    Json::field("footer", &InvoiceStyle::footer),
    Json::field("vornelo_footer", &InvoiceStyle::vornelo_footer),
    Json::field("palette_ink", &InvoiceStyle::palette_ink),
    Json::field("palette_paper", &InvoiceStyle::palette_paper),
    Json::field("palette_muted", &InvoiceStyle::palette_muted),
    Json::field("palette_border", &InvoiceStyle::palette_border),
    Json::field("palette_banner", &InvoiceStyle::palette_banner),
    Json::field("font_display", &InvoiceStyle::font_display),
    Json::field("font_body", &InvoiceStyle::font_body),
    Json::field("html_template", &InvoiceStyle::html_template),
    Json::field("logo_data_uri", &InvoiceStyle::logo_data_uri),
    Json::field("custom_template_html", &InvoiceStyle::custom_template_html),
    Json::field("sample_text", &InvoiceStyle::sample_text));

constexpr auto invoiceTemplateFields = std::tuple(
    Json::field("id", &InvoiceTemplate::id), Json::field("user_id", &InvoiceTemplate::user_id),
    Json::field("team_id", &InvoiceTemplate::team_id), Json::field("name", &InvoiceTemplate::name),
    Json::field("source_path", &InvoiceTemplate::source_path),
    Json::field("content_type", &InvoiceTemplate::content_type),
    Json::field("style", &InvoiceTemplate::style), Json::field("is_default", &InvoiceTemplate::is_default),
    Json::field("created_at", &InvoiceTemplate::created_at));

} // namespace

// The style's company wins when it holds more than white space, else the display name is used,
// both trimmed. A company of "  " with the display name " Studio " gives "Studio"; an empty result
// means that neither source has a name.
QString InvoiceStyle::issuerName(const std::optional<InvoiceStyle>& style,
                                 const std::optional<QString>& displayName)
{
    if (style && style->company) {
        const QString company = style->company->trimmed();
        if (!company.isEmpty())
            return company;
    }
    return displayName ? displayName->trimmed() : QString();
}

// Returns a copy of the style whose company is already the issuer name, so that a renderer need
// not repeat the choice.
std::optional<InvoiceStyle> InvoiceStyle::forRendering(const std::optional<InvoiceStyle>& style,
                                                       const std::optional<QString>& displayName)
{
    const QString issuer = issuerName(style, displayName);
    // A style without any name is still worth returning for its other settings; only when both are
    // missing is there no result.
    if (!style && issuer.isEmpty())
        return std::nullopt;
    // With a name but no style, a default style carries the name.
    InvoiceStyle rendered = style.value_or(InvoiceStyle());
    // A company of white space alone becomes absent here when there is no display name either,
    // instead of staying as blank text.
    rendered.company = issuer.isEmpty() ? std::nullopt : std::optional<QString>(issuer);
    return rendered;
}

InvoiceStyle InvoiceStyle::fromJson(const Json::Value& json)
{
    return Json::readFields<InvoiceStyle>(json, invoiceStyleFields);
}

QJsonObject InvoiceStyle::toJson() const
{
    return Json::writeFields(*this, recordName, invoiceStyleFields);
}

// Puts default templates first, then the newest, then keeps the given order. Small keys are sorted
// instead of the templates, so each date is parsed once and no template is moved during the sort.
QList<InvoiceTemplate> InvoiceTemplate::sortedLikeMobile(const QList<InvoiceTemplate>& templates)
{
    struct Keyed
    {
        bool isDefault;
        qint64 created; // ms since the epoch; the lowest value when unreadable
        // Index in the given list: the last tie-break, and the way back to the template.
        qsizetype position;
    };
    QList<Keyed> keys;
    keys.reserve(templates.size());
    for (qsizetype i = 0; i < templates.size(); ++i) {
        const InvoiceTemplate& t = templates.at(i);
        const std::optional<QDateTime> created = isoDate(t.created_at);
        // An absent flag counts as not default. Since newer comes first, the lowest value places
        // an unreadable date after the readable ones, but only among templates with the same flag.
        keys.append({t.is_default.value_or(false),
                     created ? created->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), i});
    }
    // For A from 2024, B as default with an unreadable date and C from 2025, the order is B, C, A.
    std::sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
        if (a.isDefault != b.isDefault)
            return a.isDefault;
        if (a.created != b.created)
            return a.created > b.created;
        // std::sort does not keep the order of equal elements; the position, different for each
        // key, makes the result definite.
        return a.position < b.position;
    });
    QList<InvoiceTemplate> sorted;
    sorted.reserve(templates.size());
    for (const Keyed& key : keys)
        sorted.append(templates.at(key.position));
    return sorted;
}

InvoiceTemplate InvoiceTemplate::fromJson(const Json::Value& json)
{
    return Json::readFields<InvoiceTemplate>(json, invoiceTemplateFields);
}

QJsonObject InvoiceTemplate::toJson() const
{
    return Json::writeFields(*this, recordName, invoiceTemplateFields);
}
