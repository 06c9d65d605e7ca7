// The natively drawn invoice pages: every included line reaches the PDF on as
// many pages as it needs, the totals follow the last line, and the made-with
// text links to the product's web site.
#include "InvoiceFixture.h"
#include "invoices/InvoiceHosts.h"
#include "invoices/InvoicePage.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QImage>
#include <QPdfDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The words of the first page of a PDF with their boxes in points, in the order pdftotext reads them.
QList<std::pair<QString, QRectF>> fallbackPageWords(const QString& path)
{
    // The page range is limited to page 1 and "-" sends the result to standard output, so no
    // second file is written. A program that cannot start, runs past 60 seconds or ends with an
    // error gives an empty list, and the callers then fail on the null boxes they get from it.
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s,
                    {u"-bbox"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return {};
    // The pattern relies on the attributes coming in this exact order. The word is captured as it
    // stands in the markup, so an ampersand would still be an entity; search for words without
    // such characters.
    static const QRegularExpression box(u"<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                        u"yMax=\"([0-9.]+)\">([^<]*)</word>"_s);
    QList<std::pair<QString, QRectF>> words;
    const QString boxes = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (auto matches = box.globalMatch(boxes); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        words.append({match.captured(5), QRectF(topLeft, bottomRight)});
    }
    return words;
}

// The box of the word's last place on the first page; null when it is not there.
QRectF fallbackPageLastBox(const QList<std::pair<QString, QRectF>>& words, const QString& word)
{
    // The loop runs on after a match, so a word that also stands higher on the page gives its
    // lowest-listed box. The match is on the whole word and its exact case.
    QRectF found;
    for (const auto& [text, box] : words) {
        if (text == word)
            found = box;
    }
    return found;
}

// Whether the picture holds dark pixels inside the box, given in points.
bool fallbackPageInked(const QImage& page, const QRectF& points, qreal scale)
{
    // Rounding outward keeps partly covered edge pixels. The intersection with the picture keeps
    // pixel() within bounds, and a box wholly outside leaves nothing to scan, so the answer is
    // false.
    const QRect pixels =
        QRectF(points.topLeft() * scale, points.size() * scale).toAlignedRect() & page.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (qGray(page.pixel(x, y)) < 128)
                return true;
        }
    }
    return false;
}

} // namespace

// Each test writes its PDF into the shared temporary folder and reads it back by path, because the
// page count, the words and the pixels come from different readers of the same file.
class FallbackPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode moves the standard locations away from the user's own settings and data. It
        // has to be on before a test asks for such a path.
        QStandardPaths::setTestModeEnabled(true);
        // A failure here stops the whole run, so the tests can build paths in the folder without
        // checking it again.
        QVERIFY(m_folder.isValid());
    }

    void drawsEveryLine_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("pages");
        // The page counts are fixed expectations: a change of row height, margins or header size
        // in the drawing can move the 70 lines to another number of pages.
        QTest::newRow("a few lines") << 3 << false << 1;
        QTest::newRow("more lines than one page holds") << 70 << false << 4;
        QTest::newRow("dark banner, many lines") << 70 << true << 4;
    }

    void drawsEveryLine()
    {
        QFETCH(int, lines);
        QFETCH(bool, dark);
        QFETCH(int, pages);
        const InvoiceRenderInputs inputs = InvoiceFixture::invoice(lines);
        InvoicePage page;
        page.draft = inputs.draft;
        page.style = inputs.style;
        page.style->header_dark = dark;
        page.currency = inputs.currency;
        page.metadata = inputs.metadata;
        const QByteArray pdf = page.pdf();
        QVERIFY(pdf.startsWith("%PDF-"));

        // The row's tag names the file, so the three rows do not overwrite each other. The file is
        // closed before it is read, since the readers open it by path and would miss bytes still
        // in the buffer.
        const QString path = m_folder.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".pdf"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        file.close();
        QPdfDocument document;
        QCOMPARE(document.load(path), QPdfDocument::Error::None);
        QCOMPARE(document.pageCount(), pages);
        for (int i = 0; i < pages; ++i)
            QCOMPARE(document.pagePointSize(i), QSizeF(595, 842));

        // Both sides are compared in flattened form, without blanks as the literal below shows, so
        // a title that wraps in the PDF is still found.
        const QString text = InvoiceFixture::pdfText(path);
        QVERIFY(!text.isEmpty());
        for (const QString& expected : InvoiceFixture::expectedTexts(inputs))
            QVERIFY2(text.contains(InvoiceFixture::flattened(expected)), qPrintable(expected));
        QVERIFY(!text.contains(u"Leftoffthisinvoice"_s));
        QVERIFY(text.contains(InvoiceFixture::flattened(InvoiceFixture::clientName())));
        // The table heading's first letters are drawn, not cut off at the edge of their column.
        constexpr qreal scale = 3;
        // At 3 pixels per point the page becomes 1785 by 2526 pixels. The same scale turns the
        // word boxes from points into pixels, so the two must stay equal.
        const QImage firstPage = document.render(0, (QSizeF(595, 842) * scale).toSize());
        const QList<std::pair<QString, QRectF>> words = fallbackPageWords(path);
        for (const QString& heading : {u"HOEVEELHEID"_s, u"TOTAALPRIJS"_s}) {
            const QRectF box = fallbackPageLastBox(words, heading);
            QVERIFY2(!box.isNull(), qPrintable(heading));
            // The first letter is taken as an equal share of the word: both headings have 11
            // letters, so it is the left eleventh of the box. The pixels are examined because a
            // word can be in the PDF's text while its drawing is clipped.
            const QRectF firstLetter(box.left(), box.top(), box.width() / heading.size(), box.height());
            QVERIFY2(fallbackPageInked(firstPage, firstLetter, scale), qPrintable(heading));
        }
        // The totals come after the last line.
        QVERIFY(text.indexOf(u"Subtotaal"_s) >
                text.lastIndexOf(InvoiceFixture::flattened(inputs.draft.lines[lines - 1].title)));
        // One link per page, over the made-with text.
        QCOMPARE(pdf.count(QByteArray("/URI (") + InvoiceHosts::productSite().toLatin1()), qsizetype(pages));
    }

    // An issuer line too long for one line wraps above the footer line, not under it.
    void footerLinesStayApart_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark band") << true;
    }

    void footerLinesStayApart()
    {
        QFETCH(bool, dark);
        const InvoiceRenderInputs inputs = InvoiceFixture::invoice(3);
        InvoicePage page;
        page.draft = inputs.draft;
        page.style = inputs.style;
        // The company name is long enough to push the bank name onto a second line. The three
        // words looked up below each mark one line: the start of the issuer line, its wrapped part
        // and the footer.
        page.style->company = u"Studio Noord Ontwerp en Ontwikkeling"_s;
        page.style->bank_name = u"Rabobank"_s;
        page.style->footer = u"Betaling binnen 14 dagen"_s;
        page.style->header_dark = dark;
        page.metadata = inputs.metadata;
        const QString path = m_folder.filePath(u"footer-"_s + QString::fromLatin1(QTest::currentDataTag()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(page.pdf());
        file.close();

        const QList<std::pair<QString, QRectF>> words = fallbackPageWords(path);
        const QRectF studio = fallbackPageLastBox(words, u"Studio"_s);
        const QRectF bank = fallbackPageLastBox(words, u"Rabobank"_s);
        const QRectF terms = fallbackPageLastBox(words, u"Betaling"_s);
        QVERIFY(!studio.isNull() && !bank.isNull() && !terms.isNull());
        // The boxes count downward from the top of the page, so a larger top is lower. This
        // confirms that the line really wrapped; without it the next check could pass on a text
        // that fitted on one line.
        QVERIFY2(bank.top() > studio.bottom(), "the issuer line wraps onto a second line");
        // Touching boxes are accepted, overlapping ones are not. The message gives both positions
        // in points.
        QVERIFY2(bank.bottom() <= terms.top(), qPrintable(u"%1 > %2"_s.arg(bank.bottom()).arg(terms.top())));
        QVERIFY(terms.bottom() < InvoicePage::height);
    }

    void parsesAccentColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        // Blanks and the hash are dropped and each pair of digits is one channel: 1a is 26, 2B is
        // 43 and 3c is 60.
        QTest::newRow("blanks around") << u" \t#1a2B3c "_s << QColor(26, 43, 60);
        QTest::newRow("without hash") << u"E8761A"_s << QColor(232, 118, 26);
        QTest::newRow("seven digits") << u"1A2B3C4"_s << QColor();
        QTest::newRow("five digits") << u"#12345"_s << QColor();
        QTest::newRow("not hexadecimal") << u"GGGGGG"_s << QColor();
    }

    void parsesAccentColours()
    {
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        // A refused text gives no value, which becomes the invalid QColor the rows expect for it.
        QCOMPARE(InvoicePage::colourFromHex(text).value_or(QColor()), colour);
    }

private:
    QTemporaryDir m_folder;
};

namespace {

int fallbackPageTestMain(int argc, char** argv)
{
    // The application object comes first, so it exists before the test object is made and outlives
    // it.
    QApplication app(argc, argv);
    FallbackPageTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(FallbackPageTest, fallbackPageTestMain)

#include "tst_fallbackpage.moc"
