// The invoice documents as text: the shared text helpers, the VAT rows, the
// layout choice, what reaches the HTML from outside, AI-made templates and
// the preview's fingerprint.
#include "InvoiceFixture.h"
#include "invoices/BrandProfile.h"
#include "invoices/CustomInvoiceTemplate.h"
#include "invoices/InvoiceDocument.h"
#include "invoices/InvoiceLayout.h"
#include "invoices/InvoiceText.h"
#include "invoices/print/InvoiceRequestGuard.h"
#include "invoices/views/PreviewKey.h"
#include "support/TestMain.h"

#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

// Most tests here are tables: a _data function builds the rows and the function of the same name
// runs once per row. They compare strings and values only, so no page is drawn.
class InvoiceHTMLTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void texts_data()
    {
        // The helpers are called while the rows are being built, so texts() only compares two
        // finished strings. A crash or a breakpoint in a helper therefore shows up in this
        // function, before the first row runs.
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        using namespace InvoiceText;
        // The ampersand already in the input is escaped again, giving &amp;amp;. Were it replaced
        // after the other characters, the &lt; made from "<" would turn into &amp;lt;.
        QTest::newRow("escape: ampersand first")
            << escape(u"a&amp;<b>\"c\"'d'"_s) << u"a&amp;amp;&lt;b&gt;&quot;c&quot;&#39;d&#39;"_s;
        QTest::newRow("escape keeps line feeds") << escape(u"a\nb"_s) << u"a\nb"_s;
        // The line feed becomes a break only after escaping; in the other order the inserted <br>
        // would be escaped too and show up as text.
        QTest::newRow("breaks after escaping") << escapeWithBreaks(u"<a>\nb"_s) << u"&lt;a&gt;<br>b"_s;
        // With an empty value the label goes as well, so no "KVK" is left standing alone.
        QTest::newRow("sigKV of an empty value") << sigKV(u"KVK"_s, QString()) << QString();
        // Known units are matched without regard to case, while an unknown one comes back exactly
        // as it was typed.
        QTest::newRow("unit in capitals") << unitLongLabel(u"HOUR"_s) << u"uur"_s;
        QTest::newRow("unknown unit kept") << unitLongLabel(u"Uren"_s) << u"Uren"_s;
        QTest::newRow("suffix of pcs") << unitSlashSuffix(u"pcs"_s) << u" / stuk"_s;
        QTest::newRow("suffix of nothing") << unitSlashSuffix(QString()) << QString();
        // Rounding to two decimals comes before the trailing zeros are dropped: 2.999 becomes 3.00
        // and then 3. Testing for a whole number before rounding would miss this case.
        QTest::newRow("quantity rounded first") << formatQuantity(2.999) << u"3"_s;
        QTest::newRow("quantity near zero") << formatQuantity(0.004) << u"0"_s;
        QTest::newRow("quantity with one decimal") << formatQuantity(7.10) << u"7.1"_s;
        QTest::newRow("quantity with two decimals") << formatQuantity(1.25) << u"1.25"_s;
        // Half past midnight in Amsterdam is 23:30 on 31 December 2025 in UTC, so a formatter that
        // converted to UTC first would print the wrong day and year.
        const QDateTime newYear(QDate(2026, 1, 1), QTime(0, 30), QTimeZone("Europe/Amsterdam"));
        QTest::newRow("Dutch month") << formatDate(newYear, u"d MMMM yyyy"_s) << u"1 januari 2026"_s;
        // With three words the break goes before the last one; two words stay on one line.
        QTest::newRow("wordmark of three words")
            << InvoiceDocument::companyWordmark(u"studio noord zn"_s) << u"STUDIO NOORD<br>ZN"_s;
        QTest::newRow("wordmark of two words")
            << InvoiceDocument::companyWordmark(u"studio noord"_s) << u"STUDIO NOORD"_s;
        // The blank in a family name becomes a plus sign and the empty third entry is skipped. The
        // two families ask for different weights, so exchanging them changes the address.
        QTest::newRow("font import")
            << InvoiceDocument::buildFontImport({u"Playfair Display"_s, u"Inter"_s, {}})
            << u"@import url('https://fonts.googleapis.com/css2?family=Playfair+Display:"
               "wght@400;700&family=Inter:wght@400;600;800&display=swap');"_s;
        QTest::newRow("no fonts, no import") << InvoiceDocument::buildFontImport({}) << QString();
    }

    void texts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void vatRows_data()
    {
        QTest::addColumn<InvoiceMetadata>("metadata");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("token");
        // The arguments are the single rate, the VAT total and the groups. A group holds rate,
        // base and VAT, so {9, 50, 4.5} is 9% over 50.
        const auto metadata = [](std::optional<double> rate, double amount,
                                 QList<Earnings::VatGroup> groups) {
            InvoiceMetadata value;
            value.vatRate = rate;
            value.vatAmount = amount;
            value.vatGroups = groups;
            return value;
        };
        // An amount of zero gives no rows at all, yet the rate token still says 21.
        QTest::newRow("no VAT") << metadata(21, 0, {}) << QStringList() << u"21"_s;
        QTest::newRow("no rate") << metadata({}, 42, {}) << QStringList{u"BTW"_s} << QString();
        // Groups count only from two upwards. Here the lone 9% group is passed over and the row
        // comes from the invoice's own rate of 21.
        QTest::newRow("one group is not read")
            << metadata(21, 10, {{9, 100, 9}}) << QStringList{u"BTW · 21%"_s} << u"21"_s;
        // The token leaves the percent sign off its last rate, because templates write one after
        // the placeholder: "{{vat_rate}}%" then reads "21% / 9%".
        QTest::newRow("two groups") << metadata({}, 25.5, {{21, 100, 21}, {9, 50, 4.5}})
                                    << QStringList{u"BTW · 21% over [100]"_s, u"BTW · 9% over [50]"_s}
                                    << u"21% / 9"_s;
        QTest::newRow("percent to hundredths")
            << metadata(5.555, 1, {}) << QStringList{u"BTW · 5.56%"_s} << u"5.56"_s;
    }

    void vatRows()
    {
        QFETCH(InvoiceMetadata, metadata);
        QFETCH(QStringList, labels);
        QFETCH(QString, token);
        QStringList shown;
        // The formatter puts the amount in brackets instead of writing money, which shows where
        // the label places the base and keeps the expected texts free of any currency.
        for (const InvoiceMetadata::VatRow& row : metadata.vatRows())
            shown.append(InvoiceMetadata::vatLabel(row, [](double amount) { return u"[%1]"_s.arg(amount); }));
        QCOMPARE(shown, labels);
        QCOMPARE(metadata.vatRateToken(), token);
    }

    void resolvesLayout_data()
    {
        // The rows fix the order of choice: a known layout name first, then the dark flag, and the
        // light layout when neither decides.
        QTest::addColumn<std::optional<InvoiceStyle>>("style");
        QTest::addColumn<InvoiceLayout>("layout");
        // Both fields are optional, so {} leaves one unset, which is not the same input as an
        // empty name or a false flag.
        const auto style = [](std::optional<QString> name, std::optional<bool> dark) {
            InvoiceStyle value;
            value.html_template = name;
            value.header_dark = dark;
            return std::optional(value);
        };
        // The style is dereferenced without a check, so pass one that is set. The default template
        // is a minimal one that merely is not empty.
        const auto aiMade = [](std::optional<InvoiceStyle> value,
                               const QString& html = u"<p>{{number}}</p>"_s) {
            value->custom_template_html = html;
            return value;
        };
        QTest::newRow("no style") << std::optional<InvoiceStyle>() << InvoiceLayout::lightMinimalAccent;
        QTest::newRow("named wins over dark") << style(u"boldDark"_s, true) << InvoiceLayout::boldDark;
        // Layout names are matched by exact case. "BoldDark" is not boldDark, so the dark flag
        // decides and gives signatureEditorial.
        QTest::newRow("unknown name, dark")
            << style(u"BoldDark"_s, true) << InvoiceLayout::signatureEditorial;
        QTest::newRow("AI-made slot") << aiMade(style(u"aiCustom"_s, {})) << InvoiceLayout::aiCustom;
        // An AI slot whose template was removed is drawn as the preset it stands for.
        QTest::newRow("AI slot without its template")
            << style(u"aiCustom"_s, {}) << InvoiceLayout::lightMinimalAccent;
        QTest::newRow("AI slot without its template, dark")
            << style(u"aiCustom"_s, true) << InvoiceLayout::signatureEditorial;
        // A template that is present but empty counts as removed, so the slot falls back just as
        // it does without one.
        QTest::newRow("AI slot with an empty template")
            << aiMade(style(u"aiCustom"_s, false), QString()) << InvoiceLayout::lightMinimalAccent;
        QTest::newRow("neither") << style({}, false) << InvoiceLayout::lightMinimalAccent;
    }

    void resolvesLayout()
    {
        QFETCH(std::optional<InvoiceStyle>, style);
        QFETCH(InvoiceLayout, layout);
        QCOMPARE(InvoiceLayouts::resolved(style), layout);
    }

    // Values from outside never become markup or style rules: the client
    // and line texts are escaped, and a brand colour, font or logo that is
    // not what it claims to be is replaced or left out. VAT rows are written
    // in the invoice's currency.
    void everyLayoutKeepsOutsideTextsAsText()
    {
        // Each value tries to leave the place it is written to: the accent closes the style
        // element, the banner colour starts as a colour and adds an address, the fonts close their
        // string or rule, and the logo closes its attribute.
        InvoiceRenderInputs inputs = InvoiceFixture::invoice(3);
        inputs.brand.palette.accent = u"red;}</style><script>alert(1)</script>"_s;
        inputs.brand.palette.bannerBg = u"#000 url(https://tracker.example/a)"_s;
        inputs.brand.fonts.display = u"Inter'); @import url('https://tracker.example/b"_s;
        inputs.brand.fonts.body = u"Inter} body{display:none"_s;
        inputs.brand.logoDataURI = u"data:image/png;base64,AAAA' onerror='alert(2)"_s;
        for (const InvoiceLayout layout : InvoiceLayouts::all()) {
            inputs.layout = layout;
            const QString html = InvoiceRendering::html(inputs);
            const QString name = InvoiceLayouts::rawName(layout);
            // One fragment of each value is enough to show that it got through, so the whole page
            // is searched for those and not for the full strings. The layout's name in the message
            // tells which one failed.
            QVERIFY2(!html.contains(u"<script"_s) && !html.contains(u"tracker.example"_s) &&
                         !html.contains(u"onerror"_s) && !html.contains(u"display:none"_s),
                     qPrintable(name));
            // The client's name is looked for in capitals too, since a layout may write it that
            // way, and a tag in capitals is still a tag.
            QVERIFY2(!html.contains(u"<Sons>"_s) && !html.contains(u"<SONS>"_s) &&
                         !html.contains(u"<redesign>"_s),
                     qPrintable(name));
            // The refused accent is replaced by the default colour and not left empty, so the
            // rules that use the variable keep working.
            QVERIFY2(html.contains(u"--accent: #E8761A;"_s), qPrintable(name));
            QVERIFY2(!html.contains(u"€"_s), qPrintable(name));
            // The amount is written out in dollars and the euro sign must be absent, so this holds
            // only while the fixture's invoice is in USD and has at least one VAT group. The
            // amount is escaped because the page holds it in that form.
            const QString vat = InvoiceText::money(inputs.metadata.vatGroups[0].amount, u"USD"_s);
            QVERIFY2(html.contains(InvoiceText::escape(vat)), qPrintable(name));
        }
    }

    // The "#" of a stored colour is optional: every layout takes "E8761A" as "#E8761A".
    void everyLayoutTakesAColourWithoutItsHash()
    {
        InvoiceRenderInputs inputs = InvoiceFixture::invoice(3);
        inputs.brand.palette.accent = u"1F6FEB"_s;
        inputs.brand.palette.bannerBg = u"0C0A08"_s;
        for (const InvoiceLayout layout : InvoiceLayouts::all()) {
            inputs.layout = layout;
            const QString html = InvoiceRendering::html(inputs);
            QVERIFY2(html.contains(u"--accent: #1F6FEB;"_s), qPrintable(InvoiceLayouts::rawName(layout)));
        }
        // The colour must also reach a template's own placeholder with its hash added, since the
        // style rule in it would be invalid without one.
        inputs.customHTML = u"<p style='color:{{accent}}'>{{number}}</p>"_s;
        QVERIFY(InvoiceRendering::html(inputs).contains(u"#1F6FEB"_s));
        // safe() is where the hash is added. The banner colour is optional, so it is compared as
        // an optional holding the completed text.
        QCOMPARE(inputs.brand.safe().palette.bannerBg, std::optional<QString>(u"#0C0A08"_s));
        // Eight digits, a colour with an alpha part, are not cut down to six: the value is refused
        // and the default accent takes its place.
        inputs.brand.palette.accent = u"E8761AFF"_s;
        QCOMPARE(inputs.brand.safe().palette.accent, BrandProfile::Palette().accent);
    }

    void checksBrandValues_data()
    {
        // Each value goes through all three checks, so a row also shows what the value must not be
        // mistaken for.
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("colour");
        QTest::addColumn<bool>("family");
        QTest::addColumn<bool>("logo");
        QTest::newRow("six digits") << u"#1a2B3c"_s << true << false << false;
        // The short form with three digits is refused, although CSS itself would accept it; only
        // six digits count as a colour here.
        QTest::newRow("three digits") << u"#abc"_s << false << false << false;
        // The font check looks at the characters, not at a list of known fonts, so a colour name
        // passes as a family.
        QTest::newRow("named colour") << u"red"_s << false << true << false;
        QTest::newRow("family with blank") << u"Playfair Display"_s << false << true << false;
        QTest::newRow("family with quote") << u"Inter'"_s << false << false << false;
        QTest::newRow("family with brace") << u"Inter}"_s << false << false << false;
        QTest::newRow("png logo") << u"data:image/png;base64,iVBORw0KGgo="_s << false << false << true;
        // Being an inline picture is not enough for a logo: the picture type counts too, and SVG
        // is refused where PNG passes.
        QTest::newRow("svg logo") << u"data:image/svg+xml;base64,PHN2Zz4="_s << false << false << false;
        QTest::newRow("remote logo") << u"https://example.com/logo.png"_s << false << false << false;
    }

    void checksBrandValues()
    {
        QFETCH(QString, value);
        QFETCH(bool, colour);
        QFETCH(bool, family);
        QFETCH(bool, logo);
        QCOMPARE(BrandSafety::isColour(value), colour);
        QCOMPARE(BrandSafety::isFontFamily(value), family);
        QCOMPARE(BrandSafety::isLogoDataURI(value), logo);
    }

    void fillsTemplates_data()
    {
        // Texts are searched for within the filled document, because filling also adds markup
        // around the body. The absent list catches what must not be left behind.
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("company twice, escaped")
            << u"<head></head><p>{{company}}|{{company}}</p>"_s
            << QStringList{u"Studio Noord &amp; Zn|Studio Noord &amp; Zn"_s} << QStringList{u"{{company}}"_s};
        // A name of letters in double braces is a placeholder: the unknown "Company", with its
        // capital, is replaced by nothing. A hyphen, a digit or blanks inside the braces keep it
        // from being one, so those three stay as they are.
        QTest::newRow("unknown keys removed, others kept")
            << u"<head></head>[{{Company}}][{{vat-rate}}][{{line2}}][{{ company }}]"_s
            << QStringList{u"[][{{vat-rate}}][{{line2}}][{{ company }}]"_s} << QStringList();
        // The second part keeps its separator: 2026-014 splits into "2026" and "-014", so a
        // template that sets the parts side by side needs no hyphen of its own.
        QTest::newRow("number parts") << u"<head></head>{{number_major}}/{{number_minor}}"_s
                                      << QStringList{u"2026/-014"_s} << QStringList();
        // In the address the line feed becomes a break, whereas the name is only escaped.
        QTest::newRow("client escaped")
            << u"<head></head>{{bill_to_name}}|{{bill_to_address_html}}"_s
            << QStringList{u"O&#39;Neil &amp; &lt;Sons&gt; &quot;Quoted&quot;|Dam 2<br>Amsterdam"_s}
            << QStringList{u"<Sons>"_s};
        QTest::newRow("line with unit and rate")
            << u"<head></head>{{line_rows_html}}"_s << QStringList{u"1.5\u00A0uur"_s, u" / uur</div>"_s}
            << QStringList{u"Left off this invoice"_s};
        // Filling is a single pass over the template. A project named "{{company}}" comes out as
        // that very text, where a repeated replacement would put the company's name in its place.
        QTest::newRow("a value holding a placeholder is not filled again")
            << u"<head></head>{{project_name}}"_s << QStringList{u"{{company}}"_s} << QStringList();
        // The head tag is found in any case and written back in lower case, with the font links
        // directly after it.
        QTest::newRow("links after a head in capitals")
            << u"<HEAD><title>t</title></HEAD>"_s
            << QStringList{u"<head>\n<link rel=\"preconnect\" href=\"https://fonts.googleapis.com\">"_s}
            << QStringList();
        // A document with a doctype but no head gets one placed after the doctype, unlike the bare
        // fragment below, which is wrapped in a complete document with a body.
        QTest::newRow("head after a doctype")
            << u"<!DOCTYPE html><body>x</body>"_s << QStringList{u"<!doctype html>\n<html><head><link"_s}
            << QStringList();
        QTest::newRow("bare fragment wrapped")
            << u"<p>x</p>"_s
            << QStringList{u"<!doctype html><html><head><link"_s, u"</head><body><p>x</p></body></html>"_s}
            << QStringList();
        // A template that already links to the font service, in whatever case it is written, gets
        // no second set of links; the word "preconnect" would give them away.
        QTest::newRow("own font link kept")
            << u"<head><link href='https://FONTS.googleapis.com/css2'></head>"_s << QStringList()
            << QStringList{u"preconnect"_s};
    }

    void fillsTemplates()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        InvoiceRenderInputs inputs = InvoiceFixture::invoice(1);
        // The row is recognised by the start of its tag, so renaming it in the table above would
        // silently leave the fixture's project name in place.
        if (QByteArray(QTest::currentDataTag()).startsWith("a value holding"))
            inputs.draft.projectName = u"{{company}}"_s;
        const QString filled = CustomInvoiceTemplate::substituteCustom(
            body, inputs.draft, inputs.style, inputs.brand, inputs.currency, inputs.metadata);
        for (const QString& text : present)
            QVERIFY2(filled.contains(text), qPrintable(text + u" in "_s + filled));
        for (const QString& text : absent)
            QVERIFY2(!filled.contains(text), qPrintable(text));
    }

    // Rows of the VAT per rate in a template. In `expected`, L1/A1 and L2/A2
    // stand for the label and the VAT of the two rates, L/A for the one rate
    // of a single-rate invoice, TOTAL for the VAT total.
    void placesVatRowsInTemplates_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("singleRate");
        QTest::addColumn<QString>("expected");
        // The head is empty, so the font links added on filling stay well away from the parts that
        // the rows compare.
        const QString head = u"<head></head><body>"_s;
        QTest::newRow("placeholder of its own")
            << head + u"<div class='totals'>{{vat_rows_html}}</div></body>"_s << false
            << u"<div class='totals'><div class='vat-row'><span class='vat-label'>L1</span> <span "
               u"class='vat-amt'>A1</span></div><div class='vat-row'><span class='vat-label'>L2</span> <span "
               u"class='vat-amt'>A2</span></div></div>"_s;
        QTest::newRow("placeholder on a single-rate invoice")
            << head + u"<div>{{vat_rows_html}}</div></body>"_s << true
            << u"<div><div class='vat-row'><span class='vat-label'>L</span> <span "
               u"class='vat-amt'>A</span></div></div>"_s;
        // The row holding the VAT total is the pattern for the new ones. Its attributes are
        // copied, and the cells before the amount merge into one label cell: two cells give
        // colspan 2, so the amounts stay in their column.
        QTest::newRow("table row of the total")
            << head + u"<table><tr class=\"sum\"><td class='desc'>BTW {{vat_rate}}%</td><td></td><td "
                      u"class=amt>{{vat_amount}}</td></tr><tr><td>Totaal</td></tr></table></body>"_s
            << false
            << u"<td class=amt>TOTAL</td></tr><tr class=\"sum\"><td class='desc' colspan=\"2\">L1</td><td "
               u"class=amt>A1</td></tr><tr class=\"sum\"><td class='desc' colspan=\"2\">L2</td><td "
               u"class=amt>A2</td></tr><tr><td>Totaal"_s;
        // The same copying works for a row that is no table row: the classes and the inline flex
        // style come along, so the new rows line up with the total.
        QTest::newRow("row of spans")
            << head + u"<div class=\"row\" style=\"display:flex\"><span>BTW {{vat_rate}}%</span><span "
                      u"class=\"v\">{{vat_amount}}</span></div><div>{{grand}}</div></body>"_s
            << false
            << u"TOTAL</span></div><div class=\"row\" style=\"display:flex\"><span>L1</span><span "
               u"class=\"v\">A1</span></div><div class=\"row\" style=\"display:flex\"><span>L2</span><span "
               u"class=\"v\">A2</span></div><div>"_s;
        // Here the label is loose text before the amount's element. The copies keep the paragraph
        // but not the bold, with a colon between label and amount.
        QTest::newRow("paragraph")
            << head + u"<main><p>BTW {{vat_rate}}%: <b>{{vat_amount}}</b></p></main></body>"_s << false
            << u"<b>TOTAL</b></p><p>L1: A1</p><p>L2: A2</p></main>"_s;
        // Cells may legally lack their end tags. The copies are written with them, and the new
        // rows still start after the end of the total's row.
        QTest::newRow("cells without end tags")
            << head + u"<table><tr><td>BTW<td>{{vat_amount}}</tr></table></body>"_s << false
            << u"TOTAL</tr><tr><td colspan=\"1\">L1</td><td>A1</td></tr><tr><td colspan=\"1\">L2</td><td>"
               u"A2</td></tr></table>"_s;
        // Without a VAT total to follow, the rows take the shape of the grand total's row and go
        // in front of it.
        QTest::newRow("no VAT total: before the grand total")
            << head + u"<section><div class='t'><span>Totaal</span><span>{{grand}}</span></div></section>"
                      u"</body>"_s
            << false
            << u"<section><div class='t'><span>L1</span><span>A1</span></div><div "
               u"class='t'><span>L2</span><span>A2</span></div><div class='t'><span>Totaal"_s;
        // The rows of the placeholder's own value, following the VAT total.
        const QString rowsAfterTotal =
            u"TOTAL<div class='vat-row'><span class='vat-label'>L1</span> <span "
            u"class='vat-amt'>A1</span></div>"
            u"<div class='vat-row'><span class='vat-label'>L2</span> <span class='vat-amt'>A2</span></div>"_s;
        // The element around the total also holds the lines and the grand total, so copying it
        // would repeat the sheet for each rate. The rows then take the placeholder's own markup
        // and stand directly after the amount, inside its element.
        QTest::newRow("wrapper of the whole sheet: after the total, not a sheet per rate")
            << head + u"<div class='page'><h1>Factuur</h1><table>{{line_rows_html}}</table><span "
                      u"class='l'>BTW</span> <b>{{vat_amount}}</b><p>Totaal {{grand}}</p></div></body>"_s
            << false << u"<b>"_s + rowsAfterTotal + u"</b><p>Totaal"_s;
        QTest::newRow("block of the totals with the grand total")
            << head +
                   u"<div class=\"totals\"><span>BTW</span><span>{{vat_amount}}</span><br><span>Totaal</span>"
                   u"<span>{{grand}}</span></div></body>"_s
            << false << u"<span>"_s + rowsAfterTotal + u"</span><br><span>Totaal"_s;
        // A table row is no proof of a totals row: this one lays out the whole sheet and contains
        // the table of lines, so it is not copied either.
        QTest::newRow("row of a table that lays out the sheet")
            << head + u"<table class='sheet'><tr><td><table>{{line_rows_html}}</table>BTW "
                      u"<b>{{vat_amount}}</b></td></tr></table></body>"_s
            << false << u"<b>"_s + rowsAfterTotal + u"</b></td></tr></table>"_s;
        const QString paragraphWithRows = u"<p>BTW TOTAL</p><p>L1: A1</p><p>L2: A2</p>"_s;
        // Only a total in the visible text can anchor the rows. The later one in the attribute is
        // still filled with the amount, but the rows follow the paragraph.
        QTest::newRow("last total in an attribute: the one in the text")
            << head + u"<p>BTW {{vat_amount}}</p><span title='{{vat_amount}}'>x</span></body>"_s << false
            << paragraphWithRows + u"<span title='TOTAL'>x</span>"_s;
        QTest::newRow("last total in a comment: the one in the text")
            << head + u"<p>BTW {{vat_amount}}</p><!-- {{vat_amount}} --></body>"_s << false
            << paragraphWithRows + u"<!-- TOTAL -->"_s;
        QTest::newRow("last total in a script: the one in the text")
            << head + u"<p>BTW {{vat_amount}}</p><script>var v = '{{vat_amount}}';</script></body>"_s << false
            << paragraphWithRows + u"<script>var v = 'TOTAL';</script>"_s;
        QTest::newRow("last total in a style: the one in the text")
            << u"<head></head><body><p>BTW "
               u"{{vat_amount}}</p><style>p::after{content:'{{vat_amount}}'}</style>"
               u"</body>"_s
            << false << paragraphWithRows + u"<style>p::after{content:'TOTAL'}</style>"_s;
        // With its only total in an attribute, the template is treated as having none, and the
        // rows go before the grand total.
        QTest::newRow("total only in an attribute: before the grand total")
            << head +
                   u"<span title='{{vat_amount}}'>x</span><div class='t'><span>Totaal</span><span>{{grand}}"
                   u"</span></div></body>"_s
            << false
            << u"<span title='TOTAL'>x</span><div class='t'><span>L1</span><span>A1</span></div><div "
               u"class='t'><span>L2</span><span>A2</span></div><div class='t'><span>Totaal"_s;
        // mid(5) drops the five letters of TOTAL and leaves the bare rows. The commented
        // placeholder is filled as well, but it shows nothing, so the rows are also placed after
        // the visible total.
        QTest::newRow("rows' placeholder only in a comment: after the total")
            << head + u"<p>BTW {{vat_amount}}</p><!-- {{vat_rows_html}} --></body>"_s << false
            << paragraphWithRows + u"<!-- "_s + rowsAfterTotal.mid(5) + u" -->"_s;
        // Taking the last total in the text would put the rows in the footer. The one in the
        // totals block, ahead of the grand total, is chosen.
        QTest::newRow("total twice, once in a sentence of the footer: after the line of the totals")
            << head + u"<div class='totals'><p>BTW {{vat_amount}}</p><p>Totaal {{grand}}</p></div><footer><p>"
                      u"De btw van {{vat_amount}} is berekend over het subtotaal.</p></footer></body>"_s
            << false << paragraphWithRows + u"<p>Totaal"_s;
        // With neither a VAT total nor a grand total there is nowhere to put the rows, so they are
        // left out and not appended somewhere.
        QTest::newRow("no totals at all: the template as it is")
            << head + u"<main><p>Hallo</p></main></body>"_s << false << u"<main><p>Hallo</p></main></body>"_s;
        // The template's own line already names the single rate, so an added row would say the
        // same thing twice.
        QTest::newRow("one rate: the template as it is")
            << head + u"<p>BTW {{vat_rate}}%: {{vat_amount}}</p></body>"_s << true
            << u"<body><p>BTW 21%: TOTAL</p></body>"_s;
    }

    void placesVatRowsInTemplates()
    {
        QFETCH(QString, body);
        QFETCH(bool, singleRate);
        QFETCH(QString, expected);
        InvoiceRenderInputs inputs = InvoiceFixture::invoice(1);
        // Without groups, vatRows() builds its one row from the invoice's rate and VAT total, so
        // both have to agree with the rows' expectations.
        if (singleRate) {
            inputs.metadata.vatGroups.clear();
            inputs.metadata.vatRate = 21;
        }
        const auto money = [&inputs](double amount) { return InvoiceText::money(amount, inputs.currency); };
        const QList<InvoiceMetadata::VatRow> rows = inputs.metadata.vatRows();
        // The substitutions below index one or two rows, so the count is confirmed before they are
        // used.
        QCOMPARE(rows.size(), singleRate ? 1 : 2);
        const auto label = [&](qsizetype row) {
            return InvoiceText::escape(InvoiceMetadata::vatLabel(rows[row], money));
        };
        QString wanted = expected;
        // TOTAL has to be replaced first: its last letter before a tag would otherwise match the
        // "L<" of the single-rate case and be taken for a label.
        wanted.replace(u"TOTAL"_s, money(inputs.metadata.vatAmount));
        if (singleRate) {
            // A lone L or A could occur anywhere, so the tag characters around them are part of
            // the search and are put back.
            wanted.replace(u"L<"_s, label(0) + u'<').replace(u">A<"_s, u'>' + money(rows[0].amount) + u'<');
        } else {
            for (qsizetype row = 0; row < 2; ++row) {
                wanted.replace(u'L' + QString::number(row + 1), label(row))
                    .replace(u'A' + QString::number(row + 1), money(rows[row].amount));
            }
        }
        const QString filled = CustomInvoiceTemplate::substituteCustom(
            body, inputs.draft, inputs.style, inputs.brand, inputs.currency, inputs.metadata);
        // Only the part around the rows is compared, since the filled document also holds the font
        // links in its head.
        QVERIFY2(filled.contains(wanted), qPrintable(wanted + u"\n not in \n"_s + filled));
        // Each rate once: the rows are placed once, and not beside a placeholder of the template's own.
        QCOMPARE(filled.count(u"BTW · "_s), wanted.count(u"BTW · "_s));
    }

    void templateValuesAreChecked()
    {
        InvoiceRenderInputs inputs = InvoiceFixture::invoice(1);
        inputs.brand.palette.accent = u"red;}</style><script>x()</script>"_s;
        inputs.brand.fonts.body = u"Inter'; }"_s;
        const QHash<QString, QString> values = CustomInvoiceTemplate::placeholderValues(
            inputs.draft, inputs.style, inputs.brand, inputs.currency, inputs.metadata);
        // The count covers the full set of placeholders: adding or removing one means changing
        // this number as well.
        QCOMPARE(values.size(), 43);
        // The checks apply to the values themselves, not just to the finished page: the refused
        // accent and font have already become their defaults here.
        QCOMPARE(values.value(u"accent"_s), u"#E8761A"_s);
        QCOMPARE(values.value(u"body_font"_s), u"Inter"_s);
        QCOMPARE(values.value(u"payment_terms_days"_s), u"14"_s);
    }

    // An invoice page may load its web fonts and inline pictures, nothing else.
    void requestGuard_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("style sheet") << u"https://fonts.example/css2?family=Inter&display=swap"_s << true;
        QTest::newRow("font file") << u"https://files.example/s/inter/v1/a.woff2"_s << true;
        QTest::newRow("inline picture") << u"data:image/png;base64,AAAA"_s << true;
        // Knowing the host is not enough; on the style-sheet host only the path of the style
        // sheets is let through.
        QTest::newRow("other path on the style-sheet host") << u"https://fonts.example/track"_s << false;
        QTest::newRow("plain http") << u"http://fonts.example/css2"_s << false;
        QTest::newRow("other host") << u"https://tracker.example/css2"_s << false;
        // The host must match as a whole. This one begins with the permitted name but belongs to
        // another domain, so a comparison of beginnings would let it pass.
        QTest::newRow("host as a prefix") << u"https://fonts.example.evil.example/css2"_s << false;
        QTest::newRow("loopback") << u"http://127.0.0.1:8080/a.png"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    }

    void requestGuard()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        // The two permitted hosts are handed in, first the one for style sheets, then the one for
        // font files, so the rows can use made-up names.
        const InvoiceRequestGuard guard(u"fonts.example"_s, u"files.example"_s);
        QCOMPARE(guard.allows(QUrl(url)), allowed);
    }

    // The preview renders again when anything the invoice shows about its
    // client, dates or notes changes, and not when nothing changed.
    void previewKeyFollowsTheInvoice()
    {
        const InvoiceRenderInputs base = InvoiceFixture::invoice(2);
        const QString key = previewKey(base);
        // Two inputs built separately must give the same key, so it depends on their values and
        // not on the objects. This needs a fixture that gives the same dates on every call.
        QCOMPARE(previewKey(InvoiceFixture::invoice(2)), key);
        // Each entry alters one thing. The fixture must have an e-mail address and a due date,
        // because resetting a field that is already empty would leave the key as it was.
        const QList<std::function<void(InvoiceRenderInputs&)>> changes = {
            [](InvoiceRenderInputs& in) { in.metadata.clientName = u"Other client"_s; },
            [](InvoiceRenderInputs& in) { in.metadata.clientAddress = u"Elsewhere"_s; },
            [](InvoiceRenderInputs& in) { in.metadata.clientEmail.reset(); },
            [](InvoiceRenderInputs& in) { in.metadata.issued = in.metadata.issued.addDays(1); },
            [](InvoiceRenderInputs& in) { in.metadata.due.reset(); },
            [](InvoiceRenderInputs& in) { in.draft.from = in.draft.from.addDays(-1); },
            [](InvoiceRenderInputs& in) { in.metadata.notes = u""_s; },
            [](InvoiceRenderInputs& in) { in.draft.lines[0].included = false; },
            [](InvoiceRenderInputs& in) { in.layout = InvoiceLayout::boldDark; },
            [](InvoiceRenderInputs& in) { in.customHTML = u"<p>{{number}}</p>"_s; },
        };
        for (qsizetype i = 0; i < changes.size(); ++i) {
            // Every change starts from a fresh copy, so one that the key overlooks cannot hide
            // behind an earlier one. The message gives its position in the list, counted from 0.
            InvoiceRenderInputs changed = base;
            changes[i](changed);
            QVERIFY2(previewKey(changed) != key, qPrintable(QString::number(i)));
        }
        // The invoice shows its dates by day: a clock that moved on within the day is no change.
        InvoiceRenderInputs later = base;
        // The added times must stay within the same day: the due date moves by three hours, so the
        // fixture's time has to lie more than three hours before midnight.
        later.metadata.issued = later.metadata.issued.addMSecs(1);
        later.metadata.due = later.metadata.due->addSecs(3 * 3600);
        later.draft.to = later.draft.to.addSecs(59);
        QCOMPARE(previewKey(later), key);
    }
};

VORNELO_TEST_GUILESS_MAIN(InvoiceHTMLTest)

#include "tst_invoicehtml.moc"
