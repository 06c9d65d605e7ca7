// Every layout printed to PDF through the web engine from one invoice of
// three pages: the text read back holds every line, the totals and the VAT
// rows. The web-font host is an unreachable loopback port, so the fonts fall
// back to installed ones and the PDF is written all the same. A hostile
// AI-made template runs none of its scripts and fetches nothing. The first
// page of each layout is kept as a picture.
#include "InvoiceFixture.h"
#include "invoices/print/InvoiceHTMLRenderer.h"
#include "invoices/print/InvoiceWebView.h"
#include "records/UserDefaults.h"
#include "support/Await.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QBuffer>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// An AI-made template that uses the usual placeholders.
QString customTemplate()
{
    return uR"html(<!doctype html><html><head><style>
body { font-family: '{{body_font}}', sans-serif; color: {{ink}}; margin: 0; padding: 40px; }
table { width: 100%; border-collapse: collapse; } td { padding: 8px 0; border-bottom: 1px solid {{border}}; }
.amt, .qty { text-align: right; }
</style></head><body>
<h1 style="color: {{accent}}">{{company}} · Factuur {{number}}</h1>
<p>{{bill_to_name}}<br>{{bill_to_address_html}}</p>
<table><tbody>{{line_rows_html}}</tbody></table>
<p>Subtotaal {{subtotal}}</p><p>BTW {{vat_rate}}%: {{vat_amount}}</p><p>Totaal {{grand}}</p>
<footer>{{footer_text}}</footer>
</body></html>)html"_s;
}

// A loopback server that records every connection made to it.
class RecordingServer : public QTcpServer
{
public:
    RecordingServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, socket,
                        [this, socket] { requests += socket->readAll(); });
            }
        });
    }

    int connections = 0;
    QByteArray requests;
};

} // namespace

class LayoutsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // A port that was just free and is closed again: the font host cannot be reached.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        UserDefaults::open().setValue(u"invoices/fontHost"_s, u"127.0.0.1:%1"_s.arg(closedPort));
        UserDefaults::open().setValue(u"invoices/fontFileHost"_s, u"127.0.0.1:%1"_s.arg(closedPort));
    }

    void printsEveryLayout_data()
    {
        QTest::addColumn<InvoiceLayout>("layout");
        for (const InvoiceLayout layout : InvoiceLayouts::all())
            QTest::newRow(qPrintable(InvoiceLayouts::rawName(layout))) << layout;
    }

    void printsEveryLayout()
    {
        QFETCH(InvoiceLayout, layout);
        InvoiceRenderInputs inputs = InvoiceFixture::invoice();
        inputs.layout = layout;
        if (layout == InvoiceLayout::aiCustom)
            inputs.customHTML = customTemplate();

        InvoiceHTMLRenderer::Result printed;
        {
            const InvoiceWebView view;
            printed = awaitTask(InvoiceHTMLRenderer::print(InvoiceRendering::html(inputs), view.page()));
        }
        QVERIFY2(printed.pdf, qPrintable(printed.failure));
        const std::optional<QByteArray> pdf = printed.pdf;
        QVERIFY(InvoiceRendering::isValidPDF(*pdf));
        const QString name = InvoiceLayouts::rawName(layout);
        const QString path = m_folder.filePath(name + u".pdf"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(*pdf);
        file.close();

        QPdfDocument document;
        QCOMPARE(document.load(path), QPdfDocument::Error::None);
        QVERIFY2(document.pageCount() >= 3, qPrintable(QString::number(document.pageCount())));
        // The text in the order it was printed: a reader's order of the lines
        // of a wrapped label beside its amount depends on where the page puts them.
        QString text;
        for (int page = 0; page < document.pageCount(); ++page)
            text += InvoiceFixture::flattened(document.getAllText(page).text());
        QVERIFY(!text.isEmpty());
        QStringList expected = InvoiceFixture::expectedTexts(inputs);
        if (layout == InvoiceLayout::aiCustom) {
            // The template, made before templates placed the VAT per rate, keeps its own VAT
            // line and gets the rows per rate beside it.
            expected.append(u"BTW 21% / 9%: "_s +
                            InvoiceText::money(inputs.metadata.vatAmount, inputs.currency));
        }
        if (layout == InvoiceLayout::lightMinimalAccent)
            expected.append(u"Totaalprijs (excl.)"_s);
        QStringList missing;
        for (const QString& wanted : expected) {
            if (!text.contains(InvoiceFixture::flattened(wanted), Qt::CaseInsensitive))
                missing.append(wanted);
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable(name + u" lacks "_s + missing.join(u" | "_s) + u" in "_s + text));
        QVERIFY2(text.contains(InvoiceFixture::flattened(InvoiceFixture::clientName()), Qt::CaseInsensitive),
                 qPrintable(name));
        QVERIFY(!text.contains(u"Leftoffthisinvoice"_s));
        if (layout == InvoiceLayout::signatureEditorial) {
            // Each page carries its own number out of the count.
            const auto two = [](int n) { return u"%1"_s.arg(n, 2, 10, QChar(u'0')); };
            for (int page = 0; page < document.pageCount(); ++page) {
                const QString number = u"PAGINA"_s + two(page + 1) + u"/"_s + two(document.pageCount());
                const QString onPage = InvoiceFixture::flattened(document.getAllText(page).text());
                QVERIFY2(onPage.contains(number), qPrintable(number + u" not in "_s + onPage.left(200)));
            }
        }

        // The first page as a picture.
        const QString folder = Screenshots::folder();
        QVERIFY(QDir().mkpath(folder));
        QProcess pdftoppm;
        pdftoppm.start(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"72"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s,
                                       u"-singlefile"_s, path, folder + u"/invoice-layout-"_s + name});
        QVERIFY(pdftoppm.waitForFinished(60000));
        QCOMPARE(pdftoppm.exitCode(), 0);
        QVERIFY(!QImage(folder + u"/invoice-layout-"_s + name + u".png"_s).isNull());
    }

    // Rows of two lines, at a length of several pages: titles long enough to
    // wrap, and in an AI-made template the line under each title with its
    // note and rate. Read page by page, every row is whole on one page, also
    // when the pages are printed in parts (as a long invoice is) and joined,
    // and each page of the numbered layout carries its own number.
    void keepsRowsWhole_data()
    {
        QTest::addColumn<InvoiceLayout>("layout");
        QTest::addColumn<int>("pagesPerSlice");
        for (const InvoiceLayout layout : InvoiceLayouts::all()) {
            const QByteArray name = InvoiceLayouts::rawName(layout).toUtf8();
            QTest::newRow(name.constData()) << layout << InvoiceHTMLRenderer::slicePages;
            QTest::newRow((name + " in parts of two pages").constData()) << layout << 2;
        }
    }

    void keepsRowsWhole()
    {
        QFETCH(InvoiceLayout, layout);
        QFETCH(int, pagesPerSlice);
        InvoiceRenderInputs inputs = InvoiceFixture::invoice(60);
        inputs.layout = layout;
        if (layout == InvoiceLayout::aiCustom)
            inputs.customHTML = customTemplate();
        QList<QStringList> rowMarks;
        for (DraftLine& line : inputs.draft.lines) {
            if (!line.included)
                continue;
            const QString number = u"%1"_s.arg(rowMarks.size() + 1, 3, 10, QChar(u'0'));
            line.title = u"Row%1 design and review of the harbour pages with the client and their team in "
                         "Amsterdam End%1"_s.arg(number);
            line.description = u"Note%1"_s.arg(number);
            QStringList marks{u"Row"_s + number, u"End"_s + number};
            if (layout == InvoiceLayout::aiCustom)
                marks.append(u"Note"_s + number);
            rowMarks.append(marks);
        }

        InvoiceHTMLRenderer::Result printed;
        {
            const InvoiceWebView view;
            printed = awaitTask(
                InvoiceHTMLRenderer::print(InvoiceRendering::html(inputs), view.page(), pagesPerSlice));
        }
        QVERIFY2(printed.pdf, qPrintable(printed.failure));
        QByteArray bytes = *printed.pdf;
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QPdfDocument document;
        document.load(&buffer);
        QVERIFY2(document.pageCount() >= 3, qPrintable(QString::number(document.pageCount())));
        QStringList pages;
        for (int page = 0; page < document.pageCount(); ++page)
            pages.append(InvoiceFixture::flattened(document.getAllText(page).text()));
        for (const QStringList& marks : rowMarks) {
            QList<int> foundOn;
            for (int page = 0; page < pages.size(); ++page) {
                for (const QString& mark : marks) {
                    if (pages.at(page).contains(mark) && !foundOn.contains(page))
                        foundOn.append(page);
                }
            }
            const bool whole =
                foundOn.size() == 1 && std::all_of(marks.cbegin(), marks.cend(), [&](const QString& mark) {
                    return pages.at(foundOn.first()).contains(mark);
                });
            QVERIFY2(whole, qPrintable(marks.join(u' ') + u" on pages "_s +
                                       QString::number(foundOn.value(0, -1) + 1) + u" and "_s +
                                       QString::number(foundOn.value(1, -1) + 1)));
        }
        if (layout == InvoiceLayout::signatureEditorial) {
            const auto two = [](int n) { return u"%1"_s.arg(n, 2, 10, QChar(u'0')); };
            for (int page = 0; page < pages.size(); ++page) {
                const QString number = u"PAGINA"_s + two(page + 1) + u"/"_s + two(int(pages.size()));
                QVERIFY2(pages.at(page).contains(number), qPrintable(number + u" not on its page"_s));
            }
        }
    }

    // Task titles wholly in other scripts than the Latin one, and of emoji,
    // print in every layout: the check after printing finds each of them, on
    // one page and on several.
    void printsEveryScript_data()
    {
        QTest::addColumn<InvoiceLayout>("layout");
        QTest::addColumn<int>("rows");
        for (const InvoiceLayout layout : InvoiceLayouts::all()) {
            const QByteArray name = InvoiceLayouts::rawName(layout).toUtf8();
            QTest::newRow((name + ", one page").constData()) << layout << 6;
            QTest::newRow((name + ", several pages").constData()) << layout << 60;
        }
    }

    void printsEveryScript()
    {
        QFETCH(InvoiceLayout, layout);
        QFETCH(int, rows);
        // Letters the engine joins (lam and alef), marks over letters, Urdu's
        // letters, an ideograph the font draws with the picture of a radical
        // (见) and a keycap, whose digit is a picture.
        const QStringList titles{u"السلام عليكم: تصميم الموقع ولا سيما الشعار"_s,
                                 u"مُحَمَّد، خطة ٢٠٢٦"_s,
                                 u"ویب سائٹ کا ڈیزائن، ہفتہ وار جائزے"_s,
                                 u"שָׁלוֹם, עיצוב האתר ופיתוחו"_s,
                                 u"网站设计与开发，客户意见"_s,
                                 u"🎨🚀✨ 1️⃣ 👩‍💻 ❤️"_s,
                                 u"Ontwerp 🎨 تصميم 设计 עיצוב"_s,
                                 u"Harbour pages"_s};
        InvoiceRenderInputs inputs = InvoiceFixture::invoice(rows);
        inputs.layout = layout;
        if (layout == InvoiceLayout::aiCustom)
            inputs.customHTML = customTemplate();
        int row = 0;
        for (DraftLine& line : inputs.draft.lines) {
            if (line.included)
                line.title = titles.at(row++ % titles.size());
        }

        InvoiceHTMLRenderer::Result printed;
        {
            const InvoiceWebView view;
            printed = awaitTask(InvoiceHTMLRenderer::print(InvoiceRendering::html(inputs), view.page()));
        }
        QVERIFY2(printed.pdf, qPrintable(printed.failure));
        QByteArray bytes = *printed.pdf;
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QPdfDocument document;
        document.load(&buffer);
        QString text;
        for (int page = 0; page < document.pageCount(); ++page)
            text += document.getAllText(page).text();
        // Each script's letters were printed as text, not left out for want of a font.
        for (const QString& letters : {u"ت"_s, u"ے"_s, u"ע"_s, u"设"_s})
            QVERIFY2(text.contains(letters), qPrintable(letters));
    }

    // A template with a script, a remote picture, a frame, a style sheet and a
    // refresh to a loopback server: none of them runs or reaches the server,
    // and the template's own text is printed.
    void hostileTemplateRunsAndFetchesNothing()
    {
        RecordingServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString origin = u"http://127.0.0.1:%1"_s.arg(server.serverPort());
        // The document is a local file itself: other local files stay out of reach.
        const QString localPath = m_folder.filePath(u"local.html"_s);
        QFile local(localPath);
        QVERIFY(local.open(QIODevice::WriteOnly));
        local.write("<p>LOCAL FILE READ</p>");
        local.close();
        InvoiceRenderInputs inputs = InvoiceFixture::invoice(2);
        inputs.customHTML = uR"html(<!doctype html><html><head>
<meta http-equiv="refresh" content="0;url=%1/refresh">
<link rel="stylesheet" href="%1/style.css">
<script>document.title = 'ran'; fetch('%1/fetch'); document.write('<p>SCRIPT RAN</p>');</script>
</head><body onload="document.body.insertAdjacentHTML('beforeend', 'ONLOAD RAN')">
<p>Invoice {{number}} for {{bill_to_name}}</p>
<img src="%1/image.png"><iframe src="%1/frame"></iframe>
<iframe src="%2"></iframe><object data="%2"></object>
<a id="away" href="%1/link">away</a>
</body></html>)html"_s.arg(origin, QUrl::fromLocalFile(localPath).toString());

        const InvoiceWebView view;
        const std::optional<QByteArray> pdf =
            awaitTask(InvoiceHTMLRenderer::loadAndPrint(InvoiceRendering::html(inputs), view.page()));
        QVERIFY(pdf);
        const QString path = m_folder.filePath(u"hostile.pdf"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(*pdf);
        file.close();
        const QString text = InvoiceFixture::pdfText(path);
        QVERIFY2(text.contains(
                     InvoiceFixture::flattened(u"Invoice 2026-014 for "_s + InvoiceFixture::clientName())),
                 qPrintable(text));
        QVERIFY(!text.contains(u"SCRIPTRAN"_s));
        QVERIFY(!text.contains(u"ONLOADRAN"_s));
        QVERIFY(!text.contains(u"LOCALFILEREAD"_s));
        QVERIFY(view.page()->title() != u"ran"_s);
        QCOMPARE(server.connections, 0);
        QVERIFY(server.requests.isEmpty());
    }

private:
    QTemporaryDir m_folder;
};

namespace {

int layoutsTestMain(int argc, char** argv)
{
    // Settings of this run only: the font hosts set here must not reach tests running beside it.
    const QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    LayoutsTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(LayoutsTest, layoutsTestMain)

#include "tst_layouts.moc"
