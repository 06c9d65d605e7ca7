/*
 * Fills a user's HTML invoice template with the data of one invoice. substituteCustom() is the way
 * in: it has the VAT rows placed in the template, replaces the placeholders with the texts from
 * placeholderValues(), and finally makes sure the page loads its web fonts. The values are
 * inserted as they are, so all escaping has to happen while they are built. Values that hold
 * markup, such as the line rows, escape their parts one by one.
 */
#include "invoices/CustomInvoiceTemplate.h"

#include "invoices/InvoiceHosts.h"
#include "invoices/InvoiceText.h"
#include "invoices/TemplateVatRows.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;
using InvoiceText::escape;

namespace {

// Reads one optional text of the style by pointer to member; a missing style and an unset field
// both give an empty string, so callers need no tests of their own.
QString field(const std::optional<InvoiceStyle>& style, std::optional<QString> InvoiceStyle::*member)
{
    return style ? (*style.*member).value_or(QString()) : QString();
}

QString lineRows(const InvoiceDraft& draft, const QString& currency)
{
    QString rows;
    for (const DraftLine& line : draft.lines) {
        if (!line.included)
            continue;
        // An empty unit marks a fixed price: the subtitle then says so instead of giving a rate,
        // and the quantity is followed by "×" instead of a unit.
        QString subtitle = line.description ? escape(*line.description) + u" · "_s : QString();
        subtitle += line.unit.isEmpty() ? u"vaste prijs"_s
                                        : escape(InvoiceText::money(line.rate, currency)) +
                                              escape(InvoiceText::unitSlashSuffix(line.unit));
        // A no-break space: a quantity stays on one line with its unit in a column narrower than it.
        const QString quantity =
            InvoiceText::formatQuantity(line.hours) + u"\u00A0"_s +
            (line.unit.isEmpty() ? u"×"_s : escape(InvoiceText::unitLongLabel(line.unit)));
        rows += u"<tr>\n  <td class='desc'>\n    "_s + escape(line.title) +
                u"\n    <div class='line-sub'>"_s + subtitle + u"</div>\n  </td>\n  <td class='qty'>"_s +
                quantity + u"</td>\n  <td class='amt'>"_s +
                escape(InvoiceText::money(line.amount, currency)) + u"</td>\n</tr>"_s;
    }
    return rows;
}

// Returned unescaped, because placeholderValues() escapes the joined text once; escaping here too
// would show entities to the reader. The separator appears only when both parts are there.
QString footerText(const std::optional<InvoiceStyle>& style)
{
    QStringList parts;
    const QString footer = field(style, &InvoiceStyle::footer).trimmed();
    if (!footer.isEmpty())
        parts.append(footer);
    if (const auto madeWith = InvoiceMetadata::vorneloFooterText(style); madeWith && !madeWith->isEmpty())
        parts.append(*madeWith);
    return parts.join(u" · "_s);
}

// Playfair Display and Inter are the fallback fonts in placeholderValues(), so they must stay in
// this list. Browsers fetch fonts in anonymous CORS mode, so without crossorigin the early
// connection to the font host would not be reused.
QString fontLinks()
{
    const QString sheets = InvoiceHosts::fontStyleSheetHost();
    return u"<link rel=\"preconnect\" href=\"https://"_s + sheets +
           u"\">\n<link rel=\"preconnect\" href=\"https://"_s + InvoiceHosts::fontFileHost() +
           u"\" crossorigin>\n<link href=\"https://"_s + sheets +
           u"/css2?family=Playfair+Display:ital,wght@0,400;0,700;1,400;1,700&family=Inter:wght@300;400;500;"
           u"600;700;"
           "800;900&family=JetBrains+Mono:wght@400;600&display=swap\" rel=\"stylesheet\">"_s;
}

QString withFontLinks(const QString& html)
{
    const QString lower = html.toLower();
    // A page that already mentions the style sheet host anywhere is left as it is, so a template's
    // own font links are not doubled.
    if (lower.contains(InvoiceHosts::fontStyleSheetHost().toLower()))
        return html;
    const qsizetype headAt = lower.indexOf(u"<head>"_s);
    // Only a bare "<head>" is found, in any case; 6 is its length. The links go first in the head,
    // ahead of the template's own styles.
    if (headAt >= 0)
        return QString(html).replace(headAt, 6, u"<head>\n"_s + fontLinks());
    static const QString doctype = u"<!doctype html>"_s;
    const qsizetype doctypeAt = lower.indexOf(doctype);
    if (doctypeAt >= 0) {
        return QString(html).replace(doctypeAt, doctype.size(),
                                     u"<!doctype html>\n<html><head>"_s + fontLinks() + u"</head>"_s);
    }
    // Neither a head nor a doctype: the template is a fragment, such as a single table, and
    // becomes the body of a new page.
    return u"<!doctype html><html><head>"_s + fontLinks() + u"</head><body>"_s + html + u"</body></html>"_s;
}

} // namespace

namespace CustomInvoiceTemplate {

QHash<QString, QString> placeholderValues(const InvoiceDraft& draft, const std::optional<InvoiceStyle>& style,
                                          const BrandProfile& brand, const QString& currency,
                                          const InvoiceMetadata& metadata)
{
    // Checked here, so callers may pass a profile as it was made. The colours and font names below
    // go in without escaping and rest on this check.
    const BrandProfile safe = brand.safe();
    const auto long_ = [](const QDateTime& date) {
        return escape(InvoiceText::formatDate(date, u"d MMM yyyy"_s));
    };
    const auto short_ = [](const QDateTime& date) {
        return escape(InvoiceText::formatDate(date, u"dd-MM-yyyy"_s));
    };
    // Splits at the first hyphen, which stays with the second part: "A-12-3" gives "A" and
    // "-12-3", so the two placeholders side by side spell the whole number. Without a hyphen
    // everything is in the first part.
    const qsizetype hyphen = metadata.number.indexOf(u'-');
    const QString address = InvoiceText::escapeWithBreaks(field(style, &InvoiceStyle::address));
    // Taken once and used for both the subtotal and the grand total, so the two figures on the
    // page agree.
    const double subtotal = draft.totalAmount();
    const auto money = [&currency](double amount) { return InvoiceText::money(amount, currency); };
    // Stays empty without a logo, so the placeholder vanishes instead of leaving a broken picture.
    QString logo;
    if (safe.logoDataURI)
        logo = u"<img class='logo' src='"_s + escape(*safe.logoDataURI) + u"' alt=''>"_s;
    // Whatever is added here lands in the page as HTML, so plain text needs escape(), or
    // escapeWithBreaks() where line breaks must show. Changes to the text come before escaping, as
    // with toUpper() for company_upper, which would otherwise alter the entities. A missing due
    // date gives empty texts, a missing payment term gives 14 days, and a missing banner colour
    // gives the checked ink colour.
    return {
        {u"company"_s, escape(field(style, &InvoiceStyle::company))},
        {u"company_upper"_s, escape(field(style, &InvoiceStyle::company).toUpper())},
        {u"address_html"_s, address},
        {u"email"_s, escape(field(style, &InvoiceStyle::email))},
        {u"website"_s, escape(field(style, &InvoiceStyle::website))},
        {u"phone"_s, escape(field(style, &InvoiceStyle::phone))},
        {u"kvk"_s, escape(field(style, &InvoiceStyle::kvk))},
        {u"btw"_s, escape(field(style, &InvoiceStyle::btw))},
        {u"iban"_s, escape(field(style, &InvoiceStyle::iban))},
        {u"bank_name"_s, escape(field(style, &InvoiceStyle::bank_name))},
        {u"footer_text"_s, escape(footerText(style))},
        {u"number"_s, escape(metadata.number)},
        {u"number_major"_s, escape(hyphen < 0 ? metadata.number : metadata.number.left(hyphen))},
        {u"number_minor"_s, escape(hyphen < 0 ? QString() : metadata.number.mid(hyphen))},
        {u"issued"_s, long_(metadata.issued)},
        {u"due"_s, metadata.due ? long_(*metadata.due) : QString()},
        {u"issued_short"_s, short_(metadata.issued)},
        {u"due_short"_s, metadata.due ? short_(*metadata.due) : QString()},
        {u"period_from"_s, long_(draft.from)},
        {u"period_to"_s, long_(draft.to)},
        {u"project_name"_s, escape(draft.projectName)},
        {u"bill_to_name"_s, escape(metadata.clientName.value_or(QString()))},
        {u"bill_to_address_html"_s,
         InvoiceText::escapeWithBreaks(metadata.clientAddress.value_or(QString()))},
        {u"bill_to_email"_s, escape(metadata.clientEmail.value_or(QString()))},
        {u"issued_by_address_html"_s, address},
        {u"line_rows_html"_s, lineRows(draft, currency)},
        {u"subtotal"_s, escape(InvoiceText::money(subtotal, currency))},
        {u"vat_amount"_s, escape(InvoiceText::money(metadata.vatAmount, currency))},
        {u"vat_rate"_s, escape(metadata.vatRateToken())},
        {u"vat_rows_html"_s, TemplateVatRows::rowsHtml(metadata.vatRows(), money)},
        {u"grand"_s, escape(InvoiceText::money(metadata.vatAmount + subtotal, currency))},
        {u"prose_html"_s, InvoiceText::escapeWithBreaks(draft.prose)},
        {u"accent"_s, safe.palette.accent},
        {u"ink"_s, safe.palette.ink},
        {u"paper"_s, safe.palette.paper},
        {u"muted"_s, safe.palette.muted},
        {u"border"_s, safe.palette.border},
        {u"banner_bg"_s, safe.palette.bannerBg.value_or(safe.palette.ink)},
        {u"display_font"_s, safe.fonts.display.value_or(u"Playfair Display"_s)},
        {u"body_font"_s, safe.fonts.body.value_or(u"Inter"_s)},
        {u"logo_html"_s, logo},
        {u"payment_terms_days"_s,
         QString::number(style && style->payment_terms_days ? *style->payment_terms_days : 14)},
        {u"year_short"_s, QString::number(metadata.issued.toLocalTime().date().year())},
    };
}

QString substituteCustom(const QString& written, const InvoiceDraft& draft,
                         const std::optional<InvoiceStyle>& style, const BrandProfile& brand,
                         const QString& currency, const InvoiceMetadata& metadata)
{
    // One pass over the template, so a value that holds a placeholder is not filled in turn.
    static const QRegularExpression placeholder(u"\\{\\{([a-zA-Z_]+)\\}\\}"_s);
    const QHash<QString, QString> values = placeholderValues(draft, style, brand, currency, metadata);
    // Comes before the pass below, so placeholders in the text it returns are still filled.
    const QString body =
        TemplateVatRows::withRowsPlaced(written, metadata.vatRows(), [&currency](double amount) {
            return InvoiceText::money(amount, currency);
        });
    QString filled;
    filled.reserve(body.size());
    // The end of the last match, from which the next stretch of plain text is copied. In "Nr
    // {{number}}!" the match runs from 3 to 13: "Nr " is copied, the number follows, and the "!"
    // is added after the loop.
    qsizetype from = 0;
    for (auto matches = placeholder.globalMatch(body); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        filled += QStringView(body).sliced(from, match.capturedStart() - from);
        // An unknown name yields an empty string, so a mistyped placeholder disappears from the
        // invoice without an error.
        filled += values.value(match.captured(1));
        from = match.capturedEnd();
    }
    filled += QStringView(body).sliced(from);
    // Runs on the filled page and not on the template, so the search for the host and the head
    // also sees the inserted values.
    return withFontLinks(filled);
}

} // namespace CustomInvoiceTemplate
