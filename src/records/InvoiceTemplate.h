#pragma once

#include "records/Hashing.h"
#include "records/Json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The design of invoices: the issuer's details, colours, fonts, logo, VAT,
// payment terms, footer and either a built-in layout name or an AI-made HTML
// template. Every field may be absent; a style with none encodes as {}.
struct InvoiceStyle
{
    static constexpr const char* recordName = "InvoiceStyle";

    std::optional<QString> company;
    std::optional<QString> address; // lines separated by line breaks
    std::optional<QString> email;
    std::optional<QString> website; // a bare domain
    std::optional<QString> phone;
    std::optional<QString> tagline;
    std::optional<QString> kvk;
    std::optional<QString> btw;
    std::optional<QString> iban;
    std::optional<QString> bank_name;
    std::optional<QString> accent_hex; // "#E8761A"
    std::optional<QString> ink_hex;
    std::optional<bool> header_dark;
    std::optional<QString> logo_data_b64;
    std::optional<QString> currency;
    std::optional<double> vat_rate; // a percentage: 21 for 21 %
    std::optional<qint64> payment_terms_days;
    std::optional<QString> footer;
    std::optional<bool> vornelo_footer;
    std::optional<QString> palette_ink;
    std::optional<QString> palette_paper;
    std::optional<QString> palette_muted;
    std::optional<QString> palette_border;
    std::optional<QString> palette_banner;
    std::optional<QString> font_display;
    std::optional<QString> font_body;
    std::optional<QString> html_template; // the name of a built-in layout
    std::optional<QString> logo_data_uri;
    std::optional<QString> custom_template_html; // with {{key}} placeholders
    std::optional<QString> sample_text;

    // The issuer's name: the style's company trimmed when that is not blank,
    // else the display name trimmed, else empty.
    static QString issuerName(const std::optional<InvoiceStyle>& style,
                              const std::optional<QString>& displayName);

    // The style to render with: the given style (or an empty one) with its
    // company set to the issuer name, absent when that is empty. None when
    // there is neither a style nor an issuer name.
    static std::optional<InvoiceStyle> forRendering(const std::optional<InvoiceStyle>& style,
                                                    const std::optional<QString>& displayName);

    static InvoiceStyle fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const InvoiceStyle&) const = default;
    friend size_t qHash(const InvoiceStyle& s, size_t seed = 0)
    {
        seed = RecordHash::combine(seed, s.company, s.address, s.email, s.website, s.phone, s.tagline, s.kvk,
                                   s.btw, s.iban, s.bank_name, s.accent_hex, s.ink_hex, s.header_dark,
                                   s.logo_data_b64);
        return RecordHash::combine(seed, s.currency, s.vat_rate, s.payment_terms_days, s.footer,
                                   s.vornelo_footer, s.palette_ink, s.palette_paper, s.palette_muted,
                                   s.palette_border, s.palette_banner, s.font_display, s.font_body,
                                   s.html_template, s.logo_data_uri, s.custom_template_html, s.sample_text);
    }
};

// One row of the table "invoice_templates": a saved invoice design.
struct InvoiceTemplate
{
    static constexpr const char* recordName = "InvoiceTemplate";

    QString id;
    QString user_id;
    std::optional<QString> team_id;
    QString name;
    std::optional<QString> source_path;  // the uploaded source file in the backend's storage
    std::optional<QString> content_type; // of that file, such as "application/pdf"
    std::optional<InvoiceStyle> style;
    std::optional<bool> is_default;
    std::optional<QString> created_at;

    // The standard order: default templates first, then the newest first
    // (an absent or unreadable creation time counts as the oldest), then the
    // order of `templates`.
    static QList<InvoiceTemplate> sortedLikeMobile(const QList<InvoiceTemplate>& templates);

    static InvoiceTemplate fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const InvoiceTemplate&) const = default;
    friend size_t qHash(const InvoiceTemplate& t, size_t seed = 0)
    {
        return RecordHash::combine(seed, t.id, t.user_id, t.team_id, t.name, t.source_path, t.content_type,
                                   t.style, t.is_default, t.created_at);
    }
};
