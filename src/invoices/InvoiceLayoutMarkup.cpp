/*
 * Writes the body markup of the built-in layouts, one function for each, with body() choosing
 * among them. boldDark, editorial, pastelModern and minimalistMono set the ready client and issuer
 * blocks of InvoicePieces into their frame; the other four lay out client and issuer themselves
 * from the metadata and the style. The table rows and the totals come from the pieces in all of
 * them. Raw values are escaped where they are inserted, ready pieces are not escaped again.
 * Several helpers return markup with elements left open or close elements that the caller opened,
 * so their texts have to be changed together.
 */
#include "invoices/InvoiceDocument.h"
#include "invoices/InvoiceText.h"

using namespace Qt::StringLiterals;
using InvoiceText::escape;

namespace {

// A missing style and a missing field both give empty text. The value is raw, so callers escape
// it. The member pointer lets one function serve all the optional text fields.
QString invoiceLayoutMarkupField(const std::optional<InvoiceStyle>& style,
                                 std::optional<QString> InvoiceStyle::*member)
{
    return style ? (*style.*member).value_or(QString()) : QString();
}

// True for a field that is present but empty, so its row is still written; a missing field has no
// row.
bool has(const std::optional<InvoiceStyle>& style, std::optional<QString> InvoiceStyle::*member)
{
    return style && (*style.*member).has_value();
}

// The company as the layouts show it: the style's company (even when empty),
// else "Invoice"; escaped.
QString companyDisplayName(const std::optional<InvoiceStyle>& style)
{
    return escape(style && style->company ? *style->company : u"Invoice"_s);
}

// The HTML is built before the call even when it is not shown. Arguments must therefore not
// dereference a missing value, which is why callers use value_or inside them.
QString optionalBlock(bool shown, const QString& html)
{
    return shown ? html : QString();
}

// The cells must be three, to match the columns of pieces.lineRows.
QString head(const QString& cells)
{
    return u"<thead><tr>"_s + cells + u"</tr></thead>"_s;
}

// The VAT rows of a detailed layout, in the invoice's currency.
QString detailedVatRows(const InvoiceMetadata& metadata, const QString& currency, const QString& opening,
                        const QString& middle)
{
    // vatLabel gets this function too, so amounts named in a label have the same currency format
    // as the amount beside it.
    const auto money = [&currency](double amount) { return InvoiceText::money(amount, currency); };
    QString rows;
    for (const InvoiceMetadata::VatRow& row : metadata.vatRows()) {
        // Closes one span and one div. `opening` must therefore open the div and the label's span,
        // and `middle` must close that span and open the one for the amount. A layout that wants a
        // colon after the label puts it in `middle`.
        rows += opening + escape(InvoiceMetadata::vatLabel(row, money)) + middle + escape(money(row.amount)) +
                u"</span></div>"_s;
    }
    return rows;
}

// A row of an issuer field, written when the style has the field (even empty).
QString styleRow(const std::optional<InvoiceStyle>& style, std::optional<QString> InvoiceStyle::*member,
                 const QString& opening, const QString& closing, const QString& addressSeparator = QString())
{
    if (!has(style, member))
        return QString();
    // An empty separator means an ordinary escaped value. Address rows pass "<br>" or ", "
    // instead, which escapeJoiningLines uses to put several lines in one row.
    const QString value =
        addressSeparator.isEmpty()
            ? escape(invoiceLayoutMarkupField(style, member))
            : InvoiceText::escapeJoiningLines(invoiceLayoutMarkupField(style, member), addressSeparator);
    return opening + value + closing;
}

// Leaves the div and its second span open for the value, so the caller must add "</span></div>".
// The label is written as it stands and has to be fixed text, not a value from outside.
QString labelledRow(const QString& cls, const QString& label)
{
    return u"<div class='"_s + cls + u"'><span>"_s + label + u"</span><span>"_s;
}

// Filled and unpacked by position, issued before due: swapping the fields would exchange the two
// dates in the layouts without any error.
struct Dates
{
    QString issued;
    QString due;
};

// The issue and due dates in the format; noDue without a due date.
Dates invoiceDates(const InvoiceMetadata& metadata, const QString& format, const QString& noDue)
{
    // noDue goes into the page as it is. Layouts that keep the due date's place pass a dash or
    // empty text.
    return {escape(InvoiceText::formatDate(metadata.issued, format)),
            metadata.due ? escape(InvoiceText::formatDate(*metadata.due, format)) : noDue};
}

// The long date format of the four framed layouts. A missing due date gives empty text, which they
// test to leave out the due date's block.
Dates framedDates(const InvoiceMetadata& metadata)
{
    return invoiceDates(metadata, u"d MMMM yyyy"_s, QString());
}

// The footer's last column (email, website, phone), the made-with line and the footer's end.
QString contactFoot(const std::optional<InvoiceStyle>& style, const QString& emailOpening,
                    const InvoicePieces& pieces)
{
    // Starts inside the last footer column: the caller has opened that column's div and the
    // footer, and both are closed here. emailOpening must open exactly one div, so that a layout
    // can give the email a class of its own. The made-with line stands after the column but still
    // within the footer.
    return styleRow(style, &InvoiceStyle::email, emailOpening, u"</div>"_s) +
           styleRow(style, &InvoiceStyle::website, u"<div>"_s, u"</div>"_s) +
           styleRow(style, &InvoiceStyle::phone, u"<div>"_s, u"</div>"_s) + u"</div>"_s + pieces.madeWith +
           u"</footer>"_s;
}

// Subtotal and VAT as the foot of the lines table. The grand total is not part of it: the three
// layouts that use this write the total in a block below the table.
QString framedFoot(const InvoicePieces& pieces)
{
    return u"<tfoot><tr class='sum'><td colspan='2'>Subtotaal</td><td class='amt'>"_s + pieces.subTotal +
           u"</td></tr>"_s + pieces.vatRow + u"</tfoot>"_s;
}

// Client at the left, issuer at the right, with Dutch headings. Both blocks arrive escaped and can
// be empty, in which case the heading stands alone.
QString twoColumns(const InvoicePieces& pieces)
{
    return u"<section class='two-col'><div><div class='eyebrow'>Gefactureerd aan</div>"_s + pieces.billTo +
           u"</div><div><div class='eyebrow'>Uitgegeven door</div>"_s + pieces.issuedBy +
           u"</div></section>"_s;
}

// A banner with the number, dates, period and project, then both parties, the table, the total and
// the texts. This is the one body that writes the invoice's notes, as a second section like the
// prose.
QString boldDark(const std::optional<InvoiceStyle>& style, const InvoiceMetadata& metadata,
                 const InvoicePieces& pieces)
{
    const Dates dates = framedDates(metadata);
    // The project name and both footer texts are raw pieces and are escaped here. The due date,
    // prose, notes and footer line bring their own heading or wrapper, so each is left out whole
    // when empty. The logo tag is either complete or empty and needs no test.
    return u"<header class='banner'><div class='banner-row'><div class='banner-eyebrow'>"_s +
           companyDisplayName(style).toUpper() + u" · FACTUUR</div>"_s + pieces.logoTag +
           u"</div><h1 class='display banner-title'>Factuur <span class='badge'>"_s +
           escape(metadata.number) + u"</span></h1><div class='banner-meta'><span>Datum<br><b>"_s +
           dates.issued + u"</b></span>"_s +
           optionalBlock(!dates.due.isEmpty(), u"<span>Vervalt<br><b>"_s + dates.due + u"</b></span>"_s) +
           u"<span>Periode<br><b>"_s + pieces.draftFrom + u" → "_s + pieces.draftTo +
           u"</b></span><span>Project<br><b>"_s + escape(pieces.projectName) +
           u"</b></span></div></header>\n<main>"_s + twoColumns(pieces) + u"<table class='lines'>"_s +
           head(
               u"<th>Omschrijving / werkzaamheden</th><th class='qty'>Hoeveelheid</th><th class='amt'>Totaalprijs</th>"_s) +
           u"<tbody>"_s + pieces.lineRows + u"</tbody>"_s + framedFoot(pieces) +
           u"</table><div class='grand'><div class='grand-label'>INCLUSIEF BTW</div><div class='grand-value'>"_s +
           pieces.grand + u"</div></div>"_s +
           optionalBlock(!pieces.proseHTML.isEmpty(),
                         u"<section class='prose'><div class='eyebrow'>Toelichting</div><p>"_s +
                             pieces.proseHTML + u"</p></section>"_s) +
           optionalBlock(!pieces.notesHTML.isEmpty(),
                         u"<section class='prose'><div class='eyebrow'>Notes</div><p>"_s + pieces.notesHTML +
                             u"</p></section>"_s) +
           u"</main>\n<footer class='dark-foot'><div>"_s + escape(pieces.footerStrip) + u"</div>"_s +
           optionalBlock(!pieces.footerLine.isEmpty(),
                         u"<div class='foot-line'>"_s + escape(pieces.footerLine) + u"</div>"_s) +
           pieces.madeWith + u"</footer>"_s;
}

// The company name is the title and the invoice number stands in the small line above it. Below
// the parties come the period, the due date if there is one, and the project.
QString editorial(const std::optional<InvoiceStyle>& style, const InvoiceMetadata& metadata,
                  const InvoicePieces& pieces)
{
    const Dates dates = framedDates(metadata);
    // The footer line brings its own "<br>", so without that line the footer strip is not followed
    // by an empty one.
    return u"<header class='ed-header'><div class='ed-eyebrow'>FACTUUR · "_s + escape(metadata.number) +
           u"</div><h1 class='display ed-title'>"_s + companyDisplayName(style) +
           u"</h1><div class='ed-rule'></div></header>\n<main>"_s + twoColumns(pieces) +
           u"<section class='ed-meta'><div><div class='eyebrow'>Periode</div>"_s + pieces.draftFrom +
           u" — "_s + pieces.draftTo + u"</div>"_s +
           optionalBlock(!dates.due.isEmpty(),
                         u"<div><div class='eyebrow'>Vervalt</div>"_s + dates.due + u"</div>"_s) +
           u"<div><div class='eyebrow'>Project</div>"_s + escape(pieces.projectName) +
           u"</div></section><table class='lines'>"_s +
           head(u"<th>Omschrijving</th><th class='qty'>Uren</th><th class='amt'>Bedrag</th>"_s) +
           u"<tbody>"_s + pieces.lineRows + u"</tbody>"_s + framedFoot(pieces) +
           u"</table><div class='grand ed-grand'><span>Totaal</span><span class='display'>"_s + pieces.grand +
           u"</span></div>"_s +
           optionalBlock(!pieces.proseHTML.isEmpty(),
                         u"<p class='ed-prose'>"_s + pieces.proseHTML + u"</p>"_s) +
           u"</main>\n<footer class='ed-foot'>"_s + escape(pieces.footerStrip) +
           optionalBlock(!pieces.footerLine.isEmpty(),
                         u"<br><span class='ed-fine'>"_s + escape(pieces.footerLine) + u"</span>"_s) +
           pieces.madeWith + u"</footer>"_s;
}

// Takes no style, because the issuer's details come ready in pieces.issuedBy and
// pieces.footerStrip. The invoice number serves as the title, and the parties stand in two cards
// instead of the shared two columns.
QString pastelModern(const InvoiceMetadata& metadata, const InvoicePieces& pieces)
{
    const Dates dates = framedDates(metadata);
    // Both footer texts are raw and are escaped here. The "<br>" between them is written even when
    // the footer line is empty.
    return u"<header class='pm-header'><div><div class='eyebrow'>FACTUUR</div><h1 class='display pm-title'>"_s +
           escape(metadata.number) + u"</h1></div>"_s + pieces.logoTag +
           u"</header>\n<main><section class='pm-meta'><div><div class='eyebrow'>Datum</div>"_s +
           dates.issued + u"</div>"_s +
           optionalBlock(!dates.due.isEmpty(),
                         u"<div><div class='eyebrow'>Vervalt</div>"_s + dates.due + u"</div>"_s) +
           u"<div><div class='eyebrow'>Project</div>"_s + escape(pieces.projectName) +
           u"</div></section><section class='two-col pm-blocks'><div class='pm-card'><div "
           "class='eyebrow'>Voor</div>"_s +
           pieces.billTo + u"</div><div class='pm-card pm-card-accent'><div class='eyebrow'>Van</div>"_s +
           pieces.issuedBy + u"</div></section><table class='lines'>"_s +
           head(u"<th>Werkzaamheden</th><th class='qty'>Uren</th><th class='amt'>Totaal</th>"_s) +
           u"<tbody>"_s + pieces.lineRows + u"</tbody>"_s + framedFoot(pieces) +
           u"</table><div class='grand pm-grand'><span>Totaal incl. BTW</span><span>"_s + pieces.grand +
           u"</span></div>"_s +
           optionalBlock(!pieces.proseHTML.isEmpty(),
                         u"<p class='pm-prose'>"_s + pieces.proseHTML + u"</p>"_s) +
           u"</main>\n<footer class='pm-foot'>"_s + escape(pieces.footerStrip) + u"<br>"_s +
           escape(pieces.footerLine) + pieces.madeWith + u"</footer>"_s;
}

// The layout with English labels, which is why it writes its own subtotal row instead of using
// framedFoot.
QString minimalistMono(const std::optional<InvoiceStyle>& style, const InvoiceMetadata& metadata,
                       const InvoicePieces& pieces)
{
    const Dates dates = framedDates(metadata);
    // The due date goes on a second line under the issue date, without a label. The grand total is
    // the last row of the table's foot, so subtotal, VAT and total share the amount column; the
    // other framed layouts place it below the table.
    return u"<header class='mm-header'><div class='mm-eyebrow'>INVOICE · "_s + escape(metadata.number) +
           u"</div><div class='mm-co'>"_s + companyDisplayName(style).toUpper() +
           u"</div></header>\n<main><section class='two-col mm-meta'><div><div class='eyebrow'>Bill to</div>"_s +
           pieces.billTo + u"</div><div><div class='eyebrow'>Issued by</div>"_s + pieces.issuedBy +
           u"</div><div><div class='eyebrow'>Issued</div>"_s + dates.issued +
           optionalBlock(!dates.due.isEmpty(), u"<br>"_s + dates.due) +
           u"</div><div><div class='eyebrow'>Project</div>"_s + escape(pieces.projectName) +
           u"</div></section><table class='lines mm-lines'>"_s +
           head(u"<th>Description</th><th class='qty'>Qty</th><th class='amt'>Amount</th>"_s) + u"<tbody>"_s +
           pieces.lineRows +
           u"</tbody><tfoot><tr class='sum'><td colspan='2'>Subtotal</td><td class='amt'>"_s +
           pieces.subTotal + u"</td></tr>"_s + pieces.vatRow +
           u"<tr class='sum mm-grand'><td colspan='2'>Total</td><td class='amt'>"_s + pieces.grand +
           u"</td></tr></tfoot></table>"_s +
           optionalBlock(!pieces.proseHTML.isEmpty(),
                         u"<p class='mm-prose'>"_s + pieces.proseHTML + u"</p>"_s) +
           u"</main>\n<footer class='mm-foot'>"_s + escape(pieces.footerStrip) + pieces.madeWith +
           u"</footer>"_s;
}

// The client of a detailed layout.
struct Client
{
    // Both fields are escaped already and are inserted as they are. A missing name or address
    // becomes empty text, so the layouts keep the element.
    QString name;
    QString address;
};

// Used by the layouts that write the client themselves. With `capitals` the name is upper-cased
// before it is escaped; the other order would also change the letters of a character reference
// such as "&amp;".
Client detailedClient(const InvoiceMetadata& metadata, bool capitals)
{
    const QString name = metadata.clientName.value_or(QString());
    return {escape(capitals ? name.toUpper() : name),
            InvoiceText::escapeWithBreaks(metadata.clientAddress.value_or(QString()))};
}

// First characters of the first three words of the company: "Noord Zee Design Studio" gives "NZD".
// Without a company, or with one made of blanks, a fixed text stands in.
QString watermarkInitials(const std::optional<InvoiceStyle>& style)
{
    QString initials;
    // Empty parts are skipped, because front() on an empty word is not allowed; two blanks in a
    // row would otherwise give one.
    for (const QString& word :
         invoiceLayoutMarkupField(style, &InvoiceStyle::company).split(u' ', Qt::SkipEmptyParts))
        initials += word.front();
    initials = initials.left(3).toUpper();
    // Escaped last, since a word can start with "&": "Vos & Zoon" gives "V&Z", which becomes
    // "V&amp;Z". Escaping before the cut to three could slice through the reference.
    return escape(initials.isEmpty() ? u"QKZ"_s : initials);
}

// Also serves the AI slot without its template and is the fallback of body(). The client's name is
// in capitals, and the issuer is a list of labelled rows, each written when the style has that
// field.
QString lightMinimalAccent(const std::optional<InvoiceStyle>& style, const InvoiceMetadata& metadata,
                           const InvoicePieces& pieces)
{
    const Client client = detailedClient(metadata, true);
    // Without a due date the value is empty, but its label stays, so the row of three dates keeps
    // its shape.
    const auto [issued, due] = invoiceDates(metadata, u"dd-MM-yyyy"_s, QString());
    // Closes what labelledRow leaves open, and in the same way the value span and div of the total
    // rows.
    const QString grid = u"</span></div>"_s;
    // Takes ready HTML: the caller escapes the invoice number, while the dates come escaped from
    // invoiceDates.
    const auto dateItem = [](const QString& label, const QString& value) {
        return u"<div><div class='lm-dates-label'>"_s + label + u"</div><div>"_s + value + u"</div></div>"_s;
    };
    // companyWordmark gets the escaped name and may add a "<br>", so its result is inserted
    // unchanged. The address is written twice, with "<br>" in the issuer's row and with breaks in
    // the footer. The company in the terms and the footer is the style's own, so it is empty where
    // the wordmark falls back to "Invoice". The footer has four columns with an empty third; the
    // last one is opened here and closed by contactFoot.
    return u"<header class='lm-top'><h1 class='lm-title'>Factuur</h1><div class='lm-logo'><div "
           "class='lm-mark'></div><div class='lm-mark-text'>"_s +
           InvoiceDocument::companyWordmark(companyDisplayName(style)) +
           u"</div></div></header>\n<main class='lm-body'><section class='lm-party'><div "
           u"class='lm-client'><div "
           "class='lm-client-name'>"_s +
           client.name + u"</div><div>"_s + client.address + u"</div></div><div class='lm-issuer'>"_s +
           styleRow(style, &InvoiceStyle::address, labelledRow(u"lm-row"_s, u"Adres:"_s), grid, u"<br>"_s) +
           styleRow(style, &InvoiceStyle::kvk, labelledRow(u"lm-row"_s, u"KvK Nr:"_s), grid) +
           styleRow(style, &InvoiceStyle::btw, labelledRow(u"lm-row"_s, u"BTW Nr:"_s), grid) +
           styleRow(style, &InvoiceStyle::iban, labelledRow(u"lm-row"_s, u"Bank Nr:"_s), grid) +
           styleRow(style, &InvoiceStyle::email, labelledRow(u"lm-row"_s, u"Email:"_s), grid) +
           styleRow(style, &InvoiceStyle::website, labelledRow(u"lm-row"_s, u"Website:"_s), grid) +
           styleRow(style, &InvoiceStyle::phone, labelledRow(u"lm-row"_s, u"Tel:"_s), grid) +
           u"</div></section><section class='lm-dates'>"_s +
           dateItem(u"Factuurnummer"_s, escape(metadata.number)) + dateItem(u"Factuurdatum:"_s, issued) +
           dateItem(u"Vervaldatum"_s, due) + u"</section><table class='lm-table'>"_s +
           head(u"<th>Omschrijving / Werkzaamheden</th><th class='qty'>Hoeveelheid</th><th "
                u"class='amt'>Totaalprijs (excl.)</th>"_s) +
           u"<tbody>"_s + pieces.lineRows +
           u"</tbody></table><section class='lm-totals'><div class='lm-row-t'><span>Totaal:</span><span>"_s +
           pieces.subTotal + grid +
           detailedVatRows(metadata, pieces.currency, u"<div class='lm-row-t'><span>"_s,
                           u":</span><span>"_s) +
           u"<div class='lm-row-t grand'><span>Inc. BTW:</span><span>"_s + pieces.grand + grid +
           u"</section></main>\n<div class='lm-watermark'>"_s + watermarkInitials(style) +
           u"</div>\n<section class='lm-terms'>Het factuurbedrag gelieve binnen <b>14 dagen na "
           u"factuurdatum</b> "
           "bijschrijven op rekeningnummer: "_s +
           escape(invoiceLayoutMarkupField(style, &InvoiceStyle::iban)) + u" t.n.v. "_s +
           escape(invoiceLayoutMarkupField(style, &InvoiceStyle::company)) +
           u"<br>Vragen en of opmerkingen met betrekking tot deze factuur kunnen gestuurd worden naar <b>"_s +
           escape(invoiceLayoutMarkupField(style, &InvoiceStyle::email)) +
           u"</b></section>\n<footer class='lm-foot'><div><div class='lm-foot-strong'>"_s +
           escape(invoiceLayoutMarkupField(style, &InvoiceStyle::company)) + u"</div><div>"_s +
           InvoiceText::escapeWithBreaks(invoiceLayoutMarkupField(style, &InvoiceStyle::address)) +
           u"</div></div><div>"_s +
           styleRow(style, &InvoiceStyle::kvk, u"<div><b>KVK NR:</b> "_s, u"</div>"_s) +
           styleRow(style, &InvoiceStyle::btw, u"<div><b>BTW NR:</b> "_s, u"</div>"_s) +
           styleRow(style, &InvoiceStyle::iban, u"<div><b>BANK NR:</b> "_s, u"</div>"_s) +
           u"</div><div></div><div class='lm-right'>"_s + contactFoot(style, u"<div>"_s, pieces);
}

// A footer line with its label, left out when the style lacks the field. The label is inserted
// unescaped, so it must be fixed text.
QString labelLine(const std::optional<InvoiceStyle>& style, std::optional<QString> InvoiceStyle::*member,
                  const QString& label)
{
    return styleRow(style, member, u"<div><span class='label'>"_s + label + u"</span> "_s, u"</div>"_s);
}

// A title with number, issue date and company, then the parties, three dates, the table, the
// totals and the payment terms. Client and issuer are written here, not taken from the ready
// blocks in the pieces.
QString editorialMono(const std::optional<InvoiceStyle>& style, const InvoiceMetadata& metadata,
                      const InvoicePieces& pieces)
{
    const Client client = detailedClient(metadata, false);
    // A dash stands for a missing due date, so its column is not blank.
    const auto [issued, due] = invoiceDates(metadata, u"dd MMM yyyy"_s, u"—"_s);
    // The style's company without the "Invoice" fallback of companyDisplayName, escaped once here
    // because it is inserted in several places.
    const QString company = escape(invoiceLayoutMarkupField(style, &InvoiceStyle::company));
    // Ends a row begun by labelledRow as well as the subtotal and grand total rows.
    const QString end = u"</span></div>"_s;
    // The company row is written even without a company, while the other issuer rows depend on
    // their field. The address is joined with ", " to fit one row, but keeps its line breaks in
    // the footer. As in the other detailed layouts, contactFoot closes the last column and the
    // footer.
    return u"<header class='s-top'><h1 class='s-title'>Factuur</h1><div class='s-meta'><div class='num'>"_s +
           escape(metadata.number) + u"</div><div class='ref'>"_s + issued + u" — "_s + company.toUpper() +
           u"</div></div></header>\n<main class='s-main'><section class='s-party'><div><div "
           "class='s-eyebrow'>Gefactureerd aan</div><div class='s-client-name'>"_s +
           client.name + u"</div><div>"_s + client.address +
           u"</div></div><div><div class='s-eyebrow'>Uitgegeven door</div><div class='s-issuer'>"_s +
           labelledRow(u"row"_s, u"Bedrijf"_s) + company + end +
           styleRow(style, &InvoiceStyle::address, labelledRow(u"row"_s, u"Adres"_s), end, u", "_s) +
           styleRow(style, &InvoiceStyle::kvk, labelledRow(u"row"_s, u"KvK"_s), end) +
           styleRow(style, &InvoiceStyle::btw, labelledRow(u"row"_s, u"BTW"_s), end) +
           styleRow(style, &InvoiceStyle::iban, labelledRow(u"row"_s, u"IBAN"_s), end) +
           styleRow(style, &InvoiceStyle::email, labelledRow(u"row"_s, u"Email"_s), end) +
           styleRow(style, &InvoiceStyle::phone, labelledRow(u"row"_s, u"Tel"_s), end) +
           u"</div></div></section><section class='s-dates'><div><div class='label'>Factuurnummer</div><div "
           "class='value'>"_s +
           escape(metadata.number) +
           u"</div></div><div><div class='label'>Factuurdatum</div><div class='value'>"_s + issued +
           u"</div></div><div><div class='label'>Vervaldatum</div><div class='value s-accent'>"_s + due +
           u"</div></div></section><table class='s-table'>"_s +
           head(u"<th>Omschrijving</th><th class='qty'>Hoeveelheid</th><th class='amt'>Bedrag</th>"_s) +
           u"<tbody>"_s + pieces.lineRows +
           u"</tbody></table><section class='s-totals'><div class='row'><span class='label'>Subtotaal</span><span>"_s +
           pieces.subTotal + end +
           detailedVatRows(metadata, pieces.currency, u"<div class='row'><span class='label'>"_s,
                           u"</span><span>"_s) +
           u"<div class='row grand'><span class='label'>Totaal</span><span class='amt'>"_s + pieces.grand +
           end +
           u"</section><section class='s-terms'>Het factuurbedrag gelieve binnen <b>14 dagen na "
           u"factuurdatum</b> "
           "bijschrijven op rekeningnummer "_s +
           escape(invoiceLayoutMarkupField(style, &InvoiceStyle::iban)) + u" t.n.v. "_s + company +
           u". Vragen of opmerkingen kunnen verstuurd worden naar <b>"_s +
           escape(invoiceLayoutMarkupField(style, &InvoiceStyle::email)) +
           u"</b>.</section></main>\n<footer class='s-foot'><div><div class='strong'>"_s + company +
           u"</div><div>"_s +
           InvoiceText::escapeWithBreaks(invoiceLayoutMarkupField(style, &InvoiceStyle::address)) +
           u"</div></div><div>"_s + labelLine(style, &InvoiceStyle::kvk, u"KvK"_s) +
           labelLine(style, &InvoiceStyle::btw, u"BTW"_s) + labelLine(style, &InvoiceStyle::iban, u"IBAN"_s) +
           u"</div><div></div><div class='right'>"_s + contactFoot(style, u"<div>"_s, pieces);
}

// A coloured strip, then two cards for client and issuer. The issuer's card has no row for the
// website or the phone; both reach the page through contactFoot.
QString modernRibbon(const std::optional<InvoiceStyle>& style, const InvoiceMetadata& metadata,
                     const InvoicePieces& pieces)
{
    const Client client = detailedClient(metadata, false);
    // The same dash as in editorialMono keeps the due date's column filled.
    const auto [issued, due] = invoiceDates(metadata, u"dd MMM yyyy"_s, u"—"_s);
    // Empty when the style has no company; the issuer's card then still has its name element.
    const QString company = escape(invoiceLayoutMarkupField(style, &InvoiceStyle::company));
    const QString end = u"</span></div>"_s;
    // The total rows sit in an extra "stack" div, closed just before the section ends. In the
    // footer the address is joined with ", ", and the IBAN has a column of its own between the
    // registration numbers and the contact details. The email line gets the accent class through
    // contactFoot's emailOpening, so without an email no line is accented.
    return u"<div class='r-ribbon'></div>\n<header class='r-top'><h1 class='r-title'>Factuur</h1><div "
           "class='r-num'>#"_s +
           escape(metadata.number) +
           u"</div></header>\n<main class='r-main'><section class='r-party'><div class='r-card'><div "
           "class='label'>Voor</div><div class='name'>"_s +
           client.name + u"</div><div>"_s + client.address +
           u"</div></div><div class='r-card r-card-issuer'><div class='label'>Van</div><div class='name'>"_s +
           company + u"</div>"_s +
           styleRow(style, &InvoiceStyle::address, labelledRow(u"row"_s, u"Adres"_s), end, u", "_s) +
           styleRow(style, &InvoiceStyle::kvk, labelledRow(u"row"_s, u"KvK"_s), end) +
           styleRow(style, &InvoiceStyle::btw, labelledRow(u"row"_s, u"BTW"_s), end) +
           styleRow(style, &InvoiceStyle::iban, labelledRow(u"row"_s, u"IBAN"_s), end) +
           styleRow(style, &InvoiceStyle::email, labelledRow(u"row"_s, u"Email"_s), end) +
           u"</div></section><section class='r-dates'><div><div class='label'>Datum</div><div class='value'>"_s +
           issued + u"</div></div><div><div class='label'>Vervaldatum</div><div class='value accent'>"_s +
           due +
           u"</div></div><div><div class='label'>Betaalvoorwaarden</div><div class='value'>14 dagen "
           "netto</div></div></section><table class='r-table'>"_s +
           head(u"<th>Omschrijving</th><th class='qty'>Aantal</th><th class='amt'>Bedrag</th>"_s) +
           u"<tbody>"_s + pieces.lineRows +
           u"</tbody></table><section class='r-totals'><div class='stack'><div class='row'><span "
           "class='label'>Subtotaal</span><span>"_s +
           pieces.subTotal + end +
           detailedVatRows(metadata, pieces.currency, u"<div class='row'><span class='label'>"_s,
                           u"</span><span>"_s) +
           u"<div class='row grand'><span class='label'>Te betalen</span><span>"_s + pieces.grand + end +
           u"</div></section><section class='r-terms'>Het factuurbedrag gelieve binnen <b>14 dagen na "
           "factuurdatum</b> te voldoen op IBAN <b>"_s +
           escape(invoiceLayoutMarkupField(style, &InvoiceStyle::iban)) + u"</b> t.n.v. "_s + company +
           u". Vragen of opmerkingen? <b>"_s + escape(invoiceLayoutMarkupField(style, &InvoiceStyle::email)) +
           u"</b>.</section></main>\n<footer class='r-foot'><div><div class='strong'>"_s + company +
           u"</div><div>"_s +
           InvoiceText::escapeJoiningLines(invoiceLayoutMarkupField(style, &InvoiceStyle::address), u", "_s) +
           u"</div></div><div>"_s + labelLine(style, &InvoiceStyle::kvk, u"KvK"_s) +
           labelLine(style, &InvoiceStyle::btw, u"BTW"_s) + u"</div><div>"_s +
           labelLine(style, &InvoiceStyle::iban, u"IBAN"_s) + u"</div><div class='right'>"_s +
           contactFoot(style, u"<div class='accent'>"_s, pieces);
}

// The most detailed body: a top line with the stamp, a hero part with the number, dates and grand
// total, the parties, the table, the terms beside the totals, and a footer of four columns. It
// reads client and issuer directly and does not use detailedClient or contactFoot.
QString signatureEditorial(const std::optional<InvoiceStyle>& style, const InvoiceMetadata& metadata,
                           const InvoicePieces& pieces)
{
    // For the top line, the large wordmark and the last footer line, where "Invoice" may stand for
    // a missing company. The payment terms and the issuer's details use styleCompany, which stays
    // empty then.
    const QString company = companyDisplayName(style);
    const auto [issued, due] = invoiceDates(metadata, u"dd-MM-yyyy"_s, u"—"_s);
    const QString number = escape(metadata.number);
    // Splits the number at its first hyphen for the badge and its suffix: "2031-017" gives "2031"
    // and "-017", shown with a full stop after it. The hyphen stays with the suffix, so "A-B-C"
    // gives "A" and "-B-C". Without a hyphen the whole number is the badge and there is no suffix.
    // The split works on escaped text, which is fine because an HTML character reference holds no
    // hyphen.
    const qsizetype hyphen = number.indexOf(u'-');
    const QString major = hyphen < 0 ? number : number.left(hyphen);
    const QString minor = hyphen < 0 ? QString() : number.mid(hyphen);
    const QString year = InvoiceText::gregorianYear(metadata.issued);
    // Month, quarter and year are all taken from the issue date, not from the current day, so
    // printing the invoice later does not change the stamp.
    const QString stamp = u"V"_s + InvoiceText::formatDate(metadata.issued, u"MM.yy"_s) + u" · Q"_s +
                          InvoiceText::quarterTag(metadata.issued) + u' ' + year;
    // The style's number of days, or 14 without a style or a number. The test is for presence, so
    // a stored 0 is printed as 0. The due date is not recalculated from it.
    const QString term =
        QString::number(style && style->payment_terms_days ? *style->payment_terms_days : 14);
    const QString styleCompany = escape(invoiceLayoutMarkupField(style, &InvoiceStyle::company));
    // `lines` is finished HTML and is inserted unescaped. The column and its label stay when
    // `lines` is empty, so the footer keeps its four columns.
    const auto footColumn = [](const QString& label, const QString& lines) {
        return u"<div><div class='sig-foot-label'>"_s + label + u"</div>"_s + lines + u"</div>"_s;
    };
    // One footer line for a style field, or nothing when the field is missing. The prefix is
    // written unescaped inside the div, so it must be fixed text.
    const auto line = [&style](std::optional<QString> InvoiceStyle::*member,
                               const QString& prefix = QString()) {
        return styleRow(style, member, u"<div>"_s + prefix, u"</div>"_s);
    };
    // The client and project names are upper-cased before they are escaped. The grand total
    // appears twice, in the hero part and in the bar under the VAT rows, both from pieces.grand.
    // Values passed to sigKV are escaped first. The paragraphs for the IBAN and the email are left
    // out whole when the style lacks the field, as is the client's email line when the metadata
    // has none; the client's name and address keep their elements.
    return u"<header class='sig-top'><div class='sig-top-left'>"_s + company.toUpper() +
           u" · EST.<br>NETHERLANDS</div><div class='sig-top-center'>● FACTUUR · "_s + stamp +
           u"</div><div class='sig-top-right'><span data-page-label='PAGINA'>PAGINA 01 / 01</span>"_s +
           pieces.logoTag +
           u"</div></header>\n<section class='sig-hero'><div class='sig-hero-left'><h1 class='display "
           "sig-title'>Factuur</h1><h2 class='display sig-number'><span class='sig-badge'>"_s +
           major + u"</span>"_s +
           optionalBlock(!minor.isEmpty(), u"<span class='sig-suffix'>"_s + minor + u".</span>"_s) +
           u"</h2></div><div class='sig-hero-right'><div class='sig-ref'>"_s +
           escape(metadata.clientName.value_or(QString()).toUpper()) + u" · "_s +
           escape(pieces.projectName.toUpper()) +
           u"</div><div class='sig-grid'><div><div class='sig-grid-label'>FACTUURDATUM</div><div "
           "class='sig-grid-value'>"_s +
           issued +
           u"</div></div><div><div class='sig-grid-label'>VERVALDATUM</div><div class='sig-grid-value "
           "sig-accent'>"_s +
           due +
           u"</div></div><div><div class='sig-grid-label'>INC. BTW</div><div class='sig-grid-value "
           "sig-accent'>"_s +
           pieces.grand +
           u"</div></div></div></div></section>\n<main class='sig-body'><section class='sig-cols'><div><div "
           "class='eyebrow'>GEFACTUREERD AAN</div><div class='display sig-bill-to'>"_s +
           escape(metadata.clientName.value_or(QString())) + u"</div><div class='sig-addr'>"_s +
           InvoiceText::escapeWithBreaks(metadata.clientAddress.value_or(QString())) + u"</div>"_s +
           optionalBlock(metadata.clientEmail.has_value(),
                         u"<div class='sig-addr'>"_s + escape(metadata.clientEmail.value_or(QString())) +
                             u"</div>"_s) +
           u"</div><div class='sig-issued'><div class='eyebrow'>UITGEGEVEN DOOR</div>"_s +
           InvoiceText::sigKV(u"BEDRIJF"_s, styleCompany) +
           InvoiceText::sigKV(u"ADRES"_s,
                              InvoiceText::escapeJoiningLines(
                                  invoiceLayoutMarkupField(style, &InvoiceStyle::address), u", "_s)) +
           InvoiceText::sigKV(u"KVK"_s, escape(invoiceLayoutMarkupField(style, &InvoiceStyle::kvk))) +
           InvoiceText::sigKV(u"BTW"_s, escape(invoiceLayoutMarkupField(style, &InvoiceStyle::btw))) +
           InvoiceText::sigKV(u"IBAN"_s, escape(invoiceLayoutMarkupField(style, &InvoiceStyle::iban))) +
           InvoiceText::sigKV(u"E-MAIL"_s, escape(invoiceLayoutMarkupField(style, &InvoiceStyle::email))) +
           InvoiceText::sigKV(u"WEB"_s, escape(invoiceLayoutMarkupField(style, &InvoiceStyle::website))) +
           InvoiceText::sigKV(u"TEL"_s, escape(invoiceLayoutMarkupField(style, &InvoiceStyle::phone))) +
           u"</div></section><table class='lines sig-lines'>"_s +
           head(u"<th>OMSCHRIJVING / WERKZAAMHEDEN</th><th class='qty'>HOEVEELHEID</th><th "
                "class='amt'>TOTAALPRIJS<br><span class='sig-excl'>(EXCL.)</span></th>"_s) +
           u"<tbody>"_s + pieces.lineRows +
           u"</tbody></table><section class='sig-totals-row'><div class='sig-terms'><div "
           "class='eyebrow'>BETAALVOORWAARDEN</div><p>Het factuurbedrag gelieve binnen <b>"_s +
           term + u" dagen na factuurdatum</b> bij te schrijven op rekeningnummer hieronder, t.n.v. "_s +
           styleCompany + u" onder vermelding van factuurnummer <b>"_s + number + u"</b>.</p>"_s +
           optionalBlock(has(style, &InvoiceStyle::iban),
                         u"<p class='sig-iban'>"_s +
                             escape(invoiceLayoutMarkupField(style, &InvoiceStyle::iban)) + u"</p>"_s) +
           optionalBlock(has(style, &InvoiceStyle::email),
                         u"<p>Vragen of opmerkingen over deze factuur kunnen verstuurd worden naar <b>"_s +
                             escape(invoiceLayoutMarkupField(style, &InvoiceStyle::email)) + u"</b>.</p>"_s) +
           u"</div><div class='sig-totals'><div class='sig-sum'><span>SUBTOTAAL</span><span>"_s +
           pieces.subTotal + u"</span></div>"_s +
           detailedVatRows(metadata, pieces.currency, u"<div class='sig-sum'><span>"_s, u"</span><span>"_s) +
           u"<div class='sig-grand-bar'><span>INCLUSIEF BTW</span><span>"_s + pieces.grand +
           u"</span></div></div></section><div class='sig-wordmark display'>"_s + company +
           u". <span class='sig-wordmark-muted'>company.</span></div></main>\n<footer class='sig-foot'><div "
           "class='sig-foot-grid'>"_s +
           footColumn(u"BEDRIJF"_s,
                      u"<div>"_s + styleCompany + u"</div>"_s +
                          optionalBlock(has(style, &InvoiceStyle::address),
                                        u"<div>"_s +
                                            InvoiceText::escapeWithBreaks(
                                                invoiceLayoutMarkupField(style, &InvoiceStyle::address)) +
                                            u"</div>"_s)) +
           footColumn(u"REGISTRATIE"_s,
                      line(&InvoiceStyle::kvk, u"KvK "_s) + line(&InvoiceStyle::btw, u"BTW "_s)) +
           footColumn(u"BANK"_s, line(&InvoiceStyle::iban) + line(&InvoiceStyle::bank_name)) +
           footColumn(u"CONTACT"_s, line(&InvoiceStyle::email) + line(&InvoiceStyle::website) +
                                        line(&InvoiceStyle::phone)) +
           u"</div><div class='sig-foot-meta'><span>FACTUUR "_s + number + u" · UITGEGEVEN "_s + issued +
           u" · VERVALT "_s + due + u"</span><span class='sig-accent-text'>"_s + company.toUpper() +
           u" · SINCE "_s + year + u"</span></div>"_s + pieces.madeWith + u"</footer>"_s;
}

} // namespace

namespace InvoiceLayoutMarkup {

// Picks the writer for the layout. The result is the inside of the body element;
// InvoiceDocument::buildHTML adds the page around it, with the style rules for the same layout
// value.
QString body(InvoiceLayout layout, const std::optional<InvoiceStyle>& style, const InvoiceMetadata& metadata,
             const InvoicePieces& pieces)
{
    switch (layout) {
    case InvoiceLayout::boldDark:
        return boldDark(style, metadata, pieces);
    case InvoiceLayout::editorial:
        return editorial(style, metadata, pieces);
    case InvoiceLayout::pastelModern:
        return pastelModern(metadata, pieces);
    case InvoiceLayout::minimalistMono:
        return minimalistMono(style, metadata, pieces);
    case InvoiceLayout::editorialMono:
        return editorialMono(style, metadata, pieces);
    case InvoiceLayout::modernRibbon:
        return modernRibbon(style, metadata, pieces);
    case InvoiceLayout::signatureEditorial:
        return signatureEditorial(style, metadata, pieces);
    // The AI slot gets here when no AI-made page is used; it shares the light layout's return
    // below the switch. That return also catches a value without a case of its own, so a new
    // layout needs a case here to show its own markup.
    case InvoiceLayout::aiCustom:
    case InvoiceLayout::lightMinimalAccent:
        break;
    }
    return lightMinimalAccent(style, metadata, pieces);
}

} // namespace InvoiceLayoutMarkup
