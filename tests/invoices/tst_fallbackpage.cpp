// The natively drawn invoice pages: every included line reaches the PDF on as
// many pages as it needs, the totals follow the last line, and the made-with
// text links to the product's web site.
#include "InvoiceFixture.h"
#include "invoices/InvoiceHosts.h"
#include "invoices/InvoicePage.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QPdfDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class FallbackPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_folder.isValid());
    }

    void drawsEveryLine_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("pages");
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

        const QString text = InvoiceFixture::pdfText(path);
        QVERIFY(!text.isEmpty());
        for (const QString& expected : InvoiceFixture::expectedTexts(inputs))
            QVERIFY2(text.contains(InvoiceFixture::flattened(expected)), qPrintable(expected));
        QVERIFY(!text.contains(u"Leftoffthisinvoice"_s));
        QVERIFY(text.contains(InvoiceFixture::flattened(InvoiceFixture::clientName())));
        // The totals come after the last line.
        QVERIFY(text.indexOf(u"Subtotaal"_s) >
                text.lastIndexOf(InvoiceFixture::flattened(inputs.draft.lines[lines - 1].title)));
        // One link per page, over the made-with text.
        QCOMPARE(pdf.count(QByteArray("/URI (") + InvoiceHosts::productSite().toLatin1()), qsizetype(pages));
    }

    void parsesAccentColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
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
        QCOMPARE(InvoicePage::colourFromHex(text).value_or(QColor()), colour);
    }

private:
    QTemporaryDir m_folder;
};

namespace {

int fallbackPageTestMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    FallbackPageTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(FallbackPageTest, fallbackPageTestMain)

#include "tst_fallbackpage.moc"
