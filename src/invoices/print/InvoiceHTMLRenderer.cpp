#include "invoices/print/InvoiceHTMLRenderer.h"

#include "invoices/print/InvoiceDocumentFile.h"
#include "invoices/print/PrintedDocument.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QSizeF>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Rules that let the document grow to its content: the layouts fix the page
// to one A4 height and hide what overflows it. The wordmark row is left out
// while measuring and in paginated prints.
constexpr auto growRules =
    "html,body{height:auto!important;min-height:0!important;overflow:visible!important}"
    "body{display:block!important}"
    "main{display:block!important;overflow:visible!important;height:auto!important}"
    ".wordmark-row{display:none!important}";

QString naturalHeightScript()
{
    return uR"js((function () {
  var probe = document.createElement('style');
  probe.id = '__vornelo_probe__';
  probe.textContent = '%1';
  (document.head || document.documentElement).appendChild(probe);
  var height = Math.max(document.documentElement.scrollHeight, document.body ? document.body.scrollHeight : 0);
  probe.remove();
  return height;
})())js"_s.arg(QLatin1StringView(growRules));
}

// Grows the document, pushes every table row and unbreakable block that
// straddles a page boundary down to just below it, fills the last page and
// answers the page count. Table heads and feet stay where they are, and a
// footer fixed to the page bottom follows the content instead: printed, they
// would repeat on every page, cover rows and push content past the pages
// counted. A layout that numbers its pages marks the number of its first page
// with "data-page-label" (the word before the numbers): every later page then
// keeps a band at its top for its own number, and each reads "<word> 02 / 03".
QString paginationScript()
{
    return uR"js((function () {
  var PAGE = %1, MARGIN = %2, SLACK = 2;
  var numbered = document.querySelector('[data-page-label]');
  var BAND = numbered ? %4 : 0;
  var style = document.createElement('style');
  style.textContent = '%3' +
    '*{-webkit-print-color-adjust:exact!important;print-color-adjust:exact!important}' +
    'thead,tfoot{display:table-row-group!important}footer{position:static!important}' +
    '@media print{tr[data-vornelo-fill]{display:none!important}}';
  (document.head || document.documentElement).appendChild(style);
  var topOf = function (element) { return element.getBoundingClientRect().top + window.scrollY; };
  // How far a block at `top` of `height` pixels moves down; 0 when it stays.
  var pushFor = function (top, height) {
    if (!(height > 0 && height <= PAGE - BAND)) return 0;
    var startPage = Math.floor(top / PAGE);
    var endPage = Math.floor((top + height + SLACK) / PAGE);
    var inBand = startPage > 0 && top - startPage * PAGE < BAND;
    if (endPage <= startPage && !inBand) return 0;
    return (inBand ? startPage : endPage) * PAGE + BAND - top + MARGIN;
  };
  // A row pushed across a boundary gets two spacer rows: one that fills its
  // page, left out when printed, and one that starts the next page (a forced
  // break when printed). So every printed page starts where its page starts
  // here, whatever the engine makes of fractions of pixels on the way.
  var spacer = function (row, height) {
    var made = document.createElement('tr');
    made.setAttribute('data-vornelo-spacer', '');
    var cell = document.createElement('td');
    cell.colSpan = row.cells.length || 3;
    cell.style.cssText = 'padding:0;border:none;background:transparent';
    made.appendChild(cell);
    made.style.height = height + 'px';
    row.parentNode.insertBefore(made, row);
    return made;
  };
  var spacerBefore = function (row, top, push) {
    var boundary = Math.ceil((top + 1 / 64) / PAGE) * PAGE;
    if (top + push - boundary >= BAND + MARGIN - 1 / 64 && boundary > top) {
      spacer(row, boundary - top).setAttribute('data-vornelo-fill', '');
      spacer(row, top + push - boundary).style.breakBefore = 'page';
    } else {
      spacer(row, push);
    }
  };
  // The rows of one table section lie one below the other, so a spacer moves
  // every later row by its height (plus what the table's borders and spacing
  // add to any row, measured once a pass): the section is laid out once a
  // pass, not once a spacer, which would take minutes for thousands of rows.
  // A pass that moved something is checked by another.
  var placeRows = function (rows) {
    for (var pass = 0; pass < 8; pass++) {
      var boxes = rows.map(function (row) { var box = row.getBoundingClientRect(); return { top: box.top + window.scrollY, height: box.height }; });
      var shift = 0, extra = null, moved = false;
      for (var r = 0; r < rows.length; r++) {
        var push = pushFor(boxes[r].top + shift, boxes[r].height);
        if (!push) continue;
        spacerBefore(rows[r], boxes[r].top + shift, push);
        if (extra === null) extra = topOf(rows[r]) - (boxes[r].top + shift + push);
        shift += push + extra;
        moved = true;
      }
      if (!moved) return;
    }
  };
  var blocks = document.querySelectorAll('table tbody tr, .hero, .parties, .bottom-grid, .totals, .terms, footer, ' +
    '.sig-cols, .sig-totals-row, .sig-wordmark');
  for (var i = 0; i < blocks.length;) {
    var block = blocks[i];
    if (block.tagName === 'TR') {
      var run = [];
      for (; i < blocks.length && blocks[i].tagName === 'TR' && blocks[i].parentNode === block.parentNode; i++)
        run.push(blocks[i]);
      placeRows(run);
      continue;
    }
    i++;
    var push = pushFor(topOf(block), block.getBoundingClientRect().height);
    if (!push) continue;
    var margin = parseFloat(getComputedStyle(block).marginTop);
    block.style.marginTop = ((isNaN(margin) ? 0 : margin) + push) + 'px';
  }
  var total = Math.max(document.documentElement.scrollHeight, document.body ? document.body.scrollHeight : 0);
  var count = Math.max(1, Math.ceil(total / PAGE));
  if (document.body) document.body.style.minHeight = (count * PAGE) + 'px';
  if (numbered) {
    var word = numbered.getAttribute('data-page-label');
    var two = function (n) { return (n < 10 ? '0' : '') + n; };
    numbered.textContent = word + ' 01 / ' + two(count);
    for (var p = 2; p <= count; p++) {
      var label = document.createElement('div');
      label.className = 'page-label';
      label.textContent = word + ' ' + two(p) + ' / ' + two(count);
      label.style.cssText = 'position:absolute;right:36px;top:' + ((p - 1) * PAGE + 12) + 'px';
      document.body.appendChild(label);
    }
  }
  return count;
})())js"_s.arg(InvoiceHTMLRenderer::printedPageHeight)
        .arg(InvoiceHTMLRenderer::pushMargin)
        .arg(QLatin1StringView(growRules))
        .arg(InvoiceHTMLRenderer::pageNumberBand);
}

// Hands the answer of a callback-style web engine call to a waiting coroutine.
class Answer : public QObject
{
    Q_OBJECT

signals:
    void arrived(const QVariant& value);
};

// The script's result, or none when it failed or took too long.
QCoro::Task<std::optional<QVariant>> runScript(QPointer<QWebEnginePage> page, QString script)
{
    if (!page)
        co_return std::nullopt;
    Answer answer;
    QPointer<Answer> receiver(&answer);
    auto arrival = qCoro(&answer, &Answer::arrived, InvoiceHTMLRenderer::scriptTimeout);
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [receiver](const QVariant& value) {
        if (receiver)
            emit receiver->arrived(value);
    });
    co_return co_await arrival;
}

// The script's number, or none when it failed, answered no number or took too long.
QCoro::Task<std::optional<double>> runNumberScript(QPointer<QWebEnginePage> page, QString script)
{
    const std::optional<QVariant> value = co_await runScript(page, script);
    if (!value)
        co_return std::nullopt;
    switch (value->typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        co_return value->toDouble();
    default:
        co_return std::nullopt;
    }
}

// Where the loaded document's rows lie for a print of `pages` pages; none when it cannot be read.
QCoro::Task<std::optional<PrintedDocument>> readDocument(QPointer<QWebEnginePage> page, int pages)
{
    const std::optional<QVariant> answer =
        co_await runScript(page, PrintedDocument::script(pages, InvoiceHTMLRenderer::printedPageHeight));
    if (!answer || answer->typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return PrintedDocument::fromJson(answer->toString(), pages);
}

InvoiceHTMLRenderer::Result failed(QString reason)
{
    return InvoiceHTMLRenderer::Result{std::nullopt, std::move(reason)};
}

QPageLayout a4Layout()
{
    // 794 x 1123 CSS pixels at 96 per inch, in points.
    const QPageSize size(
        QSizeF(InvoiceHTMLRenderer::pageWidth * 0.75, InvoiceHTMLRenderer::pageHeight * 0.75),
        QPageSize::Point, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF());
}

} // namespace

QCoro::Task<InvoiceHTMLRenderer::Result> InvoiceHTMLRenderer::print(QString html, QWebEnginePage* page)
{
    const QPointer<QWebEnginePage> guard(page);
    if (!guard)
        co_return failed(u"no page to print on"_s);
    const InvoiceDocumentFile file(html);
    if (!file.url().isValid())
        co_return failed(file.error());
    // Scroll bars would take their width from the page's layout.
    guard->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    // Only the first end of the load is waited for: a navigation that the
    // document starts later does not end the wait again.
    auto loading = qCoro(guard.data(), &QWebEnginePage::loadFinished, loadTimeout);
    guard->load(file.url());
    const std::optional<bool> loaded = co_await loading;
    if (!loaded)
        co_return failed(u"the document did not load in time"_s);
    if (!*loaded)
        co_return failed(u"the document could not be loaded"_s);
    co_await settle(guard);

    const qreal height = co_await measureNaturalHeight(guard);
    if (height <= 0)
        co_return failed(u"the document could not be measured"_s);
    std::optional<PrintedDocument> document;
    if (height <= singlePageTolerance) {
        document = co_await readDocument(guard, 1);
        if (!document)
            co_return failed(u"the document's rows could not be read"_s);
    }
    // A table row below the first page is printed on a page of its own, not cut off.
    if (!document || document->rowsOutside > 0) {
        const std::optional<int> count = co_await paginate(guard);
        if (!count)
            co_return failed(u"the document could not be paginated"_s);
        document = co_await readDocument(guard, *count);
        if (!document)
            co_return failed(u"the document's rows could not be read"_s);
    }
    QPageRanges pages;
    pages.addRange(1, document->pages);
    const std::optional<QByteArray> printed = co_await pdf(guard, pages);
    if (!printed)
        co_return failed(u"printing failed"_s);
    const QString mismatch = document->check(*printed);
    if (!mismatch.isEmpty())
        co_return failed(mismatch);
    co_return Result{printed, QString()};
}

QCoro::Task<std::optional<QByteArray>> InvoiceHTMLRenderer::loadAndPrint(QString html, QWebEnginePage* page)
{
    const Result result = co_await print(std::move(html), page);
    co_return result.pdf;
}

QCoro::Task<> InvoiceHTMLRenderer::settle(QWebEnginePage* page)
{
    const QPointer<QWebEnginePage> guard(page);
    // Reading a height lays the page out, which starts the loads of the fonts it uses.
    const QString settled =
        u"(function () {"
        "  void document.documentElement.offsetHeight;"
        "  var images = Array.prototype.every.call(document.images, function (i) { return i.complete; });"
        "  return document.fonts.status === 'loaded' && images ? 1 : 0;"
        "})()"_s;
    QElapsedTimer waited;
    waited.start();
    while (guard && std::chrono::milliseconds(waited.elapsed()) < settleAfterLoad) {
        if ((co_await runNumberScript(guard, settled)).value_or(0) == 1)
            co_return;
        co_await QCoro::sleepFor(settleCheckInterval);
    }
}

QCoro::Task<qreal> InvoiceHTMLRenderer::measureNaturalHeight(QWebEnginePage* page)
{
    co_return (co_await runNumberScript(page, naturalHeightScript())).value_or(0);
}

QCoro::Task<std::optional<int>> InvoiceHTMLRenderer::paginate(QWebEnginePage* page)
{
    const std::optional<double> answered = co_await runNumberScript(page, paginationScript());
    if (!answered || !(*answered >= 1 && *answered <= std::numeric_limits<int>::max()))
        co_return std::nullopt;
    co_return int(*answered);
}

QCoro::Task<std::optional<QByteArray>> InvoiceHTMLRenderer::pdf(QWebEnginePage* page, QPageRanges pages)
{
    const QPointer<QWebEnginePage> guard(page);
    if (!guard)
        co_return std::nullopt;
    Answer answer;
    QPointer<Answer> receiver(&answer);
    const auto wait = printTimeout + printTimePerPage * pages.lastPage();
    auto printed = qCoro(&answer, &Answer::arrived, wait);
    guard->printToPdf(
        [receiver](const QByteArray& bytes) {
            if (receiver)
                emit receiver->arrived(bytes);
        },
        a4Layout(), pages);
    const std::optional<QVariant> bytes = co_await printed;
    if (!bytes || bytes->toByteArray().isEmpty())
        co_return std::nullopt;
    co_return bytes->toByteArray();
}

#include "InvoiceHTMLRenderer.moc"
