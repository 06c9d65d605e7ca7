/*
 * Builds the complete HTML page of an invoice in a built-in layout. buildHTML first replaces the
 * brand by its checked copy, then fills an InvoicePieces with the client, issuer, table, total and
 * footer parts, and finally joins the shared style sheet, the layout's own rules and the layout's
 * body. The helpers above it return either finished, escaped HTML or raw text that the layout
 * escapes, as the InvoicePieces fields tell, so a change of that state on one side needs the same
 * change on the other.
 */
#include "invoices/InvoiceDocument.h"

#include "invoices/InvoiceHosts.h"
#include "invoices/InvoiceText.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"

using namespace Qt::StringLiterals;
using InvoiceText::escape;

namespace {

QString present(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

// Treats a missing value and an empty one alike, so neither leaves an empty element behind.
bool filled(const std::optional<QString>& value)
{
    return value && !value->isEmpty();
}

// One row of three cells for each included line; excluded lines leave no trace. The three columns
// have to match the table heads in the layouts and the colspan of the sum rows.
QString invoiceDocumentLineRows(const InvoiceDraft& draft, const QString& currency)
{
    QString rows;
    for (const DraftLine& line : draft.lines) {
        if (!line.included)
            continue;
        rows += u"<tr>\n  <td class=\"desc\">"_s + escape(line.title) + u"</td>\n  <td class=\"qty\">"_s +
                InvoiceText::formatQuantity(line.hours) + u"</td>\n  <td class=\"amt\">"_s +
                escape(InvoiceText::money(line.amount, currency)) + u"</td>\n</tr>"_s;
    }
    return rows;
}

// Rows for the table's foot, one for each VAT row of the metadata. The label spans the first two
// columns, so the amount stands under the line amounts.
QString vatRows(const InvoiceMetadata& metadata, const QString& currency)
{
    const auto money = [&currency](double amount) { return InvoiceText::money(amount, currency); };
    QString rows;
    for (const InvoiceMetadata::VatRow& row : metadata.vatRows()) {
        rows += u"<tr class=\"sum\">\n  <td colspan=\"2\">"_s +
                escape(InvoiceMetadata::vatLabel(row, money)) + u"</td>\n  <td class=\"amt\">"_s +
                escape(money(row.amount)) + u"</td>\n</tr>"_s;
    }
    return rows;
}

// Parts that are missing or empty are left out, so the block can be empty. The address goes
// through escapeWithBreaks, as it can have several lines.
QString billTo(const InvoiceMetadata& metadata)
{
    QString block;
    if (filled(metadata.clientName))
        block += u"<div class='who'>"_s + escape(*metadata.clientName) + u"</div>"_s;
    if (filled(metadata.clientAddress))
        block +=
            u"<div class='addr'>"_s + InvoiceText::escapeWithBreaks(*metadata.clientAddress) + u"</div>"_s;
    if (filled(metadata.clientEmail))
        block += u"<div class='addr'>"_s + escape(*metadata.clientEmail) + u"</div>"_s;
    return block;
}

// Company and address stand without a label, the other details as labelled rows in the order of
// the array. Without a style the block is empty.
QString issuedBy(const std::optional<InvoiceStyle>& style)
{
    if (!style)
        return QString();
    QString block;
    if (filled(style->company))
        block += u"<div class='who'>"_s + escape(*style->company) + u"</div>"_s;
    if (filled(style->address))
        block += u"<div class='addr'>"_s + InvoiceText::escapeWithBreaks(*style->address) + u"</div>"_s;
    const std::pair<QString, std::optional<QString>> rows[] = {
        {u"E-MAIL"_s, style->email}, {u"WEB"_s, style->website}, {u"TEL"_s, style->phone},
        {u"KVK"_s, style->kvk},      {u"BTW"_s, style->btw},     {u"IBAN"_s, style->iban},
    };
    for (const auto& [label, value] : rows) {
        if (filled(value))
            block += u"<div class='kv'><span>"_s + label + u"</span>"_s + escape(*value) + u"</div>"_s;
    }
    return block;
}

// Joins the filled parts, so a separator never stands at either end: a company "Noord" with the
// kvk "123" and nothing else gives "Noord  ·  KvK 123". Not escaped here, because the layouts
// escape it and would otherwise do so twice.
QString footerStrip(const std::optional<InvoiceStyle>& style)
{
    if (!style)
        return QString();
    QStringList parts;
    if (filled(style->company))
        parts.append(*style->company);
    if (filled(style->kvk))
        parts.append(u"KvK "_s + *style->kvk);
    if (filled(style->btw))
        parts.append(u"BTW "_s + *style->btw);
    if (filled(style->iban))
        parts.append(u"IBAN "_s + *style->iban);
    if (filled(style->bank_name))
        parts.append(*style->bank_name);
    return parts.join(u"  ·  "_s);
}

// Puts the family before the fallback list. The name goes between single quotes unchanged, so it
// must come from a checked brand.
QString familyStack(const std::optional<QString>& family, const QString& fallback)
{
    return family ? u"'"_s + *family + u"', "_s + fallback : fallback;
}

// Style rules that the layouts share. The brand's colours become custom properties, so the rules
// can name them by role. Pass a checked brand: its texts are written into the CSS without
// escaping.
QString styleSheet(const BrandProfile& brand)
{
    // The "20" after the accent is a hex alpha: for a six-digit colour "#336699" it gives
    // "#33669920", that is 32 of 255 or about 13% opaque. Without a banner colour the banner takes
    // the ink colour.
    const BrandProfile::Palette& palette = brand.palette;
    QString css = u":root {\n  --accent: "_s + palette.accent + u";\n  --accent-soft: "_s + palette.accent +
                  u"20;\n  --ink:    "_s + palette.ink + u";\n  --paper:  "_s + palette.paper +
                  u";\n  --muted:  "_s + palette.muted + u";\n  --border: "_s + palette.border +
                  u";\n  --banner: "_s + palette.bannerBg.value_or(u"var(--ink)"_s) + u";\n}\n"_s;
    css += InvoiceDocument::buildFontImport(brand.fonts);
    const QString body =
        familyStack(brand.fonts.body, u" -apple-system, \"Helvetica Neue\", system-ui, sans-serif"_s);
    const QString display = familyStack(brand.fonts.display, u" \"Times New Roman\", Georgia, serif"_s);
    // The page is 794 by 1123 pixels, an A4 sheet at 96 per inch. Both font lists are filled in by
    // one arg() call, which replaces %1 and %2 in a single pass, so a "%2" inside the first text
    // would not be filled again.
    css +=
        u"\n* { margin: 0; padding: 0; box-sizing: border-box; }\n"
        "html, body { width: 794px; min-height: 1123px; background: var(--paper); color: var(--ink); "
        "font: 12px/1.4 %1; -webkit-font-smoothing: antialiased; -webkit-print-color-adjust: exact; "
        "print-color-adjust: exact; }\n"
        ".display { font-family: %2; }\n"
        ".eyebrow { font-size: 10px; font-weight: 800; letter-spacing: 1.6px; text-transform: uppercase; "
        "color: var(--muted); }\n"
        ".kv { font-size: 10px; line-height: 1.5; }\n"
        ".kv > span { display: inline-block; width: 50px; color: var(--muted); font-weight: 800; "
        "letter-spacing: 1px; }\n"
        "table.lines { width: 100%; border-collapse: collapse; margin-top: 24px; }\n"
        "table.lines th { font-size: 10px; font-weight: 800; letter-spacing: 1.4px; text-transform: "
        "uppercase; color: var(--ink); padding: 10px 0; border-bottom: 1px solid var(--border); text-align: "
        "left; }\n"
        "table.lines th.qty, table.lines th.amt { text-align: right; }\n"
        "table.lines td { padding: 10px 0; border-bottom: 1px solid var(--border); font-size: 12px; }\n"
        "table.lines td.qty { text-align: right; color: var(--muted); width: 90px; }\n"
        "table.lines td.amt { text-align: right; font-weight: 700; width: 130px; font-variant-numeric: "
        "tabular-nums; }\n"
        ".line-sub { font-size: 10px; color: var(--muted); margin-top: 3px; letter-spacing: 0.2px; }\n"
        "table.lines tr.sum td { font-weight: 800; border-bottom: none; padding-top: 16px; }\n"
        ".logo { max-height: 32px; max-width: 120px; }\n"
        ".vn-made { grid-column: 1 / -1; margin-top: 6px; font-size: 8px; letter-spacing: 0.4px; opacity: "
        "0.75; text-align: center; }\n"
        ".vn-made a { color: inherit; text-decoration: none; }"_s.arg(body, display);
    return css;
}

} // namespace

namespace InvoiceDocument {

QString buildHTML(const InvoiceDraft& draft, const std::optional<InvoiceStyle>& style,
                  const BrandProfile& brand, InvoiceLayout layout, const QString& currency,
                  const InvoiceMetadata& metadata)
{
    // From here on just the checked copy is used; reading `brand` again would bring unchecked
    // colours, fonts or a logo into the page.
    const BrandProfile safeBrand = brand.safe();
    const double subtotal = draft.totalAmount();
    InvoicePieces pieces;
    pieces.draftFrom = InvoiceText::formatDate(draft.from, u"d MMM yyyy"_s);
    pieces.draftTo = InvoiceText::formatDate(draft.to, u"d MMM yyyy"_s);
    pieces.projectName = draft.projectName;
    pieces.billTo = billTo(metadata);
    pieces.issuedBy = issuedBy(style);
    if (filled(safeBrand.logoDataURI))
        pieces.logoTag = u"<img class='logo' src='"_s + escape(*safeBrand.logoDataURI) + u"' alt=''>"_s;
    pieces.lineRows = invoiceDocumentLineRows(draft, currency);
    pieces.vatRow = vatRows(metadata, currency);
    pieces.subTotal = InvoiceText::money(subtotal, currency);
    // The VAT is added to the draft's total: 100 with a VAT amount of 21 gives 121.
    pieces.grand = InvoiceText::money(subtotal + metadata.vatAmount, currency);
    pieces.proseHTML = InvoiceText::escapeWithBreaks(draft.prose);
    pieces.notesHTML = metadata.notes ? InvoiceText::escapeWithBreaks(*metadata.notes) : QString();
    pieces.footerStrip = footerStrip(style);
    pieces.footerLine = style ? present(style->footer) : QString();
    pieces.madeWith = vorneloFooterHTML(style);
    pieces.currency = currency;

    // The layout's rules come after the shared ones, so at equal specificity the layout wins.
    return u"<!doctype html>\n<html><head><meta charset=\"utf-8\">\n<style>"_s + styleSheet(safeBrand) +
           u"\n"_s + InvoiceLayoutMarkup::css(layout) + u"</style>\n</head><body>\n"_s +
           InvoiceLayoutMarkup::body(layout, style, metadata, pieces) + u"\n</body></html>"_s;
}

// Builds one query entry for each usable family: "Open Sans" for display gives
// "family=Open+Sans:wght@400;700". Entries are joined with "&". Without any entry no import is
// written at all.
QString buildFontImport(const BrandProfile::Fonts& fonts)
{
    QStringList entries;
    // Checked here as well, because this function is public and can be handed fonts that did not
    // pass through BrandProfile::safe. The name is copied first, since replace() changes the
    // string it is called on.
    if (filled(fonts.display) && BrandSafety::isFontFamily(*fonts.display))
        entries.append(u"family="_s + QString(*fonts.display).replace(u' ', u'+') + u":wght@400;700"_s);
    if (filled(fonts.body) && BrandSafety::isFontFamily(*fonts.body))
        entries.append(u"family="_s + QString(*fonts.body).replace(u' ', u'+') + u":wght@400;600;800"_s);
    if (entries.isEmpty())
        return QString();
    return u"@import url('https://"_s + InvoiceHosts::fontStyleSheetHost() + u"/css2?"_s +
           entries.join(u'&') + u"&display=swap');"_s;
}

// InvoiceMetadata::vorneloFooterText decides whether there is a line and what it says; this wraps
// it in the class that the shared style sheet formats.
QString vorneloFooterHTML(const std::optional<InvoiceStyle>& style)
{
    const std::optional<QString> text = InvoiceMetadata::vorneloFooterText(style);
    if (!text)
        return QString();
    return u"<div class='vn-made'><a href='"_s + InvoiceHosts::productSite() + u"'>"_s + escape(*text) +
           u"</a></div>"_s;
}

// The first line takes the larger half: three words split 2 and 1, four 2 and 2, five 3 and 2.
// With fewer than three words the name keeps its own spacing. The result may hold a "<br>", so it
// must not be escaped afterwards.
QString companyWordmark(const QString& name)
{
    const QString upper = name.toUpper();
    const QStringList words = upper.split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 3)
        return upper;
    const qsizetype first = (words.size() + 1) / 2;
    return words.first(first).join(u' ') + u"<br>"_s + words.sliced(first).join(u' ');
}

} // namespace InvoiceDocument
