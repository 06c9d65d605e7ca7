// Reading a brand from old invoices that the invoice renderer itself made,
// and from files that are no usable invoice.
#include "design/InvoiceBrandReader.h"
#include "design/PageColours.h"
#include "invoices/views/InvoiceRendering.h"
#include "records/UserDefaults.h"
#include "support/Await.h"

#include <QApplication>
#include <QPdfDocument>
#include <QTcpServer>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// An invoice of Zonneveld Ontwerp to a customer, in the given layout and accent.
InvoiceRenderInputs issuedInvoice(InvoiceLayout layout, const QString& accent)
{
    InvoiceRenderInputs inputs;
    const QTimeZone amsterdam("Europe/Amsterdam");
    inputs.draft.projectName = u"Nieuwe huisstijl"_s;
    inputs.draft.from = QDateTime(QDate(2026, 3, 1), QTime(9, 0), amsterdam);
    inputs.draft.to = QDateTime(QDate(2026, 3, 31), QTime(17, 0), amsterdam);
    inputs.draft.currency = u"EUR"_s;
    for (const auto& [title, hours] :
         {std::pair(u"Logo en beeldmerk"_s, 6.0), std::pair(u"Drukwerk"_s, 4.0)}) {
        DraftLine line;
        line.title = title;
        line.hours = hours;
        line.rate = 90;
        line.unit = u"uur"_s;
        line.amount = hours * 90;
        inputs.draft.lines.append(line);
    }
    InvoiceStyle style;
    style.company = u"Zonneveld Ontwerp"_s;
    style.address = u"Lindengracht 12\n1015 KK Amsterdam"_s;
    style.email = u"hallo@zonneveldontwerp.nl"_s;
    style.website = u"zonneveldontwerp.nl"_s;
    style.kvk = u"87654321"_s;
    style.btw = u"NL854321987B01"_s;
    style.iban = u"NL02RABO0123456789"_s;
    style.bank_name = u"Rabobank"_s;
    style.footer = u"Graag betalen binnen 14 dagen onder vermelding van het factuurnummer."_s;
    style.accent_hex = accent;
    style.html_template = InvoiceLayouts::rawName(layout);
    inputs.style = style;
    inputs.brand.palette.accent = accent;
    inputs.layout = layout;
    inputs.currency = u"EUR"_s;
    inputs.metadata.number = u"2026-031"_s;
    inputs.metadata.issued = QDateTime(QDate(2026, 4, 2), QTime(10, 0), amsterdam);
    inputs.metadata.due = QDateTime(QDate(2026, 4, 16), QTime(10, 0), amsterdam);
    inputs.metadata.clientName = u"Bakkerij de Klant"_s;
    inputs.metadata.clientAddress = u"Dorpsstraat 3\nHaarlem"_s;
    inputs.metadata.vatRate = 21;
    inputs.metadata.vatAmount = 189;
    return inputs;
}

QByteArray rendered(const InvoiceRenderInputs& inputs)
{
    const std::optional<QByteArray> pdf = awaitTask(InvoiceRendering::htmlPDF(inputs));
    return pdf.value_or(QByteArray());
}

// A PDF written by hand: the objects numbered from 1 (the first is the
// catalogue), the cross-reference table and the trailer with `trailerExtra`.
QByteArray handMadePDF(const QList<QByteArray>& objects, const QByteArray& trailerExtra = {})
{
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R " + trailerExtra +
           " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QByteArray blankPagePDF()
{
    return handMadePDF({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"});
}

// A blank page behind a user password: the keys cannot be opened without it.
QByteArray lockedPDF()
{
    const QByteArray key = QByteArray(32, '\x5a').toHex();
    return handMadePDF(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
         "<< /Filter /Standard /V 1 /R 2 /O <" + key + "> /U <" + key + "> /P -4 >>"},
        "/Encrypt 4 0 R /ID [<00112233445566778899aabbccddeeff> <00112233445566778899aabbccddeeff>]");
}

QList<InvoiceTemplate> templates(int count)
{
    QList<InvoiceTemplate> list;
    for (int i = 0; i < count; ++i) {
        InvoiceTemplate made;
        made.id = u"t%1"_s.arg(i);
        made.name = u"Sjabloon %1"_s.arg(i);
        list.append(made);
    }
    return list;
}

} // namespace

Q_DECLARE_METATYPE(BrandReadError::Kind)

class BrandPdfTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsIssuedInvoice_data();
    void readsIssuedInvoice();
    void keepsWhatTheUserTyped();
    void templateLimit();
    void unusableFiles_data();
    void unusableFiles();
    void pageWithoutText();

private:
    QByteArray m_lightInvoice;
};

void BrandPdfTest::initTestCase()
{
    // The font host cannot be reached: the invoices render with local fonts, at once.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    UserDefaults::open().setValue(u"invoices/fontHost"_s, u"127.0.0.1:%1"_s.arg(closedPort));
    UserDefaults::open().setValue(u"invoices/fontFileHost"_s, u"127.0.0.1:%1"_s.arg(closedPort));
    m_lightInvoice = rendered(issuedInvoice(InvoiceLayout::modernRibbon, u"#C2410C"_s));
    QVERIFY(InvoiceRendering::isValidPDF(m_lightInvoice));
}

void BrandPdfTest::readsIssuedInvoice_data()
{
    QTest::addColumn<InvoiceLayout>("layout");
    QTest::addColumn<QString>("accent");
    QTest::addColumn<QString>("measuredAccent");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("bank"); // not every layout prints the bank's name

    // The accent comes back as its bucket's lowest colour (low four bits cleared).
    QTest::newRow("dark header") << InvoiceLayout::boldDark << u"#1F6FEB"_s << u"#1060E0"_s << true
                                 << u"ZONNEVELDONTWERP·FACTUUR"_s << u"Rabobank"_s;
    QTest::newRow("light header") << InvoiceLayout::modernRibbon << u"#C2410C"_s << u"#C04000"_s << false
                                  << u"Factuur#2026-031"_s << QString();
}

void BrandPdfTest::readsIssuedInvoice()
{
    QFETCH(InvoiceLayout, layout);
    QFETCH(QString, accent);
    QFETCH(QString, measuredAccent);
    QFETCH(bool, dark);
    QFETCH(QString, firstLine);
    QFETCH(QString, bank);
    const QByteArray pdf =
        layout == InvoiceLayout::modernRibbon ? m_lightInvoice : rendered(issuedInvoice(layout, accent));
    QVERIFY(InvoiceRendering::isValidPDF(pdf));

    BrandDesign start = BrandDesign::forUpload();
    start.headerDark = !dark;
    start.layout = InvoiceLayout::pastelModern; // a layout chosen before the pick is replaced
    const InvoiceBrandReading reading = InvoiceBrandReader::read(pdf, start, templates(4));
    QCOMPARE(reading.problem, std::nullopt);
    QVERIFY(reading.document);
    QCOMPARE(reading.document->pageCount(), 1);
    QVERIFY(reading.text.contains(u"Bakkerij de Klant"_s));
    QVERIFY(!reading.text.contains(u'\r'));

    const BrandDesign& design = reading.design;
    // The first line of the text, whatever it is; the AI extraction puts the issuer's name right.
    QCOMPARE(QString(design.company).remove(u' '), firstLine);
    QCOMPARE(design.kvk, u"87654321"_s);
    QCOMPARE(design.btw, u"NL854321987B01"_s);
    QCOMPARE(design.iban, u"NL02RABO0123456789"_s);
    QCOMPARE(design.email, u"hallo@zonneveldontwerp.nl"_s);
    QCOMPARE(design.website, u"zonneveldontwerp.nl"_s);
    QCOMPARE(design.bankName, bank);
    QVERIFY(!design.footer.isEmpty());
    QCOMPARE(design.address, QString());

    QCOMPARE(design.accentHex, measuredAccent);
    QCOMPARE(design.headerDark, dark);
    QCOMPARE(design.layout, dark ? InvoiceLayout::signatureEditorial : InvoiceLayout::lightMinimalAccent);
    QCOMPARE(design.paperHex, u"#F8F8F8"_s);
    QVERIFY(design.inkHex.startsWith(u"#0"_s));
    QCOMPARE(design.mutedHex, start.mutedHex);
    QCOMPARE(design.borderHex, start.borderHex);
}

void BrandPdfTest::keepsWhatTheUserTyped()
{
    BrandDesign start = BrandDesign::forUpload();
    start.company = u"Zonneveld Ontwerp"_s;
    start.iban = u"NL02 RABO 0123 4567 89"_s;
    start.bannerHex = u"#123456"_s;
    const InvoiceBrandReading reading = InvoiceBrandReader::read(m_lightInvoice, start, {});
    QCOMPARE(reading.design.company, start.company);
    QCOMPARE(reading.design.iban, start.iban);
    QCOMPARE(reading.design.kvk, u"87654321"_s);
    // Measured colours replace what the design held.
    QVERIFY(reading.design.bannerHex != start.bannerHex);
    QCOMPARE(reading.design.accentHex, u"#C04000"_s);
}

void BrandPdfTest::templateLimit()
{
    BrandDesign start = BrandDesign::forUpload();
    start.company = u"Eerder getypt"_s;
    const InvoiceBrandReading reading = InvoiceBrandReader::read(m_lightInvoice, start, templates(5));
    QCOMPARE(reading.problem, BrandReadError(BrandReadError::Kind::templateLimit));
    QCOMPARE(
        reading.problem->description(),
        u"Je hebt het maximum van 5 templates bereikt. Verwijder er een via het overzicht voordat je een "
        u"nieuwe genereert."_s);
    QVERIFY(!reading.document);
    QVERIFY(reading.text.isEmpty());
    QCOMPARE(reading.design, start);
}

void BrandPdfTest::unusableFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<BrandReadError::Kind>("kind");

    QTest::newRow("picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                             << BrandReadError::Kind::notPDF;
    QTest::newRow("empty file") << QByteArray() << BrandReadError::Kind::notPDF;
    QTest::newRow("PDF signature, then noise")
        << QByteArray("%PDF-1.7\nthis is no document\n%%EOF\n") << BrandReadError::Kind::damaged;
    QTest::newRow("password") << lockedPDF() << BrandReadError::Kind::locked;
    QTest::newRow("no pages") << handMadePDF({"<< /Type /Catalog /Pages 2 0 R >>",
                                              "<< /Type /Pages /Kids [] /Count 0 >>"})
                              << BrandReadError::Kind::damaged;
}

void BrandPdfTest::unusableFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(BrandReadError::Kind, kind);
    BrandDesign start = BrandDesign::forUpload();
    start.company = u"Eerder getypt"_s;
    const InvoiceBrandReading reading = InvoiceBrandReader::read(bytes, start, {});
    QVERIFY(reading.problem);
    QCOMPARE(reading.problem->kind(), kind);
    QVERIFY(!reading.problem->description().isEmpty());
    QVERIFY(!reading.document);
    QCOMPARE(reading.design, start);
}

void BrandPdfTest::pageWithoutText()
{
    BrandDesign start = BrandDesign::forUpload();
    const InvoiceBrandReading reading = InvoiceBrandReader::read(blankPagePDF(), start, {});
    // The page is shown and measured; the message says why no field was filled.
    QVERIFY(reading.document);
    QCOMPARE(reading.problem, BrandReadError(BrandReadError::Kind::noText));
    QVERIFY(reading.text.isEmpty());
    QCOMPARE(reading.design.company, QString());
    QCOMPARE(reading.design.accentHex, start.accentHex); // no coloured pixel
    QCOMPARE(reading.design.paperHex, u"#F8F8F8"_s);
    QCOMPARE(reading.design.inkHex, start.inkHex);
    QVERIFY(!reading.design.headerDark);
    QCOMPARE(reading.design.layout, InvoiceLayout::lightMinimalAccent);

    // A blank page drawn by the measurements themselves.
    const std::optional<PageBuffer> buffer = PageColours::rasterisePage(*reading.document, 300);
    QVERIFY(buffer);
    QCOMPARE(buffer->h, 300);
    QCOMPARE(buffer->w, 212); // 595 × 300 / 842
    QCOMPARE(buffer->px.size(), qsizetype(4) * 212 * 300);
}

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    BrandPdfTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_brandpdf.moc"
