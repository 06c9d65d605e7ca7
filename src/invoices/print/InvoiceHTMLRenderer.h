#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPageRanges>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QWebEnginePage;

// Prints an invoice's HTML to A4 PDF bytes: the one road from HTML to PDF.
//
// The page belongs to the caller, who gives it a fresh profile and a view of
// one A4 page (794 x 1123 CSS pixels, see InvoiceWebView) and keeps it alive
// until the export has ended; every export uses a page of its own. The
// document is loaded from a private temporary file, so its size has no limit
// of the engine's. A document that fits on one page (with some tolerance) is
// printed as that one page; a longer one, or one that breaks pages itself,
// is paginated first, so that table rows and other blocks do not straddle a
// page boundary, and printed whole, in parts of about a hundred pages that
// are joined (PdfJoin): the pages are as many as the engine prints. Where
// the render process lets scripts collect the engine's garbage, it is
// collected between the steps that lay a long document out and before each
// part. A layout that numbers its pages gets the
// numbers written on the printed pages (PdfPageLabels). The PDF is then read
// back and checked against the document: every block of text whole and in
// order (PrintedDocument). Every step runs on the main thread and waits
// without blocking it. Nothing is thrown: a failure gives no PDF and says
// why.
class InvoiceHTMLRenderer
{
public:
    static constexpr int pageWidth = 794;
    static constexpr int pageHeight = 1123;
    // The height of a printed page in CSS pixels: the engine prints a page of
    // pageHeight as A4 of 3508 dots at 300 per inch. The pages are laid out at
    // this height, so that no row ends below a printed page's edge: the
    // engine would move such a row to the next page, and every later row
    // with it, past the last page printed.
    static constexpr double printedPageHeight = 3508 * 96.0 / 300;
    // A document up to this height is printed as one page; what lies below
    // the first page is then left out, unless it holds a table row.
    static constexpr int singlePageTolerance = pageHeight + 80;
    // A word of this many characters or more may break anywhere.
    static constexpr int longestWord = 60;
    // How far below a page boundary a pushed block starts.
    static constexpr int pushMargin = 6;
    // The room a page keeps for each of its table rows: the engine prints a
    // table's rows a little taller than the screen shows them (about a
    // seventh of a pixel each).
    static constexpr double rowRoom = 0.5;
    // The band kept at the top of every page after the first for the page's
    // number, in a layout that numbers its pages.
    static constexpr int pageNumberBand = 32;
    // The longest wait for web fonts and images after the load; the export
    // goes on as soon as the page reports them all arrived (or failed).
    static constexpr std::chrono::milliseconds settleAfterLoad{1600};
    static constexpr std::chrono::milliseconds settleCheckInterval{50};
    // How much processor time the load, a script or the printing (which
    // grows with the pages) may take before the export fails: a busy machine
    // takes longer by the clock for the same work, and the wait lasts as long
    // as the engine works, up to `slowestMachine` times that by the clock.
    static constexpr std::chrono::milliseconds loadTimeout{30000};
    static constexpr std::chrono::milliseconds scriptTimeout{10000};
    // Added for each million characters of the document to the scripts that
    // lay it all out: 20,000 rows (3.6 million) take about 9 s to paginate on
    // a quiet machine, and several times that on a busy one.
    static constexpr std::chrono::milliseconds scriptTimePerMillionCharacters{20000};
    // How long each script that lays out a document of that many characters may take: the
    // time per million grows with every character, not with each whole million.
    static std::chrono::milliseconds layoutWait(qsizetype characters)
    {
        return scriptTimeout + scriptTimePerMillionCharacters * characters / 1000000;
    }
    static constexpr int slowestMachine = 10;
    static constexpr std::chrono::milliseconds progressCheckInterval{250};
    static constexpr std::chrono::milliseconds printTimeout{60000};
    static constexpr std::chrono::milliseconds printTimePerPage{500};

    // The pages printed at once: the engine holds a print's pages until it
    // ends. In parts of a hundred, with the engine's garbage collected after
    // the pagination and before each part, 20,000 rows of two lines (1,001
    // pages, 4.6 million characters) peak at about 1.5 GB while the whole
    // document is laid out, and each part prints within about 0.8 GB.
    static constexpr int slicePages = 100;

    // The PDF of an export, or why there is none.
    struct Result
    {
        std::optional<QByteArray> pdf;
        QString failure;
    };

    // Called before the web engine starts in a process that prints invoices:
    // lets the print of a long one have the engine collect its garbage
    // between its parts.
    static void prepareProcess();

    // Loads `html`, lets it settle, measures it, prints one page or the
    // paginated document and checks what was printed. A document of more
    // than `pagesPerSlice` pages is printed in parts of about that many pages
    // (cut where a page starts with a break), which are joined.
    static QCoro::Task<Result> print(QString html, QWebEnginePage* page, int pagesPerSlice = slicePages);
    // The same, without the reason: none when no PDF came out.
    static QCoro::Task<std::optional<QByteArray>> loadAndPrint(QString html, QWebEnginePage* page);

    // Loads the file at `url`: whether it loaded, none when it took the
    // engine longer than `wait` (its first end counts: a navigation that the
    // document starts later does not end the wait again).
    static QCoro::Task<std::optional<bool>> load(QWebEnginePage* page, QUrl url,
                                                 std::chrono::milliseconds wait = loadTimeout);

    // Waits until the loaded document's fonts and pictures have arrived or
    // failed, at most settleAfterLoad.
    static QCoro::Task<> settle(QWebEnginePage* page);

    // The loaded document's height grown to its content, in CSS pixels;
    // 0 when it cannot be measured.
    static QCoro::Task<qreal> measureNaturalHeight(QWebEnginePage* page,
                                                   std::chrono::milliseconds wait = scriptTimeout);

    // Pushes rows and blocks off the page boundaries and answers how many
    // pages the document then fills on screen (the print may differ); none
    // when the script failed.
    static QCoro::Task<std::optional<int>> paginate(QWebEnginePage* page,
                                                    std::chrono::milliseconds wait = scriptTimeout);

    // The given pages (from 1) of the loaded document, or all of them when
    // `pages` is empty, as A4 pages without margins; none when printing
    // failed. The time allowed grows with the pages (the last asked for, or
    // `expectedPages`).
    static QCoro::Task<std::optional<QByteArray>> pdf(QWebEnginePage* page, QPageRanges pages,
                                                      int expectedPages = 1);
};
