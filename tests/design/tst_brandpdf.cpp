// Reading a brand from old invoices that the invoice renderer itself made,
// and from files that are no usable invoice: in this process, and through
// the vornelo program's reading process with its limits.
#include "HandMadePdf.h"
#include "design/InvoiceBrandReader.h"
#include "design/PageColours.h"
#include "design/PdfReader.h"
#include "design/pdf/PdfFileReading.h"
#include "design/pdf/ReadPdfMode.h"
#include "invoices/print/InvoiceHTMLRenderer.h"
#include "invoices/print/InvoiceWebView.h"
#include "invoices/views/InvoiceRendering.h"
#include "records/UserDefaults.h"
#include "support/Await.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimeZone>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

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
    std::optional<QByteArray> pdf;
    {
        const InvoiceWebView view;
        pdf = awaitTask(InvoiceHTMLRenderer::loadAndPrint(InvoiceRendering::html(inputs), view.page()));
    }
    return pdf.value_or(QByteArray());
}

QByteArray blankPagePDF()
{
    return HandMadePdf::document({"<< /Type /Catalog /Pages 2 0 R >>",
                                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"});
}

// One page holding `lines` lines of text: cheap to write, slow to read.
QByteArray manyLinesPDF(int lines)
{
    QByteArray content = "BT /F1 2 Tf 10 830 Td\n";
    for (int line = 0; line < lines; ++line)
        content += "0 -2 Td (Regel tekst) Tj\n";
    content += "ET";
    return HandMadePdf::document(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
         "/Resources << /Font << /F1 5 0 R >> >> >>",
         "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

// One page whose content is the same stream `references` times over, each
// `megabytes` MB of blanks once inflated: small on disk, large in memory.
QByteArray inflatingPDF(int megabytes, int references)
{
    // qCompress puts the length in front of the zlib data.
    const QByteArray stream = qCompress(QByteArray(qsizetype(megabytes) * 1024 * 1024, ' '), 9).mid(4);
    QByteArray contents;
    for (int reference = 0; reference < references; ++reference)
        contents += " 4 0 R";
    return HandMadePdf::document(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents [" + contents + " ] >>",
         "<< /Filter /FlateDecode /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream +
             "\nendstream"});
}

// What the reading gives in this process, put into `start` as the pane does.
struct ReadHere
{
    std::optional<PdfReading> reading;
    std::optional<PdfProblem> problem;
    BrandDesign design;
};

ReadHere readHere(const QByteArray& bytes, const BrandDesign& start)
{
    const PdfFileReading::Result result = PdfFileReading::read(bytes);
    return {result.reading, result.problem,
            result.reading ? InvoiceBrandReader::apply(*result.reading, start) : start};
}

QCoro::Task<> readInto(PdfReader* reader, QByteArray bytes, std::optional<PdfReader::Outcome>* outcome)
{
    *outcome = co_await reader->read(std::move(bytes));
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

Q_DECLARE_METATYPE(PdfProblem)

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
    void picturesTheFirstPage();
    void readingProcessReadsAnInvoice();
    void textStopsAtItsBudget();
    void tooLargeIsNotRead();
    void slowPdfEndsTheReadingProcess();
    void memoryHungryPdfEndsTheReadingProcess();
    void readingIsStopped();

private:
    QByteArray m_lightInvoice;
    QByteArray m_slowPdf;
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
    m_slowPdf = manyLinesPDF(300000);
    PdfReader::setProgram(qEnvironmentVariable("VORNELO_APP"));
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
                                  << u"BakkerijdeKlant"_s << QString();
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
    QCOMPARE(InvoiceBrandReader::refusal(templates(4)), std::nullopt);
    const ReadHere read = readHere(pdf, start);
    QCOMPARE(read.problem, std::nullopt);
    QVERIFY(read.reading);
    QCOMPARE(read.reading->pageCount, 1);
    QVERIFY(read.reading->text.contains(u"Bakkerij de Klant"_s));
    QVERIFY(!read.reading->text.contains(u'\r'));
    const QImage page = QImage::fromData(read.reading->firstPagePng, "PNG");
    QCOMPARE(page.height(), PdfReading::pictureLongSide);

    const BrandDesign& design = read.design;
    // The first line of the text that is no heading or label of the invoice
    // itself; where the customer comes first that is the customer, which the
    // AI extraction puts right.
    QCOMPARE(QString(design.company).remove(u' '), firstLine);
    QCOMPARE(design.kvk, u"87654321"_s);
    QCOMPARE(design.btw, u"NL854321987B01"_s);
    QCOMPARE(design.iban, u"NL02RABO0123456789"_s);
    QCOMPARE(design.email, u"hallo@zonneveldontwerp.nl"_s);
    QCOMPARE(design.website, u"zonneveldontwerp.nl"_s);
    QCOMPARE(design.bankName, bank);
    QVERIFY(!design.footer.isEmpty());
    // On one line or two, as the layout prints it.
    QVERIFY2(design.address == u"Lindengracht 12\n1015 KK Amsterdam"_s ||
                 design.address == u"Lindengracht 12, 1015 KK Amsterdam"_s,
             qPrintable(design.address));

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
    const BrandDesign design = readHere(m_lightInvoice, start).design;
    QCOMPARE(design.company, start.company);
    QCOMPARE(design.iban, start.iban);
    QCOMPARE(design.kvk, u"87654321"_s);
    // Measured colours replace what the design held.
    QVERIFY(design.bannerHex != start.bannerHex);
    QCOMPARE(design.accentHex, u"#C04000"_s);
}

void BrandPdfTest::templateLimit()
{
    const std::optional<BrandReadError> refusal = InvoiceBrandReader::refusal(templates(5));
    QCOMPARE(refusal, BrandReadError(BrandReadError::Kind::templateLimit));
    QCOMPARE(
        refusal->description(),
        u"Je hebt het maximum van 5 templates bereikt. Verwijder er een via het overzicht voordat je een "
        u"nieuwe genereert."_s);
}

void BrandPdfTest::unusableFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PdfProblem>("problem");

    QTest::newRow("picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << PdfProblem::notPDF;
    QTest::newRow("empty file") << QByteArray() << PdfProblem::notPDF;
    QTest::newRow("PDF signature, then noise")
        << QByteArray("%PDF-1.7\nthis is no document\n%%EOF\n") << PdfProblem::damaged;
    QTest::newRow("password") << HandMadePdf::locked() << PdfProblem::locked;
    QTest::newRow("no pages") << HandMadePdf::document({"<< /Type /Catalog /Pages 2 0 R >>",
                                                        "<< /Type /Pages /Kids [] /Count 0 >>"})
                              << PdfProblem::damaged;
}

// In this process and through the reading process alike.
void BrandPdfTest::unusableFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(PdfProblem, problem);
    const PdfFileReading::Result here = PdfFileReading::read(bytes);
    QVERIFY(!here.reading);
    QCOMPARE(here.problem, problem);

    PdfReader reader;
    const PdfReader::Outcome outcome = awaitTask(reader.read(bytes));
    QVERIFY(!outcome.reading);
    QCOMPARE(outcome.problem, problem);
    QVERIFY(!BrandReadError::of(problem)->description().isEmpty());
}

void BrandPdfTest::pageWithoutText()
{
    BrandDesign start = BrandDesign::forUpload();
    const ReadHere read = readHere(blankPagePDF(), start);
    // The page is pictured and measured, though no field was filled.
    QVERIFY(read.reading);
    QVERIFY(read.reading->text.isEmpty());
    QVERIFY(!read.reading->firstPagePng.isEmpty());
    QCOMPARE(read.design.company, QString());
    QCOMPARE(read.design.accentHex, start.accentHex); // no coloured pixel
    QCOMPARE(read.design.paperHex, u"#F8F8F8"_s);
    QCOMPARE(read.design.inkHex, start.inkHex);
    QVERIFY(!read.design.headerDark);
    QCOMPARE(read.design.layout, InvoiceLayout::lightMinimalAccent);

    // A blank page as the measurements get it.
    QPdfDocument document;
    QBuffer bytes;
    bytes.setData(blankPagePDF());
    bytes.open(QIODevice::ReadOnly);
    document.load(&bytes);
    const PageBuffer buffer =
        PageColours::bufferOf(PdfFileReading::firstPage(document, PageColours::largeSide));
    QCOMPARE(buffer.h, 300);
    QCOMPARE(buffer.w, 212); // 595 × 300 / 842
    QCOMPARE(buffer.px.size(), qsizetype(4) * 212 * 300);
}

// Page 1 for the AI designer: on white, 1500 pixels on its longer side.
void BrandPdfTest::picturesTheFirstPage()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.fillRect(QRect(100, 100, 200, 200), Qt::red);
    painter.end();

    const PdfFileReading::Result result = PdfFileReading::read(bytes);
    QVERIFY(result.reading);
    const QImage image = QImage::fromData(result.reading->firstPagePng, "PNG");
    QCOMPARE(image.height(), 1500); // A4 stands upright
    QCOMPARE(image.width(), qRound(1500 * 595.0 / 842.0));
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));
    const double scale = 1500 / 842.0;
    QCOMPARE(image.pixelColor(int(200 * scale), int(200 * scale)), QColor(Qt::red));
}

// The reading process answers what this process reads.
void BrandPdfTest::readingProcessReadsAnInvoice()
{
    PdfReader reader;
    const PdfReader::Outcome outcome = awaitTask(reader.read(m_lightInvoice));
    QVERIFY(outcome.reading);
    const PdfReading here = *PdfFileReading::read(m_lightInvoice).reading;
    QCOMPARE(outcome.reading->text, here.text);
    QCOMPARE(outcome.reading->pageCount, here.pageCount);
    QCOMPARE(outcome.reading->accentHex, here.accentHex);
    QCOMPARE(outcome.reading->paperHex, here.paperHex);
    QCOMPARE(outcome.reading->bannerHex, here.bannerHex);
    QCOMPARE(outcome.reading->inkHex, here.inkHex);
    QCOMPARE(outcome.reading->headerDark, here.headerDark);
    QCOMPARE(QImage::fromData(outcome.reading->firstPagePng, "PNG").size(),
             QImage::fromData(here.firstPagePng, "PNG").size());
}

// Only as much text as the AI extraction reads.
void BrandPdfTest::textStopsAtItsBudget()
{
    const PdfFileReading::Result result = PdfFileReading::read(manyLinesPDF(2000));
    QVERIFY(result.reading);
    // Its line ends come as CR LF and are kept as LF: a little short of the budget.
    QVERIFY2(result.reading->text.size() > PdfReading::textBudget * 9 / 10 &&
                 result.reading->text.size() <= PdfReading::textBudget,
             qPrintable(QString::number(result.reading->text.size())));
    QVERIFY(result.reading->text.startsWith(u"Regel tekst"_s));
}

void BrandPdfTest::tooLargeIsNotRead()
{
    PdfReader::Limits limits;
    limits.maxFileBytes = 4096;
    PdfReader reader(limits, nullptr);
    QByteArray large = blankPagePDF();
    large += QByteArray(5000, ' ');
    QCOMPARE(awaitTask(reader.read(large)).problem, PdfProblem::tooLarge);
    QCOMPARE(BrandReadError::of(PdfProblem::tooLarge)->description(),
             u"Deze PDF is groter dan 50 MB. Kies een kleinere PDF."_s);
    QCOMPARE(PdfReader::Limits{}.maxFileBytes, 50 * 1024 * 1024);

    // A file is judged by its size and first bytes before the reading process opens it.
    QTemporaryDir folder;
    const auto file = [&folder](const QString& name, const QByteArray& bytes) {
        QFile out(folder.filePath(name));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
        return out.fileName();
    };
    QCOMPARE(awaitTask(reader.readFile(file(u"large.pdf"_s, large))).problem, PdfProblem::tooLarge);
    QCOMPARE(awaitTask(reader.readFile(file(u"text.pdf"_s, "plain text"))).problem, PdfProblem::notPDF);
    QCOMPARE(awaitTask(reader.readFile(folder.filePath(u"missing.pdf"_s))).problem, PdfProblem::damaged);
    const PdfReader::Outcome read = awaitTask(PdfReader().readFile(file(u"invoice.pdf"_s, m_lightInvoice)));
    QVERIFY(read.reading);
    QCOMPARE(read.reading->text, PdfFileReading::read(m_lightInvoice).reading->text);
}

// A page that takes the reader minutes ends the reading process at its
// processor-time cap (lowered here), not the application.
void BrandPdfTest::slowPdfEndsTheReadingProcess()
{
    qputenv("VORNELO_READ_PDF_SECONDS", "1");
    PdfReader reader;
    const PdfReader::Outcome outcome = awaitTask(reader.read(m_slowPdf));
    qunsetenv("VORNELO_READ_PDF_SECONDS");
    QVERIFY(!outcome.reading);
    QCOMPARE(outcome.problem, PdfProblem::unreadable);
}

// A page that needs a gigabyte ends the reading process at its memory cap
// (lowered here), long before its processor-time cap, and the pane hears
// that the PDF could not be read.
void BrandPdfTest::memoryHungryPdfEndsTheReadingProcess()
{
    if (!ReadPdfMode::capsAddressSpace)
        QSKIP("This build leaves the reading process's address space uncapped");
    const QByteArray hungry = inflatingPDF(64, 16);
    QTemporaryFile file;
    QVERIFY(file.open());
    QCOMPARE(file.write(hungry), hungry.size());
    file.close();
    qputenv("VORNELO_READ_PDF_MEGABYTES", "768");
    PdfReader reader;
    const PdfReader::Outcome outcome = awaitTask(reader.read(hungry));
    QProcess process;
    process.start(PdfReader::program(), {PdfReader::modeSwitch(), file.fileName()});
    const bool ended = process.waitForFinished(60000);
    const PdfReader::Outcome blank = awaitTask(reader.read(blankPagePDF()));
    qunsetenv("VORNELO_READ_PDF_MEGABYTES");

    QVERIFY(!outcome.reading);
    QCOMPARE(outcome.problem, PdfProblem::unreadable);
    QVERIFY(ended);
    // Stopped by a failed allocation, not at the processor-time cap.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QVERIFY2(process.exitCode() != SIGXCPU && process.exitCode() != SIGKILL,
             qPrintable(QString::number(process.exitCode())));
    QVERIFY(process.readAllStandardOutput().isEmpty());
    // The lowered cap still leaves room for an ordinary PDF.
    QVERIFY(blank.reading);
}

// The wall-clock limit and cancelling stop the reading process too.
void BrandPdfTest::readingIsStopped()
{
    PdfReader::Limits limits;
    limits.timeout = 500ms;
    PdfReader timed(limits, nullptr);
    QCOMPARE(awaitTask(timed.read(m_slowPdf)).problem, PdfProblem::unreadable);

    PdfReader reader;
    std::optional<PdfReader::Outcome> outcome;
    readInto(&reader, m_slowPdf, &outcome);
    reader.cancel();
    QTRY_VERIFY(outcome);
    QCOMPARE(outcome->problem, PdfProblem::cancelled);

    // A new reading cancels the one before.
    std::optional<PdfReader::Outcome> first;
    readInto(&reader, m_slowPdf, &first);
    const PdfReader::Outcome second = awaitTask(reader.read(blankPagePDF()));
    QVERIFY(second.reading);
    QTRY_VERIFY(first);
    QCOMPARE(first->problem, PdfProblem::cancelled);
}

namespace {

int brandPdfTestMain(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    BrandPdfTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(BrandPdfTest, brandPdfTestMain)

#include "tst_brandpdf.moc"
