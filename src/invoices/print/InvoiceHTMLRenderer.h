#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPageRanges>
#include <QString>

#include <chrono>
#include <optional>

class QWebEnginePage;

// Prints an invoice's HTML to A4 PDF bytes: the one road from HTML to PDF.
//
// The page belongs to the caller, who gives it a fresh profile and a view of
// one A4 page (794 x 1123 CSS pixels, see InvoiceWebView) and keeps it alive
// until the export has ended; every export uses a page of its own. A document
// that fits on one page (with some tolerance) is printed as that one page;
// a longer one is paginated first, so that table rows and the layouts' blocks
// do not straddle a page boundary. Every step runs on the main thread and
// waits without blocking it. Nothing is thrown: each failure makes a smaller
// result, down to none.
class InvoiceHTMLRenderer
{
public:
    static constexpr int pageWidth = 794;
    static constexpr int pageHeight = 1123;
    // A document up to this height is printed as one page; what lies below
    // the first page is then left out.
    static constexpr int singlePageTolerance = pageHeight + 80;
    // How far below a page boundary a pushed block starts.
    static constexpr int pushMargin = 6;
    // The band kept at the top of every page after the first for the page's
    // number, in a layout that numbers its pages.
    static constexpr int pageNumberBand = 32;
    // The longest wait for web fonts and images after the load; the export
    // goes on as soon as the page reports them all arrived (or failed).
    static constexpr std::chrono::milliseconds settleAfterLoad{1600};
    static constexpr std::chrono::milliseconds settleCheckInterval{50};
    // How long the load, a script or the printing may take before the export
    // goes on without it.
    static constexpr std::chrono::milliseconds loadTimeout{30000};
    static constexpr std::chrono::milliseconds scriptTimeout{10000};
    static constexpr std::chrono::milliseconds printTimeout{60000};

    // Loads `html` with no base address, lets it settle, measures it and
    // prints one page or the paginated document. None when no PDF came out.
    static QCoro::Task<std::optional<QByteArray>> loadAndPrint(QString html, QWebEnginePage* page);

    // Waits until the loaded document's fonts and pictures have arrived or
    // failed, at most settleAfterLoad.
    static QCoro::Task<> settle(QWebEnginePage* page);

    // The loaded document's height grown to its content, in CSS pixels;
    // 0 when it cannot be measured.
    static QCoro::Task<qreal> measureNaturalHeight(QWebEnginePage* page);

    // Pushes rows and blocks off the page boundaries and prints every page.
    static QCoro::Task<std::optional<QByteArray>> paginatedPDF(QWebEnginePage* page);

    // The given pages (from 1) of the loaded document as A4 pages without
    // margins; none when printing failed.
    static QCoro::Task<std::optional<QByteArray>> pdf(QWebEnginePage* page, QPageRanges pages);
};
