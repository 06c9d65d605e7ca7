#include "records/InvoiceTemplate.h"

#include "records/IsoDate.h"
#include "records/Json.h"

#include <algorithm>
#include <limits>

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

std::optional<InvoiceStyle> InvoiceStyle::forRendering(const std::optional<InvoiceStyle>& style,
                                                       const std::optional<QString>& displayName)
{
    const QString issuer = issuerName(style, displayName);
    if (!style && issuer.isEmpty())
        return std::nullopt;
    InvoiceStyle rendered = style.value_or(InvoiceStyle());
    rendered.company = issuer.isEmpty() ? std::nullopt : std::optional<QString>(issuer);
    return rendered;
}

InvoiceStyle InvoiceStyle::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    InvoiceStyle style;
    reader.read("company", style.company);
    reader.read("address", style.address);
    reader.read("email", style.email);
    reader.read("website", style.website);
    reader.read("phone", style.phone);
    reader.read("tagline", style.tagline);
    reader.read("kvk", style.kvk);
    reader.read("btw", style.btw);
    reader.read("iban", style.iban);
    reader.read("bank_name", style.bank_name);
    reader.read("accent_hex", style.accent_hex);
    reader.read("ink_hex", style.ink_hex);
    reader.read("header_dark", style.header_dark);
    reader.read("logo_data_b64", style.logo_data_b64);
    reader.read("currency", style.currency);
    reader.read("vat_rate", style.vat_rate);
    reader.read("payment_terms_days", style.payment_terms_days);
    reader.read("footer", style.footer);
    reader.read("vornelo_footer", style.vornelo_footer);
    reader.read("palette_ink", style.palette_ink);
    reader.read("palette_paper", style.palette_paper);
    reader.read("palette_muted", style.palette_muted);
    reader.read("palette_border", style.palette_border);
    reader.read("palette_banner", style.palette_banner);
    reader.read("font_display", style.font_display);
    reader.read("font_body", style.font_body);
    reader.read("html_template", style.html_template);
    reader.read("logo_data_uri", style.logo_data_uri);
    reader.read("custom_template_html", style.custom_template_html);
    reader.read("sample_text", style.sample_text);
    return style;
}

QJsonObject InvoiceStyle::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("company", company);
    writer.write("address", address);
    writer.write("email", email);
    writer.write("website", website);
    writer.write("phone", phone);
    writer.write("tagline", tagline);
    writer.write("kvk", kvk);
    writer.write("btw", btw);
    writer.write("iban", iban);
    writer.write("bank_name", bank_name);
    writer.write("accent_hex", accent_hex);
    writer.write("ink_hex", ink_hex);
    writer.write("header_dark", header_dark);
    writer.write("logo_data_b64", logo_data_b64);
    writer.write("currency", currency);
    writer.write("vat_rate", vat_rate);
    writer.write("payment_terms_days", payment_terms_days);
    writer.write("footer", footer);
    writer.write("vornelo_footer", vornelo_footer);
    writer.write("palette_ink", palette_ink);
    writer.write("palette_paper", palette_paper);
    writer.write("palette_muted", palette_muted);
    writer.write("palette_border", palette_border);
    writer.write("palette_banner", palette_banner);
    writer.write("font_display", font_display);
    writer.write("font_body", font_body);
    writer.write("html_template", html_template);
    writer.write("logo_data_uri", logo_data_uri);
    writer.write("custom_template_html", custom_template_html);
    writer.write("sample_text", sample_text);
    return writer.object();
}

QList<InvoiceTemplate> InvoiceTemplate::sortedLikeMobile(const QList<InvoiceTemplate>& templates)
{
    struct Keyed
    {
        bool isDefault;
        qint64 created; // ms since the epoch; the lowest value when unreadable
        qsizetype position;
    };
    QList<Keyed> keys;
    keys.reserve(templates.size());
    for (qsizetype i = 0; i < templates.size(); ++i) {
        const InvoiceTemplate& t = templates.at(i);
        const std::optional<QDateTime> created = isoDate(t.created_at);
        keys.append({t.is_default.value_or(false),
                     created ? created->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), i});
    }
    std::sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
        if (a.isDefault != b.isDefault)
            return a.isDefault;
        if (a.created != b.created)
            return a.created > b.created;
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
    const Json::ObjectReader reader(json, recordName);
    InvoiceTemplate invoiceTemplate;
    reader.read("id", invoiceTemplate.id);
    reader.read("user_id", invoiceTemplate.user_id);
    reader.read("team_id", invoiceTemplate.team_id);
    reader.read("name", invoiceTemplate.name);
    reader.read("source_path", invoiceTemplate.source_path);
    reader.read("content_type", invoiceTemplate.content_type);
    reader.read("style", invoiceTemplate.style);
    reader.read("is_default", invoiceTemplate.is_default);
    reader.read("created_at", invoiceTemplate.created_at);
    return invoiceTemplate;
}

QJsonObject InvoiceTemplate::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("id", id);
    writer.write("user_id", user_id);
    writer.write("team_id", team_id);
    writer.write("name", name);
    writer.write("source_path", source_path);
    writer.write("content_type", content_type);
    writer.write("style", style);
    writer.write("is_default", is_default);
    writer.write("created_at", created_at);
    return writer.object();
}
