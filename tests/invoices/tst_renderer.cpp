// The HTML-to-PDF export on real web pages, read back with QtPdf: where the
// document is cut or paginated, the page size, and where rows and blocks
// land after pagination.
#include "invoices/print/InvoiceHTMLRenderer.h"
#include "invoices/print/InvoiceWebView.h"
#include "invoices/print/PrintedDocument.h"
#include "invoices/views/InvoiceRendering.h"
#include "support/Await.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <csignal>
#include <functional>
#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace {

// A document of `height` pixels whose lines sit at the given tops.
QString documentOf(int height, const QList<std::pair<int, QString>>& lines)
{
    QString html = u"<html><head><style>body{margin:0;font:16px sans-serif}"
                   "p{position:absolute;left:20px;margin:0}</style></head><body>"
                   "<div style=\"height:%1px\"></div>"_s.arg(height);
    for (const auto& [top, text] : lines)
        html += u"<p style=\"top:%1px\">%2</p>"_s.arg(top).arg(text);
    return html + u"</body></html>"_s;
}

// Table rows of `rowHeight` after a gap, with their text at the top of the row.
QString rowsAfterGap(int gap, int rowHeight, const QStringList& texts)
{
    QString html = u"<html><head><style>body{margin:0;font:16px sans-serif}"
                   "table{border-collapse:collapse;border-spacing:0}"
                   "td{padding:0;vertical-align:top;height:%1px}</style></head><body>"
                   "<div style=\"height:%2px\"></div><table><tbody>"_s.arg(rowHeight)
                       .arg(gap);
    for (const QString& text : texts)
        html += u"<tr><td>%1</td></tr>"_s.arg(text);
    return html + u"</tbody></table></body></html>"_s;
}

// A block of a layout (class `totals`) at `top`, its text on its first line,
// followed by `after` pixels.
QString blockAt(int top, int after)
{
    return u"<html><head><style>body{margin:0;font:16px sans-serif}</style></head><body>"
           "<div style=\"height:%1px\"></div><div class=\"totals\" style=\"height:40px\">Total due</div>"
           "<div style=\"height:%2px\"></div></body></html>"_s.arg(top)
               .arg(after);
}

// Table rows of two lines each (a task and its rate, as the invoices write
// them) under a head row, laid out as plain blocks, so that the engine may
// print a row's first line at the foot of one page and its second at the
// head of the next; the rows begin `gap` pixels down a document of two pages.
QString twoLineRowsAfterGap(int gap)
{
    QString html =
        u"<html><head><style>body{margin:0;font:16px/20px sans-serif}"
        "table,thead,tbody,tr,td{display:block;padding:0;margin:0}.line-sub{color:#666}</style></head>"
        "<body><div style=\"height:%1px\"></div><table><thead><tr><td>Omschrijving</td></tr></thead>"
        "<tbody>"_s.arg(gap - 20);
    for (int row = 1; row <= 3; ++row)
        html += u"<tr><td>Task %1 review<div class=\"line-sub\">€ 70,00 / uur</div></td></tr>"_s.arg(row);
    return html + u"</tbody></table><div style=\"height:1200px\"></div></body></html>"_s;
}

// A layout that numbers its pages (its first page's number in a dark strip)
// and breaks a page of its own before its terms: the print has a page more
// than the screen shows.
QString rendererNumberedDocument()
{
    return u"<html><head><style>body{margin:0;font:16px/20px sans-serif}"
           ".top{height:40px;background:#222;color:rgba(255,255,255,0.55);font-size:8.5px;line-height:40px}"
           ".top "
           "span{float:right;margin-right:36px;letter-spacing:1.3px}.page-label{color:#777}</style></head>"
           "<body><div class=\"top\"><span data-page-label=\"PAGINA\">PAGINA 01 / 01</span></div>"
           "<p>Ontwerp van de website</p><div style=\"height:1500px\"></div><p>Laatste regel</p>"
           "<p style=\"break-before:page\">Betaalvoorwaarden na een eigen pagina-einde</p></body></html>"_s;
}

// What a stored design shows after a page break of its own: the subtotal on
// a page of its own, and the terms and the issuer's numbers after another.
QString rendererDesignBreaks(int rows)
{
    QString html = u"<html><head><style>body{margin:0;padding:40px;font:14px/1.4 sans-serif}"
                   "td{padding:6px 0}</style></head><body><h1>Factuur 2026-031</h1><table><tbody>"_s;
    for (int row = 1; row <= rows; ++row)
        html += u"<tr><td>Ontwerp %1</td><td>2 uur</td><td>€ 170,00</td></tr>"_s.arg(row);
    return html + u"</tbody></table><div style=\"break-before:page\">Subtotaal € 6.800,00</div>"
                  "<div style=\"break-after:page\">Totaal € 8.228,00</div>"
                  "<div class=\"terms\">Betaalvoorwaarden: binnen 14 dagen</div><div>KvK 12345678</div>"
                  "<div>IBAN NL91ABNA0417164300</div></body></html>"_s;
}

// Long tables of other shapes than the application's rows: one-line table
// rows, and rows laid out as divs of two lines.
QString rendererPlainRows(int rows, bool asDivs)
{
    QString html =
        u"<html><head><meta charset=\"utf-8\"><style>body{margin:0;padding:40px;font:13px/1.4 "
        "sans-serif}.row{padding:5px 0;border-bottom:1px solid #ddd}.sub{color:#888;font-size:11px}"
        "</style></head><body>"
        "<h1>Factuur</h1>"_s;
    html += asDivs ? u"<div class=\"rows\">"_s : u"<table>"_s;
    for (int row = 1; row <= rows; ++row) {
        const QString number = u"%1"_s.arg(row, 5, 10, QLatin1Char('0'));
        html +=
            asDivs
                ? u"<div class=\"row\"><div>Taak %1 review</div><div class=\"sub\">€ 70,00 / uur · 1.5 uur"
                  " · € 105,00</div></div>"_s.arg(number)
                : u"<tr><td>Werkzaamheden Rij %1</td><td>1.25 uur</td><td>€ 106,25</td></tr>"_s.arg(number);
    }
    html += asDivs ? u"</div>"_s : u"</table>"_s;
    return html + u"<p>Totaal € 21.000,00</p></body></html>"_s;
}

// An invoice of `rows` of the application's own rows (a task, and under it
// its rate) in an AI-made design whose table fills the page, or in a built-in
// layout; `title` gives the task of each row (from 1).
QString rendererApplicationRows(int rows, InvoiceLayout layout, const std::function<QString(int)>& title)
{
    InvoiceRenderInputs inputs;
    for (int row = 1; row <= rows; ++row) {
        DraftLine line;
        line.title = title(row);
        line.hours = 1.5;
        line.rate = 70;
        line.unit = u"uur"_s;
        line.amount = 105;
        inputs.draft.lines.append(line);
    }
    inputs.layout = layout;
    if (layout == InvoiceLayout::aiCustom) {
        inputs.customHTML =
            u"<!doctype html><html><head><style>body{margin:0;padding:40px;font:12px/1.4 sans-serif}"
            "table{width:100%;border-collapse:collapse}td{padding:10px 0;border-bottom:1px solid #ddd}"
            ".line-sub{font-size:10px;color:#888;margin-top:3px}.qty,.amt{text-align:right}</style></head>"
            "<body><h1>Factuur {{number}}</h1><table><tbody>{{line_rows_html}}</tbody></table>"
            "<p>Totaal {{grand}}</p></body></html>"_s;
    }
    return InvoiceRendering::html(inputs);
}

// The style of rendererHeadedRows' page and the quantity of its rows.
constexpr auto rendererHeadedStyle =
    "body{margin:0;padding:40px;font:12px/1.4 sans-serif}table{border-collapse:collapse}"
    "td{padding:10px 0;border-bottom:1px solid #ddd}.line-sub{font-size:10px;color:#888;margin-top:3px}"
    ".qty,.amt{text-align:right}";

// An invoice of `rows` of the application's own rows, every second of 3.75
// hours, in an AI-made design whose table is as wide as its contents, its
// quantities `quantityWidth` pixels wide, and opens its body with a heading
// row across its three columns, of a text too long for one line (which
// makes the table as wide as the page).
QString rendererHeadedRows(int rows, double quantityWidth)
{
    InvoiceRenderInputs inputs;
    for (int row = 1; row <= rows; ++row) {
        DraftLine line;
        line.title = u"Task %1 review"_s.arg(row);
        line.hours = row % 2 == 0 ? 3.75 : 1.5;
        line.rate = 70;
        line.unit = u"uur"_s;
        line.amount = line.hours * 70;
        inputs.draft.lines.append(line);
    }
    inputs.layout = InvoiceLayout::aiCustom;
    inputs.customHTML =
        u"<!doctype html><html><head><style>%1.qty{width:%2px}</style></head><body><h1>Factuur "
        u"{{number}}</h1>"
        "<table><tbody><tr><td colspan=\"3\">Werkzaamheden van maart: het ontwerp, de bouw en de oplevering "
        "van de nieuwe website met al haar pagina's, formulieren, koppelingen en vertalingen, zoals "
        "besproken in "
        "het overleg van februari</td></tr>{{line_rows_html}}</tbody></table><p>Totaal {{grand}}</p></body></html>"_s
            .arg(QLatin1StringView(rendererHeadedStyle))
            .arg(quantityWidth);
    return InvoiceRendering::html(inputs);
}

// A row's tag, "R" and its number in five digits.
QString rendererRowTag(int row)
{
    return u"R%1"_s.arg(row, 5, 10, QLatin1Char('0'));
}

// The text of the top 30 points (40 CSS pixels) of a page (from 1) of the PDF at `path`, as pdftotext reads
// it.
QString rendererPageTop(const QString& path, int page)
{
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s, {u"-r"_s, u"72"_s, u"-x"_s, u"0"_s, u"-y"_s, u"0"_s, u"-W"_s, u"600"_s,
                                     u"-H"_s, u"30"_s, u"-f"_s, QString::number(page), u"-l"_s,
                                     QString::number(page), u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return QString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}

QPdfDocument* rendererOpen(QPdfDocument& document, QBuffer& buffer, const QByteArray& pdf)
{
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    document.load(&buffer);
    return &document;
}

QVariant evaluate(QWebEnginePage* page, const QString& script)
{
    std::optional<QVariant> result;
    // The page's own scripts are off; ours run in an isolated world on the same document.
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                        [&result](const QVariant& value) { result = value; });
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 10000))
        return QVariant();
    return *result;
}

} // namespace

class RendererTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_folder.isValid()); }
    void printsPages_data();
    void printsPages();
    void paginationMovesOnlyWhatStraddles();
    void checkFindsCutRows_data();
    void checkFindsCutRows();
    void numbersThePrintedPages();
    void designBreaksKeepWhatFollows_data();
    void designBreaksKeepWhatFollows();
    void longTablesPrintWhole_data();
    void longTablesPrintWhole();
    void headingRowKeepsQuantitiesWhole_data();
    void headingRowKeepsQuantitiesWhole();
    void printsWhatCannotBeKeptWhole_data();
    void printsWhatCannotBeKeptWhole();
    void checksRowsOfEveryScript();
    void aStalledEngineIsWaitedFor();
    void layoutScriptsWaitLongerForLongerDocuments_data();
    void layoutScriptsWaitLongerForLongerDocuments();

private:
    QTemporaryDir m_folder;
};

void RendererTest::printsPages_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("pages");
    // Text that must be on the first page, on the last page, and on none of the pages before the last.
    QTest::addColumn<QString>("onFirstPage");
    QTest::addColumn<QString>("onLastPageOnly");
    QTest::addColumn<QString>("nowhere");

    QTest::newRow("short document") << documentOf(400, {{20, u"Invoice 2026-014"_s}}) << 1
                                    << u"Invoice 2026-014"_s << QString() << QString();
    QTest::newRow("empty document") << QString() << 1 << QString() << QString() << QString();
    QTest::newRow("within the tolerance: one page, the rest cut")
        << documentOf(1150, {{20, u"Invoice head"_s}, {1128, u"Below the page"_s}}) << 1 << u"Invoice head"_s
        << QString() << u"Below the page"_s;
    QTest::newRow("one pixel over the tolerance: two pages")
        << documentOf(1204, {{20, u"Invoice head"_s}, {1180, u"Second page"_s}}) << 2 << u"Invoice head"_s
        << u"Second page"_s << QString();
    QTest::newRow("long document") << documentOf(3000, {{2900, u"Last words"_s}}) << 3 << QString()
                                   << u"Last words"_s << QString();
    QTest::newRow("row across the boundary goes to the next page")
        << rowsAfterGap(1100, 40, {u"Boundary row"_s, u"Next row"_s, u"Final row"_s}) << 2 << QString()
        << u"Boundary row"_s << QString();
    QTest::newRow("block across the boundary goes to the next page")
        << blockAt(1100, 200) << 2 << QString() << u"Total due"_s << QString();
}

void RendererTest::printsPages()
{
    QFETCH(QString, html);
    QFETCH(int, pages);
    QFETCH(QString, onFirstPage);
    QFETCH(QString, onLastPageOnly);
    QFETCH(QString, nowhere);

    const InvoiceWebView view;
    const InvoiceHTMLRenderer::Result printed = awaitTask(InvoiceHTMLRenderer::print(html, view.page()));
    QVERIFY2(printed.pdf, qPrintable(printed.failure));
    const std::optional<QByteArray> pdf = printed.pdf;
    QVERIFY(pdf->startsWith("%PDF-"));

    const QString path = m_folder.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".pdf"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(*pdf);
    file.close();
    QPdfDocument document;
    QCOMPARE(document.load(path), QPdfDocument::Error::None);
    QCOMPARE(document.pageCount(), pages);
    for (int page = 0; page < pages; ++page) {
        // A4 as 794 x 1123 CSS pixels, in points.
        const QSizeF size = document.pagePointSize(page);
        QVERIFY2(qAbs(size.width() - 595.5) < 1.5 && qAbs(size.height() - 842.25) < 1.5,
                 qPrintable(u"page %1 is %2 x %3"_s.arg(page).arg(size.width()).arg(size.height())));
    }
    if (!onFirstPage.isEmpty())
        QVERIFY(document.getAllText(0).text().contains(onFirstPage));
    if (!onLastPageOnly.isEmpty()) {
        QVERIFY(document.getAllText(pages - 1).text().contains(onLastPageOnly));
        for (int page = 0; page < pages - 1; ++page)
            QVERIFY2(!document.getAllText(page).text().contains(onLastPageOnly), qPrintable(onLastPageOnly));
    }
    if (!nowhere.isEmpty()) {
        for (int page = 0; page < pages; ++page)
            QVERIFY(!document.getAllText(page).text().contains(nowhere));
    }
}

// Pages are laid out at the height the engine prints them (1122.56 CSS
// pixels). A row from 1100 to 1140 starts a table of its own after a page
// break, 6 pixels below the boundary; a block that starts exactly on a
// boundary and a block taller than a page stay where they are.
void RendererTest::paginationMovesOnlyWhatStraddles()
{
    const double page = InvoiceHTMLRenderer::printedPageHeight;
    const double rowTop = page + InvoiceHTMLRenderer::pushMargin;
    // Positions come in 64ths of a pixel: the block starts on the boundary's next 64th and a bit.
    const double boundaryBlockTop = 2 * page + 0.05;
    const QString html = u"<html><head><style>body{margin:0}table{border-collapse:collapse;border-spacing:0}"
                         "td{padding:0}</style></head><body>"
                         "<div style=\"height:1100px\"></div>"
                         "<table><tbody><tr id=\"row\" style=\"height:40px\"><td>Boundary row</td><td>2 "
                         "h</td></tr></tbody></table>"
                         "<div style=\"height:%1px\"></div>"
                         "<div class=\"terms\" id=\"aligned\" style=\"height:50px\">Terms</div>"
                         "<div class=\"hero\" id=\"tall\" style=\"height:1200px\">Tall</div>"
                         "</body></html>"_s.arg(boundaryBlockTop - (rowTop + 40));

    const InvoiceWebView view;
    const InvoiceHTMLRenderer::Result printed = awaitTask(InvoiceHTMLRenderer::print(html, view.page()));
    QVERIFY2(printed.pdf, qPrintable(printed.failure));
    const auto topOf = [&view](const QString& id) {
        return evaluate(view.page(), u"document.getElementById('%1').getBoundingClientRect().top"_s.arg(id))
            .toDouble();
    };
    const auto near = [](double actual, double expected) { return qAbs(actual - expected) < 0.05; };
    QVERIFY2(near(topOf(u"row"_s), rowTop), qPrintable(QString::number(topOf(u"row"_s))));
    QVERIFY(evaluate(view.page(), u"document.getElementById('row').closest('table')"
                                  ".previousElementSibling.hasAttribute('data-vornelo-break')"_s)
                .toBool());
    QVERIFY2(near(topOf(u"aligned"_s), boundaryBlockTop), qPrintable(QString::number(topOf(u"aligned"_s))));
    QVERIFY(near(topOf(u"tall"_s), boundaryBlockTop + 50));
    // The last page is filled: four pages.
    QCOMPARE(evaluate(view.page(), u"document.body.style.minHeight"_s).toString(), u"%1px"_s.arg(4 * page));
    QPdfDocument document;
    QByteArray bytes = *printed.pdf;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    document.load(&buffer);
    QCOMPARE(document.pageCount(), 4);
    QVERIFY(document.getAllText(1).text().contains(u"Boundary row"_s));
}

// The check after printing reads the PDF page by page: a row whose second
// line went to the next page is found, though every page holds a line alike.
void RendererTest::checkFindsCutRows_data()
{
    QTest::addColumn<int>("gap");
    QTest::addColumn<bool>("cut");
    QTest::newRow("rows whole on the first page") << 400 << false;
    QTest::newRow("second row's lines on two pages") << 1057 << true;
}

void RendererTest::checkFindsCutRows()
{
    QFETCH(int, gap);
    QFETCH(bool, cut);

    // The export's page takes local files only.
    const QString path = m_folder.filePath(u"rows-%1.html"_s.arg(gap));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(twoLineRowsAfterGap(gap).toUtf8());
    file.close();
    const InvoiceWebView view;
    QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
    view.page()->load(QUrl::fromLocalFile(path));
    QVERIFY(loaded.wait(30000));
    QVERIFY(loaded.first().first().toBool());
    const double page = InvoiceHTMLRenderer::printedPageHeight;
    const QVariant json = evaluate(view.page(), PrintedDocument::script(page, page, false));
    const std::optional<PrintedDocument> document = PrintedDocument::fromJson(json.toString());
    QVERIFY(document);
    QPageRanges pages;
    pages.addRange(1, 2);
    const std::optional<QByteArray> pdf = awaitTask(InvoiceHTMLRenderer::pdf(view.page(), pages));
    QVERIFY(pdf);

    // What was printed, as a reader sees it.
    QPdfDocument printed;
    QByteArray bytes = *pdf;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    printed.load(&buffer);
    QCOMPARE(printed.pageCount(), 2);
    const QString firstPage = printed.getAllText(0).text();
    QCOMPARE(firstPage.contains(u"Task 2 review"_s) && !printed.getAllText(1).text().contains(u"Task 2"_s),
             true);
    QCOMPARE(firstPage.count(u"70,00"_s), cut ? 1 : 3);

    const QString problem = document->check(*pdf);
    QVERIFY2(problem.isEmpty() != cut, qPrintable(problem));
    // Named by its place among the rows of the table's body, the head row left out.
    if (cut)
        QVERIFY2(problem.contains(u"row 2 (\"Task 2 review"_s), qPrintable(problem));
}

// The pages are numbered on the printed PDF, from its own page count: each
// page's number at its top, the first page's in the box the layout gave it.
void RendererTest::numbersThePrintedPages()
{
    const InvoiceWebView view;
    const InvoiceHTMLRenderer::Result printed =
        awaitTask(InvoiceHTMLRenderer::print(rendererNumberedDocument(), view.page()));
    QVERIFY2(printed.pdf, qPrintable(printed.failure));
    QPdfDocument document;
    QBuffer buffer;
    rendererOpen(document, buffer, *printed.pdf);
    const QString path = m_folder.filePath(u"numbered.pdf"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(*printed.pdf);
    file.close();
    const int pages = document.pageCount();
    QCOMPARE(pages, 3);
    QVERIFY(document.getAllText(2).text().contains(u"Betaalvoorwaarden"_s));
    for (int page = 0; page < pages; ++page) {
        const QString label =
            u"PAGINA %1 / %2"_s.arg(page + 1, 2, 10, QLatin1Char('0')).arg(pages, 2, 10, QLatin1Char('0'));
        const QString all = document.getAllText(page).text();
        QVERIFY2(all.count(u"PAGINA"_s) == 1, qPrintable(all));
        const QString top = rendererPageTop(path, page + 1);
        QVERIFY2(top.contains(label), qPrintable(u"page %1: %2"_s.arg(page + 1).arg(top)));
    }
}

// A design's own page breaks: what follows them reaches the PDF, on a page
// the break starts.
void RendererTest::designBreaksKeepWhatFollows_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("texts"); // each on a later page than the one before
    QTest::newRow("long design") << rendererDesignBreaks(40)
                                 << QStringList{u"Ontwerp 40"_s, u"Subtotaal"_s, u"Betaalvoorwaarden"_s};
    QTest::newRow("short design")
        << u"<html><body><h1>Factuur 2026-032</h1><p style=\"page-break-before:always\">KvK 12345678</p>"
           "</body></html>"_s
        << QStringList{u"Factuur 2026-032"_s, u"KvK 12345678"_s};
}

void RendererTest::designBreaksKeepWhatFollows()
{
    QFETCH(QString, html);
    QFETCH(QStringList, texts);
    const InvoiceWebView view;
    const InvoiceHTMLRenderer::Result printed = awaitTask(InvoiceHTMLRenderer::print(html, view.page()));
    QVERIFY2(printed.pdf, qPrintable(printed.failure));
    QPdfDocument document;
    QBuffer buffer;
    rendererOpen(document, buffer, *printed.pdf);
    int previous = -1;
    for (const QString& text : texts) {
        int page = 0;
        while (page < document.pageCount() && !document.getAllText(page).text().contains(text))
            ++page;
        QVERIFY2(page < document.pageCount(), qPrintable(text + u" is not printed"_s));
        QVERIFY2(page > previous, qPrintable(text));
        previous = page;
    }
    QVERIFY(document.getAllText(previous).text().contains(u"IBAN NL91ABNA0417164300"_s) ||
            !html.contains(u"IBAN"_s));
}

// Every row printed once, in order, its lines on one page; a row that
// stands on one line on screen prints on one line.
void RendererTest::longTablesPrintWhole_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("rows");
    // A row's first printed line, its number captured.
    QTest::addColumn<QString>("rowLine");
    // A text that every row prints once, on its row's page.
    QTest::addColumn<QString>("second");
    QTest::newRow("200 one-line rows of a table as wide as its contents")
        << rendererPlainRows(200, false) << 200 << u"Rij (\\d{5}) 1.25 uur € 106,25"_s << u"106,25"_s;
    QTest::newRow("200 rows laid out as divs")
        << rendererPlainRows(200, true) << 200 << u"Taak (\\d{5}) review"_s << u"70,00"_s;
    // The PDF gives right-to-left words back in pieces, in the order they are drawn.
    QTest::newRow("120 application rows of a Latin tag and Arabic")
        << rendererApplicationRows(120, InvoiceLayout::aiCustom,
                                   [](int row) { return rendererRowTag(row) + u" تصميم الموقع وتطويره"_s; })
        << 120 << u"R(\\d{5})"_s << u"1.5"_s;
}

void RendererTest::longTablesPrintWhole()
{
    QFETCH(QString, html);
    QFETCH(int, rows);
    QFETCH(QString, rowLine);
    QFETCH(QString, second);
    const InvoiceWebView view;
    const InvoiceHTMLRenderer::Result printed = awaitTask(InvoiceHTMLRenderer::print(html, view.page()));
    QVERIFY2(printed.pdf, qPrintable(printed.failure));
    QPdfDocument document;
    QBuffer buffer;
    rendererOpen(document, buffer, *printed.pdf);
    QVERIFY(document.pageCount() >= 3);
    const QRegularExpression row(rowLine);
    int last = 0;
    for (int page = 0; page < document.pageCount(); ++page) {
        const QString text = document.getAllText(page).text();
        int onPage = 0;
        for (const QString& line : text.split(QRegularExpression(u"[\\r\\n]+"_s))) {
            const QRegularExpressionMatch found = row.match(line);
            if (!found.hasMatch())
                continue;
            QCOMPARE(found.captured(1).toInt(), last + 1);
            last = found.captured(1).toInt();
            ++onPage;
        }
        QVERIFY2(text.count(second) == onPage,
                 qPrintable(u"page %1: %2 rows, %3 second lines"_s.arg(page + 1).arg(onPage).arg(
                     text.count(second))));
    }
    QCOMPARE(last, rows);
}

// A heading row across a table as wide as its contents leaves its rows'
// quantities on one line, also in a column a pixel narrower than the
// longest of them.
void RendererTest::headingRowKeepsQuantitiesWhole_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("60 rows") << 60;
    QTest::newRow("600 rows") << 600;
}

void RendererTest::headingRowKeepsQuantitiesWhole()
{
    QFETCH(int, rows);
    const QString probe = m_folder.filePath(u"quantity.html"_s);
    QFile file(probe);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(u"<!doctype html><html><head><style>%1</style></head><body><table><tr><td class=\"qty\"><span "
               "id=\"q\">3.75 uur"
               "</span></td></tr></table></body></html>"_s.arg(QLatin1StringView(rendererHeadedStyle))
                   .toUtf8());
    file.close();
    double quantityWidth = 0;
    {
        const InvoiceWebView view;
        QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
        view.page()->load(QUrl::fromLocalFile(probe));
        QVERIFY(loaded.wait(30000));
        quantityWidth =
            evaluate(view.page(), u"document.getElementById('q').getBoundingClientRect().width"_s).toDouble();
    }
    QVERIFY(quantityWidth > 1);
    quantityWidth -= 1;

    const InvoiceWebView view;
    const InvoiceHTMLRenderer::Result printed =
        awaitTask(InvoiceHTMLRenderer::print(rendererHeadedRows(rows, quantityWidth), view.page()));
    QVERIFY2(printed.pdf, qPrintable(printed.failure));
    QPdfDocument document;
    QBuffer buffer;
    rendererOpen(document, buffer, *printed.pdf);
    const QRegularExpression quantity(u"(3\\.75|1\\.5)[ \\x{00A0}]uur"_s);
    int whole = 0;
    for (int page = 0; page < document.pageCount(); ++page)
        whole += int(document.getAllText(page).text().count(quantity));
    QCOMPARE(whole, rows);
}

// A word too long for its line, and a row taller than a page: printed,
// broken, rather than refused.
void RendererTest::printsWhatCannotBeKeptWhole_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("texts");
    const QString word = u"Ontwerp"_s + QString(130, u'x') + u"Einde"_s;
    QString longWord = u"<html><body><table style=\"width:100%\"><tbody>"_s;
    for (int row = 1; row <= 60; ++row)
        longWord += u"<tr><td>Taak %1 %2</td><td>2 uur</td><td>€ 170,00</td></tr>"_s.arg(row).arg(
            row == 30 ? word : u"review"_s);
    longWord += u"</tbody></table></body></html>"_s;
    QTest::newRow("a word of 142 letters") << longWord << QStringList{word, u"Taak 60"_s};
    QTest::newRow("a row taller than a page")
        << u"<html><body><table><tbody><tr><td>Taak 1</td><td>€ 170,00</td></tr><tr><td>Begin van de rij"
           "<div style=\"height:1400px\"></div>Einde van de rij</td><td>€ 90,00</td></tr><tr><td>Taak 3</td>"
           "<td>€ 10,00</td></tr></tbody></table></body></html>"_s
        << QStringList{u"Begin van de rij"_s, u"Einde van de rij"_s, u"Taak 3"_s};
    // Its quantity and amount print on its first page, beside its first lines.
    const auto tallRow = [](int row) {
        if (row != 50)
            return rendererRowTag(row) + u" review"_s;
        QString words;
        while (words.size() < 9000)
            words += u" review of the harbour pages, second round of edits"_s;
        return rendererRowTag(row) + words.left(9000) + u" Einde"_s;
    };
    QTest::newRow("an application row of 9,000 characters")
        << rendererApplicationRows(100, InvoiceLayout::editorialMono, tallRow)
        << QStringList{u"R00050 review"_s, u"Einde"_s, u"R00051 review"_s, u"R00100 review"_s};
    QTest::newRow("an application row of one word of 9,000 letters")
        << rendererApplicationRows(60, InvoiceLayout::aiCustom,
                                   [](int row) {
                                       return rendererRowTag(row) +
                                              (row == 30 ? u" "_s + QString(9000, u'x') : u""_s);
                                   })
        << QStringList{u"R00030"_s, u"R00060"_s};
}

void RendererTest::printsWhatCannotBeKeptWhole()
{
    QFETCH(QString, html);
    QFETCH(QStringList, texts);
    const InvoiceWebView view;
    const InvoiceHTMLRenderer::Result printed = awaitTask(InvoiceHTMLRenderer::print(html, view.page()));
    QVERIFY2(printed.pdf, qPrintable(printed.failure));
    QPdfDocument document;
    QBuffer buffer;
    rendererOpen(document, buffer, *printed.pdf);
    QString all;
    for (int page = 0; page < document.pageCount(); ++page)
        all += document.getAllText(page).text();
    all.remove(u'\r').remove(u'\n');
    for (const QString& text : texts)
        QVERIFY2(all.contains(text), qPrintable(text));
}

// Rows written wholly in other scripts than the Latin one are read back
// too: printed, each is found; one that was not printed is missed.
void RendererTest::checksRowsOfEveryScript()
{
    const QStringList rows{u"网站设计与开发"_s, u"تصميم الموقع"_s, u"עיצוב האתר"_s,
                           u"Σχεδιασμός ιστοσελίδας"_s, u"Дизайн сайта"_s};
    QString html = u"<html><head><meta charset=\"utf-8\"></head><body><table><tbody>"_s;
    for (const QString& row : rows)
        html += u"<tr><td>%1</td><td>٣</td><td>€ 70,00</td></tr>"_s.arg(row);
    html += u"</tbody></table></body></html>"_s;
    const QString path = m_folder.filePath(u"scripts.html"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(html.toUtf8());
    file.close();
    const InvoiceWebView view;
    QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
    view.page()->load(QUrl::fromLocalFile(path));
    QVERIFY(loaded.wait(30000));
    const double page = InvoiceHTMLRenderer::printedPageHeight;
    const std::optional<PrintedDocument> document = PrintedDocument::fromJson(
        evaluate(view.page(), PrintedDocument::script(page, page, true)).toString());
    QVERIFY(document);
    QCOMPARE(document->blocks.size(), rows.size());
    QPageRanges first;
    first.addPage(1);
    const std::optional<QByteArray> pdf = awaitTask(InvoiceHTMLRenderer::pdf(view.page(), first));
    QVERIFY(pdf);
    QCOMPARE(document->check(*pdf), QString());
    for (const QString& missing : {u"未打印的行"_s, u"صف مفقود"_s, u"שורה חסרה"_s}) {
        PrintedDocument more = *document;
        PrintedDocument::Block block;
        block.row = true;
        block.parts.append(QStringList{PrintedDocument::comparable(missing)});
        block.shown = missing;
        more.blocks.append(block);
        QVERIFY2(!more.check(*pdf).isEmpty(), qPrintable(missing));
    }
}

// A machine too busy to give the engine time: a wait counts the engine's
// work, not the clock, so a render process stopped for twice the time a
// script or a load may take still answers once it runs again.
void RendererTest::aStalledEngineIsWaitedFor()
{
    const QString path = m_folder.filePath(u"stalled.html"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(documentOf(2000, {{20, u"Factuur"_s}}).toUtf8());
    file.close();
    const InvoiceWebView view;
    QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
    view.page()->load(QUrl::fromLocalFile(path));
    QVERIFY(loaded.wait(30000));
    const qint64 pid = view.page()->renderProcessPid();
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
    const auto resume = qScopeGuard([pid] { ::kill(pid_t(pid), SIGCONT); });
    QTimer::singleShot(2000, [pid] { ::kill(pid_t(pid), SIGCONT); });
    const qreal height =
        awaitTask(InvoiceHTMLRenderer::measureNaturalHeight(view.page(), std::chrono::milliseconds(1000)));
    QCOMPARE(height, 2000.0);

    // A load: the render process stopped as soon as it starts, before the
    // document (of some length) has loaded.
    QList<std::pair<int, QString>> lines;
    for (int line = 0; line < 3000; ++line)
        lines.append({20 * line, u"Regel %1 van de factuur"_s.arg(line)});
    const QString longDocument = m_folder.filePath(u"stalled-load.html"_s);
    QFile longFile(longDocument);
    QVERIFY(longFile.open(QIODevice::WriteOnly));
    longFile.write(documentOf(60000, lines).toUtf8());
    longFile.close();
    const InvoiceWebView loading;
    QElapsedTimer waited;
    waited.start();
    // Starting the render process and loading take the engine about a second of processor time.
    QCoro::Task<std::optional<bool>> load = InvoiceHTMLRenderer::load(
        loading.page(), QUrl::fromLocalFile(longDocument), std::chrono::milliseconds(3000));
    while (loading.page()->renderProcessPid() <= 0 && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const qint64 loadingPid = loading.page()->renderProcessPid();
    QVERIFY(loadingPid > 0);
    QCOMPARE(::kill(pid_t(loadingPid), SIGSTOP), 0);
    const auto resumeLoading = qScopeGuard([loadingPid] { ::kill(pid_t(loadingPid), SIGCONT); });
    QTimer::singleShot(6500, [loadingPid] { ::kill(pid_t(loadingPid), SIGCONT); });
    QCOMPARE(awaitTask(std::move(load)), std::optional<bool>(true));
    QVERIFY2(waited.elapsed() >= 6500, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(awaitTask(InvoiceHTMLRenderer::measureNaturalHeight(loading.page())), 60000.0);
}

namespace {

int rendererTestMain(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    RendererTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

// A document just short of a million characters (8,500 two-line rows) waits
// nearly as long as one of a million, not as long as an empty one.
void RendererTest::layoutScriptsWaitLongerForLongerDocuments_data()
{
    QTest::addColumn<qsizetype>("characters");
    QTest::addColumn<int>("seconds");
    QTest::newRow("empty") << qsizetype(0) << 10;
    QTest::newRow("half a million") << qsizetype(500000) << 20;
    QTest::newRow("just short of a million") << qsizetype(999999) << 29;
    QTest::newRow("3.6 million (20,000 rows)") << qsizetype(3600000) << 82;
}

void RendererTest::layoutScriptsWaitLongerForLongerDocuments()
{
    QFETCH(qsizetype, characters);
    QFETCH(int, seconds);
    const auto wait = InvoiceHTMLRenderer::layoutWait(characters);
    QCOMPARE(std::chrono::duration_cast<std::chrono::seconds>(wait).count(), seconds);
}

VORNELO_TEST_MAIN_FUNCTION(RendererTest, rendererTestMain)

#include "tst_renderer.moc"
