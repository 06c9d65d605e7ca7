// The rules that read an issuer's identity from an invoice's text, and the
// colour measurements over the pixels of a first page.
#include "design/InvoiceTextRules.h"
#include "design/PageColours.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Channels are plain ints from 0 to 255, so the numbers in a table row can be passed on as they
// are. They become bytes when they are written to a page.
struct Rgb
{
    int r;
    int g;
    int b;
};

// A page of w × h pixels of one colour.
PageBuffer page(int w, int h, Rgb colour = {255, 255, 255})
{
    PageBuffer buffer;
    buffer.w = w;
    buffer.h = h;
    // Four bytes per pixel: red, green, blue and alpha. The multiplication starts with a
    // qsizetype, so the whole product is computed in that type and not in int. A page of 0 × 0
    // gets an empty buffer.
    buffer.px.resize(qsizetype(4) * w * h);
    for (qsizetype i = 0; i < qsizetype(w) * h; ++i) {
        // Where char is signed, a channel above 127 is stored as a negative number with the same
        // bits. 250, for instance, is the byte 0xFA, so code that reads a page has to take its
        // bytes as unsigned.
        buffer.px[4 * i] = char(colour.r);
        buffer.px[4 * i + 1] = char(colour.g);
        buffer.px[4 * i + 2] = char(colour.b);
        buffer.px[4 * i + 3] = char(255);
    }
    return buffer;
}

// Paints rows [from, to) of the page in one colour.
void paintRows(PageBuffer& buffer, int from, int to, Rgb colour)
{
    // The end row isn't painted, so neighbouring calls can share a number: 0 to 36 and 36 to 75
    // leave no gap and no overlap. The range isn't checked against the height, so callers must
    // stay within the page. Alpha keeps the value page() gave it.
    for (int y = from; y < to; ++y) {
        for (int x = 0; x < buffer.w; ++x) {
            // Rows follow each other without padding. On a page 10 wide, row 36 starts at byte 4 ×
            // 36 × 10 = 1,440.
            const qsizetype at = 4 * (qsizetype(y) * buffer.w + x);
            buffer.px[at] = char(colour.r);
            buffer.px[at + 1] = char(colour.g);
            buffer.px[at + 2] = char(colour.b);
        }
    }
}

} // namespace

// The first group of slots gives text to the patterns and to fillIdentity(); the second builds
// small pages in memory and measures their colours. No slot needs a file, as the texts and pixels
// are made here.
class BrandTextTest : public QObject
{
    Q_OBJECT

private slots:
    void patterns_data();
    void patterns();
    void patternsThatCannotAnswer();
    void usableLines();
    void identityFillsOnlyEmptyFields();
    void shortLinesGiveNoFooter();
    void dutchInvoices_data();
    void dutchInvoices();
    void longTextsAreReadInOnePass_data();
    void longTextsAreReadInOnePass();

    void singlePixelPages_data();
    void singlePixelPages();
    void plainWhitePage();
    void rowsEachMeasurementReads();
    void darkHeaderBand();
    void tinyPage();
};

// Each row gives a pattern, a text and what firstMatch() must return, with an absent value for no
// match. The rows that expect nothing matter as much as the others: they hold text that looks
// close to a value but must not be taken for one.
void BrandTextTest::patterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QString>>("expected");
    using namespace InvoiceTextRules::Patterns;
    // The data must have exactly the type of its column, so a found value is wrapped in an
    // optional here. A bare QString would not fit.
    const auto found = [](const QString& value) { return std::optional(value); };
    const std::optional<QString> none;

    QTest::newRow("kvk after a hyphen, a word and a colon")
        << kvk() << u"Bakkerij Zon\nKvK-nummer: 12345678\n"_s << found(u"12345678"_s);
    QTest::newRow("kvk too short") << kvk() << u"KvK 12345"_s << none;
    QTest::newRow("vat number in lower case kept so")
        << btw() << u"btw: nl123456789b01"_s << found(u"nl123456789b01"_s);
    QTest::newRow("VAT in English") << btw() << u"VAT: NL123456789B01"_s << found(u"NL123456789B01"_s);
    QTest::newRow("a label word between VAT and the number")
        << btw() << u"VAT-ID NL123456789B01"_s << found(u"NL123456789B01"_s);
    QTest::newRow("btw-nummer") << btw() << u"Btw-nummer: NL123456789B01"_s << found(u"NL123456789B01"_s);
    // The VAT number on the second line has nine digits in a row. A pattern that looked beyond the
    // line of its label could take eight of them for a register number.
    QTest::newRow("kvk on another line than its label")
        << kvk() << u"KvK: zie site\nBTW NL123456789B01"_s << none;
    QTest::newRow("iban without spaces")
        << iban() << u"IBAN NL91ABNA0417164300 t.n.v."_s << found(u"NL91ABNA0417164300"_s);
    QTest::newRow("iban in groups after the bank code")
        << iban() << u"NL91ABNA 0417 1643 00"_s << found(u"NL91ABNA 0417 1643 00"_s);
    // The blanks between the groups stay in the result: the number is returned as printed and not
    // brought into one form.
    QTest::newRow("iban in the usual groups of four")
        << iban() << u"IBAN NL91 ABNA 0417 1643 00"_s << found(u"NL91 ABNA 0417 1643 00"_s);
    QTest::newRow("email") << email() << u"Mail: hallo@zon-bakkerij.nl, tel"_s
                           << found(u"hallo@zon-bakkerij.nl"_s);
    // The dates come first and consist of digits and hyphens, as phone numbers do. The match must
    // pass over both of them and reach the next line.
    QTest::newRow("a date range is no phone")
        << phone() << u"Periode 01-03-2026 - 31-03-2026\nTel 020 123 4567"_s << found(u"020 123 4567"_s);
    QTest::newRow("phone stays on its line")
        << phone() << u"Tel: +31 20 1234567\n1012 AB Amsterdam"_s << found(u"+31 20 1234567"_s);
    QTest::newRow("a register number is no phone") << phone() << u"KvK 12345678"_s << none;
    QTest::newRow("labelled phone") << labelledPhone() << u"KvK 12345678\nTelefoon: 06-12345678"_s
                                    << found(u"06-12345678"_s);
    QTest::newRow("t.n.v. is no phone label") << labelledPhone() << u"t.n.v. Zon 1234567"_s << none;
    // website() accepts the host of an e-mail address, and standaloneWebsite() doesn't. With the
    // text of the later row, the host of the mail provider must be skipped in favour of the
    // address that stands by itself.
    QTest::newRow("website from the host of an e-mail address")
        << website() << u"info@studio-noord.nl"_s << found(u"studio-noord.nl"_s);
    QTest::newRow("website of another top-level domain") << website() << u"see shop.example.de"_s << none;
    QTest::newRow("standalone website after an e-mail host")
        << standaloneWebsite() << u"info@gmail.com  www.zon.nl"_s << found(u"www.zon.nl"_s);
    QTest::newRow("bank name is a word of its own")
        << bankName() << u"Betaling bankoverschrijving\nRabobank"_s << found(u"Rabobank"_s);
    // The name runs on to the end of its line, which is how the town gets into it. The blanks
    // after it are dropped, and the next line isn't touched.
    QTest::newRow("bank name without its trailing blanks")
        << bankName() << u"IBAN NL91ABNA0417164300\nrabobank Utrecht   \nBetaal binnen 14 dagen"_s
        << found(u"rabobank Utrecht"_s);
}

void BrandTextTest::patterns()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(InvoiceTextRules::firstMatch(text, pattern), expected);
}

// The result is the first group and not the whole match, so there are three ways to get nothing
// although the text seems to fit: a pattern that doesn't compile, one without a group, and one
// whose group took no part in the match.
void BrandTextTest::patternsThatCannotAnswer()
{
    QCOMPARE(InvoiceTextRules::firstMatch(u"abc"_s, u"(unclosed"_s), std::nullopt);
    QCOMPARE(InvoiceTextRules::firstMatch(u"abc"_s, u"abc"_s), std::nullopt); // no group
    QCOMPARE(InvoiceTextRules::firstMatch(u"abc"_s, u"x|(b)"_s), u"b"_s);
    QCOMPARE(InvoiceTextRules::firstMatch(u"abc"_s, u"(x)|b"_s), std::nullopt); // the group took no part
}

void BrandTextTest::usableLines()
{
    // A one-character first line, tabs and Unicode blanks, every line-break character.
    const QString text = u" x \n\tZon B.V.\u00A0\r\nKade 4\u2028\u20291012 AB\u0085ok\x0B\x0C"
                         u"a\n  Betaal binnen 14 dagen  "_s;
    // "x" and "a" are dropped for having one character, while "ok" with two stays. Pairs such as
    // \r\n and U+2028 U+2029 leave no empty entry. The text is written as two literals because
    // \x0C directly followed by "a" would be read as one longer hexadecimal escape.
    QCOMPARE(InvoiceTextRules::usableLines(text),
             (QStringList{u"Zon B.V."_s, u"Kade 4"_s, u"1012 AB"_s, u"ok"_s, u"Betaal binnen 14 dagen"_s}));
}

void BrandTextTest::identityFillsOnlyEmptyFields()
{
    const QString text = u"Zon B.V.\nKvK 12345678  BTW NL123456789B01\nIBAN NL91ABNA0417164300 (ING Bank)\n"
                         u"hallo@zon.nl  zon.nl  Tel 020-1234567\nVoldoen binnen 14 dagen\nok"_s;
    // Two fields are filled beforehand with values the text doesn't contain. If either were
    // overwritten, the checks below would show it, as the text offers an e-mail address and a
    // footer of its own.
    BrandDesign design = BrandDesign::forUpload();
    design.email = u"kept@elsewhere.nl"_s;
    design.footer = u"Mijn eigen voet"_s;
    InvoiceTextRules::fillIdentity(design, text);

    QCOMPARE(design.company, u"Zon B.V."_s);
    QCOMPARE(design.footer, u"Mijn eigen voet"_s);
    QCOMPARE(design.email, u"kept@elsewhere.nl"_s);
    QCOMPARE(design.kvk, u"12345678"_s);
    QCOMPARE(design.btw, u"NL123456789B01"_s);
    QCOMPARE(design.iban, u"NL91ABNA0417164300"_s);
    // The closing bracket belongs to the expected value: the bank name takes the rest of its line
    // as it stands.
    QCOMPARE(design.bankName, u"ING Bank)"_s);
    QCOMPARE(design.website, u"zon.nl"_s);
    QCOMPARE(design.phone, u"020-1234567"_s); // the labelled number, not the register number
    QCOMPARE(design.address, QString());      // the text holds no postcode
    QCOMPARE(design.accentHex, u"#E8761A"_s);

    // Only the cleared footer is open on the second call, as the other values from the text are
    // already in place. The last line, "ok", is long enough to be a usable line but too short to
    // be a footer, so the line before it is taken.
    design.footer.clear();
    InvoiceTextRules::fillIdentity(design, text);
    QCOMPARE(design.footer, u"Voldoen binnen 14 dagen"_s); // the last line longer than 3 characters
}

// The company and the footer have different minimum lengths. "AB" is enough for a company, but
// "abc" with its three characters is still too short for a footer, and so the footer stays empty.
void BrandTextTest::shortLinesGiveNoFooter()
{
    BrandDesign design = BrandDesign::forUpload();
    InvoiceTextRules::fillIdentity(design, u"AB\nabc\n x\n"_s);
    QCOMPARE(design.company, u"AB"_s);
    QCOMPARE(design.footer, QString());

    // An empty text must change nothing at all, which is why the whole design is compared with a
    // fresh one.
    design = BrandDesign::forUpload();
    InvoiceTextRules::fillIdentity(design, QString());
    QCOMPARE(design, BrandDesign::forUpload());
}

// The sender's block of invoices as Dutch freelancers and firms print them,
// read as the PDF library hands their text over.
void BrandTextTest::dutchInvoices_data()
{
    QTest::addColumn<QString>("text");
    // The order must be the same as that of the list built in dutchInvoices(), since values are
    // compared by position. A field the text doesn't hold is an empty string.
    QTest::addColumn<QStringList>(
        "expected"); // company, address, kvk, btw, iban, phone, email, website, footer

    // The address consists of the postcode line and the line above it. The footer is the payment
    // line and not the total below it, although the total comes last and is long enough.
    QTest::newRow("sender block first, totals last")
        << u"Morvelink Bouw B.V.\nStationsstraat 12\n3511 AB Utrecht\nKvK: 12345678\nBTW: NL123456789B01\n"
           u"IBAN: NL91 ABNA 0417 1643 00\nTel: 030-1234567\ninfo@morvelink.nl\nwww.morvelink.nl\n"
           u"Factuur 2026-001\nOntwerp 1,5 uur € 80,00 € 120,00\nSubtotaal € 360,00\nBTW 21% € 75,60\n"
           u"Betaal binnen 14 dagen op NL91 ABNA 0417 1643 00\nTotaal incl. btw 435,60"_s
        << QStringList{u"Morvelink Bouw B.V."_s,
                       u"Stationsstraat 12\n3511 AB Utrecht"_s,
                       u"12345678"_s,
                       u"NL123456789B01"_s,
                       u"NL91 ABNA 0417 1643 00"_s,
                       u"030-1234567"_s,
                       u"info@morvelink.nl"_s,
                       u"www.morvelink.nl"_s,
                       u"Betaal binnen 14 dagen op NL91 ABNA 0417 1643 00"_s};
    // The heading is passed over for the company, and the page number for the footer. The street
    // is on the same line as the postcode here, so the company's name above it must not be added
    // to the address. There is no separate website, so the host of the e-mail address stands in
    // for it.
    QTest::newRow("heading first, phone without a label, footer band last")
        << u"FACTUUR\nStudio Noord\nKade 4, 1012 AB Amsterdam\nFactuurnummer: 17\nFactuurdatum: 01-03-2026\n"
           u"Totaal € 121,00\nStudio Noord · KvK-nummer 87654321 · btw-id NL001234567B12 · "
           u"NL02RABO0123456789 · 06 12 34 56 78 · hallo@studionoord.nl\nPagina 1 van 1"_s
        << QStringList{u"Studio Noord"_s,
                       u"Kade 4, 1012 AB Amsterdam"_s,
                       u"87654321"_s,
                       u"NL001234567B12"_s,
                       u"NL02RABO0123456789"_s,
                       u"06 12 34 56 78"_s,
                       u"hallo@studionoord.nl"_s,
                       u"studionoord.nl"_s,
                       u"Studio Noord · KvK-nummer 87654321 · btw-id NL001234567B12 · NL02RABO0123456789 · "
                       u"06 12 34 56 78 · hallo@studionoord.nl"_s};
    // The register number comes first and has eight digits, yet the phone must be the number after
    // the T, brackets included. The VAT number, IBAN, e-mail address and website don't occur and
    // must stay empty.
    QTest::newRow("register number before the phone, international phone")
        << u"Zon Advies\nKvK 12345678\nT +31 (0)20 123 45 67\nPostbus 12\n1000 AA Amsterdam\n"
           u"Gelieve binnen 30 dagen te betalen"_s
        << QStringList{u"Zon Advies"_s,
                       u"Postbus 12\n1000 AA Amsterdam"_s,
                       u"12345678"_s,
                       QString(),
                       QString(),
                       u"+31 (0)20 123 45 67"_s,
                       QString(),
                       QString(),
                       u"Gelieve binnen 30 dagen te betalen"_s};
}

void BrandTextTest::dutchInvoices()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    BrandDesign design = BrandDesign::forUpload();
    InvoiceTextRules::fillIdentity(design, text);
    const QStringList read{design.company, design.address, design.kvk,     design.btw,   design.iban,
                           design.phone,   design.email,   design.website, design.footer};
    QCOMPARE(read, expected);
}

// Texts of 200,000 characters that made the patterns retry from every
// position: the value at the end is still found.
void BrandTextTest::longTextsAreReadInOnePass_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    using namespace InvoiceTextRules::Patterns;
    // The repeat counts below divide this by the length of the repeated piece, so each run has the
    // same 200,000 characters: "a." 100,000 times, or "KvK " 50,000 times.
    const qsizetype length = 200000;
    QTest::newRow("email after a run of local-part characters")
        << email() << u"a"_s.repeated(length) + u" info@zon.nl"_s << u"info@zon.nl"_s;
    // The run begins like an address and goes on as an endless host, so a match attempt may read
    // far ahead before it fails. The real address after the blank must still be the result.
    QTest::newRow("email after a long host")
        << email() << u"x@"_s + u"a."_s.repeated(length / 2) + u" info@zon.nl"_s << u"info@zon.nl"_s;
    QTest::newRow("website after many labels")
        << website() << u"a."_s.repeated(length / 2) + u"1 zon.nl"_s << u"zon.nl"_s;
    QTest::newRow("phone after a run of digits and blanks")
        << phone() << u"1 "_s.repeated(length / 2) + u"x 020 123 4567"_s << u"020 123 4567"_s;
    QTest::newRow("kvk after many labels")
        << kvk() << u"KvK "_s.repeated(length / 4) + u"KvK 12345678"_s << u"12345678"_s;
}

// No time is measured here; the test checks that the right value comes out at the end of the long
// run.
void BrandTextTest::longTextsAreReadInOnePass()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(InvoiceTextRules::firstMatch(text, pattern), std::optional(expected));
}

void BrandTextTest::singlePixelPages_data()
{
    // One pixel on a page of 1 × 4, so the middle half is rows 1 and 2 and every row is read somewhere.
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::addColumn<std::optional<QString>>("accent");
    QTest::addColumn<std::optional<QString>>("paper");
    QTest::addColumn<std::optional<QString>>("ink");
    const std::optional<QString> none;
    const auto colour = [](const char* hex) { return std::optional(QString::fromLatin1(hex)); };

    // Results are rounded down to the start of a bucket, which is 16 wide per channel for the
    // accent: 250 becomes 240 (F0), 130 becomes 128 (80) and 10 becomes 0.
    QTest::newRow("saturated orange") << 250 << 130 << 10 << colour("#F08000") << none << none;
    QTest::newRow("grey counts nowhere") << 128 << 128 << 128 << none << none << none;
    QTest::newRow("black") << 0 << 0 << 0 << none << none << colour("#000000");
    // The spread is the highest channel minus the lowest, here 150 - 100 = 50, which just counts
    // as an accent. The next row has 49 and doesn't.
    QTest::newRow("spread of exactly 50") << 150 << 100 << 100 << colour("#906060") << none << none;
    QTest::newRow("spread of 49") << 149 << 100 << 100 << none << none << none;
    // Paper uses buckets of 8, so 230 becomes 224 (E0) and 200 stays 200 (C8). A spread of 30 is
    // still allowed. The 31 of the next row is too much for paper and too little for an accent, so
    // that colour counts nowhere.
    QTest::newRow("light, spread of exactly 30") << 230 << 200 << 200 << none << colour("#E0C8C8") << none;
    QTest::newRow("light, spread of 31") << 231 << 200 << 200 << none << none << none;
    // Ink uses buckets of 4: 59 becomes 56 (38), 3 becomes 0 and 30 becomes 28 (1C). The spread is
    // 56 and would be enough for an accent, but a colour this dark is expected to count as ink
    // alone.
    QTest::newRow("ink bucket of 4") << 59 << 3 << 30 << none << none << colour("#38001C");
}

void BrandTextTest::singlePixelPages()
{
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    QFETCH(std::optional<QString>, accent);
    QFETCH(std::optional<QString>, paper);
    QFETCH(std::optional<QString>, ink);
    const PageBuffer buffer = page(1, 4, {r, g, b});
    QCOMPARE(PageColours::accentOf(buffer), accent);
    QCOMPARE(PageColours::paperOf(buffer), paper);
    QCOMPARE(PageColours::inkOf(buffer), ink);
}

void BrandTextTest::plainWhitePage()
{
    const PageBuffer buffer = page(212, 300);
    QCOMPARE(PageColours::accentOf(buffer), std::nullopt);
    QCOMPARE(PageColours::paperOf(buffer), u"#F8F8F8"_s); // the bucket's lowest colour
    QCOMPARE(PageColours::bannerOf(buffer), std::nullopt);
    QCOMPARE(PageColours::inkOf(buffer), std::nullopt);
    QVERIFY(!PageColours::isDarkHeader(buffer));
    // A page without pixels has nothing to count and no mean to compute. The answers must be "no
    // colour" and "not dark".
    QCOMPARE(PageColours::accentOf(page(0, 0)), std::nullopt);
    QVERIFY(!PageColours::isDarkHeader(page(0, 0)));
}

// Each range of rows gets its own colour, so the result tells which rows were read. The colours
// for the banner, paper and ink are multiples of their bucket widths and come back unrounded.
void BrandTextTest::rowsEachMeasurementReads()
{
    // 300 rows: the banner reads rows 0-35 and 264-299, paper and ink rows 75-224.
    PageBuffer buffer = page(10, 300);
    paintRows(buffer, 0, 36, {16, 16, 16});      // top band
    // These 39 rows outnumber the 36 of the top band. If the banner read this far, this grey would
    // win over #101010.
    paintRows(buffer, 36, 75, {40, 40, 40});     // read by none of them, more rows than the band
    paintRows(buffer, 75, 225, {240, 240, 232}); // the middle half
    paintRows(buffer, 225, 264, {4, 4, 4});      // read by none of them
    QCOMPARE(PageColours::bannerOf(buffer), u"#101010"_s);
    QCOMPARE(PageColours::paperOf(buffer), u"#F0F0E8"_s);
    QCOMPARE(PageColours::inkOf(buffer), std::nullopt);

    // So far the dark rows lay just outside the middle half, and there was no ink. One dark row
    // inside it is enough to give one, which fixes the lower edge at row 224.
    paintRows(buffer, 224, 225, {4, 4, 4}); // the last row of the middle half
    QCOMPARE(PageColours::inkOf(buffer), u"#040404"_s);
}

void BrandTextTest::darkHeaderBand()
{
    // 200 rows: the header band is rows 0-27. With 5 light rows in it the mean is
    // 5/28, below 0.18; a band one row longer or shorter would not be dark.
    PageBuffer buffer = page(20, 200);
    // The first five rows stay white, as do the rows from 28 on. A band of 29 rows would have a
    // mean of 6/29, about 0.21, and one of 27 rows 5/27, about 0.185; both lie above 0.18.
    paintRows(buffer, 5, 28, {0, 0, 0});
    QVERIFY(PageColours::isDarkHeader(buffer));
    paintRows(buffer, 5, 6, {255, 255, 255}); // 6/28
    QVERIFY(!PageColours::isDarkHeader(buffer));

    // Half-way luminance: a dark grey band is dark, a mid grey one is not.
    QVERIFY(PageColours::isDarkHeader(page(20, 200, {40, 40, 40})));
    QVERIFY(!PageColours::isDarkHeader(page(20, 200, {50, 50, 50})));
}

// The shares seen on the larger pages come to less than one row here: 28 of 200 is 14%, or 0.98 of
// 7 rows, and 36 of 300 is 12%, or 0.84. One row must still be read, or the small page would give
// no answer.
void BrandTextTest::tinyPage()
{
    // 7 rows: one row of header, one row at each end for the banner.
    PageBuffer buffer = page(3, 7, {50, 50, 50});
    // Black in the first and last row, grey in the five between. More than one row read at each
    // end would bring the grey into the count.
    paintRows(buffer, 0, 1, {0, 0, 0});
    paintRows(buffer, 6, 7, {0, 0, 0});
    QCOMPARE(PageColours::bannerOf(buffer), u"#000000"_s);
    paintRows(buffer, 0, 1, {255, 255, 255});
    QVERIFY(!PageColours::isDarkHeader(buffer));
    // One black row above six white ones. A header of two rows would have a mean of one half and
    // would not be dark.
    paintRows(buffer, 0, 1, {0, 0, 0});
    paintRows(buffer, 1, 7, {255, 255, 255});
    QVERIFY(PageColours::isDarkHeader(buffer));
}

VORNELO_TEST_GUILESS_MAIN(BrandTextTest)
#include "tst_brandtext.moc"
