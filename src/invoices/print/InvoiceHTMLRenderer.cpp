#include "invoices/print/InvoiceHTMLRenderer.h"

#include "invoices/print/InvoiceDocumentFile.h"
#include "invoices/print/PdfJoin.h"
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

// Grows the document and lays it out in pages of the printed height, so that
// no table row and no unbreakable block of the layouts is cut by a page
// boundary. The engine honours a forced page break before a block, not before
// a table row, and lays out a printed table a little differently from the
// screen, so a table that crosses a boundary is split into one table a page,
// each after a break that starts a new printed page; within a page, each row
// is given some room for that difference. The engine is also told to keep
// every row and block whole, should one still reach a boundary. On screen a
// filler in each break, left out when printed, takes the content down to
// where its page starts, so that the screen shows the pages as printed. A
// table's head stays on its first page and the rows of its foot follow its
// last rows, and a footer fixed to the page bottom follows the content
// instead: printed, they would repeat on every page, cover rows and push
// content past the pages counted. A layout that numbers its
// pages marks the number of its first page with "data-page-label" (the word
// before the numbers): every later page then keeps a band at its top for its
// own number, and each reads "<word> 02 / 03". Answers the page count.
QString paginationScript()
{
    return uR"js((function () {
  var PAGE = %1, MARGIN = %2, SLACK = 2, ROW_ROOM = %5;
  var numbered = document.querySelector('[data-page-label]');
  var BAND = numbered ? %4 : 0;
  var BLOCKS = '.hero, .parties, .bottom-grid, .totals, .terms, footer, .sig-cols, .sig-totals-row, .sig-wordmark';
  var style = document.createElement('style');
  style.textContent = '%3' +
    '*{-webkit-print-color-adjust:exact!important;print-color-adjust:exact!important}' +
    'thead,tfoot{display:table-row-group!important}footer{position:static!important}' +
    'tr,' + BLOCKS + '{break-inside:avoid!important;page-break-inside:avoid!important}' +
    '@media print{[data-vornelo-fill]{display:none!important}}';
  (document.head || document.documentElement).appendChild(style);
  var topOf = function (element) { return element.getBoundingClientRect().top + window.scrollY; };
  // The page (from 0) that a box of `height` at `top` must start on, so that
  // it is not cut and keeps out of the band; -1 when it stays where it is.
  var pageFor = function (top, height, room) {
    if (!(height > 0 && height <= PAGE - BAND - MARGIN)) return -1;
    var startPage = Math.floor(top / PAGE);
    var endPage = Math.floor((top + height + room) / PAGE);
    if (startPage > 0 && top - startPage * PAGE < BAND) return startPage;
    return endPage > startPage ? endPage : -1;
  };
  // A forced break before `element`: a block that starts a new printed page,
  // with the band and the margin at its top.
  var breakBefore = function (element) {
    var made = document.createElement('div');
    made.setAttribute('data-vornelo-break', '');
    made.style.cssText = 'break-before:page;page-break-before:always;margin:0;padding:0;border:none;' +
      'height:auto;min-height:0;display:block';
    var fill = document.createElement('div');
    fill.setAttribute('data-vornelo-fill', '');
    fill.style.height = '0px';
    var band = document.createElement('div');
    band.style.height = (BAND + MARGIN) + 'px';
    made.appendChild(fill);
    made.appendChild(band);
    element.parentNode.insertBefore(made, element);
    return made;
  };
  // Sets the fillers of `breaks` so that each takes its content to the top of
  // its page; one layout for all of them, since a filler moves everything after it.
  var fillTo = function (breaks, pages) {
    var tops = breaks.map(topOf), moved = 0;
    for (var k = 0; k < breaks.length; k++) {
      var height = Math.max(0, pages[k] * PAGE - (tops[k] + moved));
      breaks[k].firstChild.style.height = height + 'px';
      breaks[k].setAttribute('data-vornelo-page', pages[k] + 1);
      moved += height;
    }
  };
  var rowsOf = function (table) {
    var rows = [];
    for (var s = 0; s < table.children.length; s++) {
      var section = table.children[s];
      if (section.tagName !== 'TBODY' && section.tagName !== 'TFOOT') continue;
      for (var r = 0; r < section.children.length; r++)
        if (section.children[r].tagName === 'TR') rows.push(section.children[r]);
    }
    return rows;
  };
  // The columns' widths, so that every page's table keeps them.
  var fixColumns = function (table, rows) {
    var columns = null;
    var existing = table.querySelector(':scope > colgroup');
    if (existing) {
      columns = existing;
    } else {
      var widest = null;
      for (var r = 0; r < rows.length; r++) {
        var cells = rows[r].cells, whole = cells.length > 0;
        for (var c = 0; c < cells.length; c++) whole = whole && cells[c].colSpan === 1;
        if (whole && (!widest || cells.length > widest.cells.length)) widest = rows[r];
      }
      if (widest) {
        columns = document.createElement('colgroup');
        for (var w = 0; w < widest.cells.length; w++) {
          var column = document.createElement('col');
          column.style.width = widest.cells[w].getBoundingClientRect().width + 'px';
          columns.appendChild(column);
        }
        table.insertBefore(columns, table.firstChild);
      }
    }
    // A pixel more than measured, shared by the columns: a cell's text that
    // just fit must not wrap for the rounding of a fraction.
    table.style.width = (table.getBoundingClientRect().width + 1) + 'px';
    if (columns) table.style.tableLayout = 'fixed';
    return columns;
  };
  // Splits a table that crosses a page boundary into one table a page.
  var placeTable = function (table) {
    var rows = rowsOf(table);
    if (rows.length === 0) return;
    var boxes = rows.map(function (row) { var box = row.getBoundingClientRect(); return { top: box.top + window.scrollY, height: box.height }; });
    var starts = [], pages = [], shift = 0, onPage = 0;
    for (var r = 0; r < rows.length; r++) {
      onPage++;
      var page = pageFor(boxes[r].top + shift, boxes[r].height, SLACK + ROW_ROOM * onPage);
      if (page < 0) continue;
      starts.push(r);
      pages.push(page);
      shift = page * PAGE + BAND + MARGIN - boxes[r].top;
      onPage = 1;
    }
    if (starts.length === 0) return;
    var columns = fixColumns(table, rows);
    var breaks = [], previous = table;
    for (var k = 0; k < starts.length; k++) {
      var part = table.cloneNode(false);
      part.removeAttribute('id');
      part.style.marginTop = '0px';
      if (columns) part.appendChild(columns.cloneNode(true));
      var body = document.createElement('tbody');
      part.appendChild(body);
      var end = k + 1 < starts.length ? starts[k + 1] : rows.length;
      for (var m = starts[k]; m < end; m++) body.appendChild(rows[m]);
      previous.parentNode.insertBefore(part, previous.nextSibling);
      breaks.push(breakBefore(part));
      previous = part;
    }
    fillTo(breaks, pages);
  };
  var items = document.querySelectorAll('table, ' + BLOCKS);
  for (var i = 0; i < items.length; i++) {
    var item = items[i];
    if (item.parentElement && item.parentElement.closest('table')) continue;
    if (item.tagName === 'TABLE') { placeTable(item); continue; }
    var box = item.getBoundingClientRect();
    var page = pageFor(box.top + window.scrollY, box.height, SLACK);
    if (page >= 0) fillTo([breakBefore(item)], [page]);
  }
  var total = Math.max(document.documentElement.scrollHeight, document.body ? document.body.scrollHeight : 0);
  // The height is read in whole pixels: one more is not another page.
  var count = Math.max(1, Math.ceil((total - 1) / PAGE));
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
        .arg(InvoiceHTMLRenderer::pageNumberBand)
        .arg(InvoiceHTMLRenderer::rowRoom);
}

// Leaves in the paginated document only its pages from `first` (from 1) to
// about `most` pages on, up to just before a page that a forced break starts
// (the first such page beyond, when none lies within), and answers the last
// page left. What comes before and after is hidden, and the spacing of the
// boxes that hold the pages left is taken off where they are cut. A box placed
// on a page of its own (a page's number, a picture laid over the first page)
// goes with its page, moved up as far as the pages before it; one fixed to
// every page stays on every page. A printed part starts on its first page: a
// break at the start of a document starts no page of its own.
QString sliceScript(int first, int most, int count)
{
    return uR"js((function () {
  var PAGE = %1, FIRST = %2, MOST = %3, COUNT = %4;
  var style = document.getElementById('__vornelo_slice__');
  if (!style) {
    var mark = function (element) {
      for (var c = 0; c < element.children.length; c++) {
        var child = element.children[c];
        if (child.tagName === 'TABLE' || child.hasAttribute('data-vornelo-break')) continue;
        var position = getComputedStyle(child).position;
        if (position === 'fixed') { child.setAttribute('data-vornelo-placed', 0); continue; }
        if (position !== 'absolute') { mark(child); continue; }
        var top = child.getBoundingClientRect().top + window.scrollY;
        child.setAttribute('data-vornelo-placed', Math.max(1, Math.floor(top / PAGE) + 1));
        child.setAttribute('data-vornelo-margin', parseFloat(getComputedStyle(child).marginTop) || 0);
      }
    };
    if (document.body) mark(document.body);
    style = document.createElement('style');
    style.id = '__vornelo_slice__';
    style.textContent = '[data-vornelo-out]{display:none!important}' +
      '[data-vornelo-open]{margin-top:0!important;padding-top:0!important;border-top-width:0!important}' +
      '[data-vornelo-close]{margin-bottom:0!important;padding-bottom:0!important;border-bottom-width:0!important}';
    (document.head || document.documentElement).appendChild(style);
  }
  ['data-vornelo-out', 'data-vornelo-open', 'data-vornelo-close'].forEach(function (name) {
    var marked = document.querySelectorAll('[' + name + ']');
    for (var i = 0; i < marked.length; i++) marked[i].removeAttribute(name);
  });
  var breaks = {}, starts = [];
  var found = document.querySelectorAll('[data-vornelo-break][data-vornelo-page]');
  for (var b = 0; b < found.length; b++) {
    var page = +found[b].getAttribute('data-vornelo-page');
    breaks[page] = found[b];
    starts.push(page);
  }
  var last = COUNT;
  if (FIRST + MOST <= COUNT) {
    var cut = 0;
    for (var s = 0; s < starts.length; s++)
      if (starts[s] > FIRST && starts[s] <= FIRST + MOST) cut = Math.max(cut, starts[s]);
    for (var t = 0; t < starts.length && !cut; t++)
      if (starts[t] > FIRST) cut = starts[t];
    if (cut) last = cut - 1;
  }
  if (FIRST > 1 && !breaks[FIRST]) return 0;
  var hide = function (node) {
    if (node.nodeType === Node.TEXT_NODE && /\S/.test(node.data)) {
      var wrap = document.createElement('span');
      node.parentNode.insertBefore(wrap, node);
      wrap.appendChild(node);
      node = wrap;
    }
    if (node.nodeType === Node.ELEMENT_NODE && !node.hasAttribute('data-vornelo-placed'))
      node.setAttribute('data-vornelo-out', '');
  };
  var hideBeside = function (from, side, spacing) {
    for (var node = from; node.parentNode && node.parentNode.nodeType === Node.ELEMENT_NODE; node = node.parentNode) {
      for (var sibling = node[side]; sibling; sibling = sibling[side]) hide(sibling);
      node.parentNode.setAttribute(spacing, '');
    }
  };
  if (FIRST > 1) hideBeside(breaks[FIRST], 'previousSibling', 'data-vornelo-open');
  if (last < COUNT) {
    breaks[last + 1].setAttribute('data-vornelo-out', '');
    hideBeside(breaks[last + 1], 'nextSibling', 'data-vornelo-close');
  }
  var placed = document.querySelectorAll('[data-vornelo-placed]');
  for (var l = 0; l < placed.length; l++) {
    var on = +placed[l].getAttribute('data-vornelo-placed');
    if (!on) continue;
    if (on < FIRST || on > last) { placed[l].setAttribute('data-vornelo-out', ''); continue; }
    var margin = +placed[l].getAttribute('data-vornelo-margin');
    placed[l].style.setProperty('margin-top', (margin - (FIRST - 1) * PAGE) + 'px', 'important');
  }
  if (document.body) document.body.style.minHeight = ((last - FIRST + 1) * PAGE) + 'px';
  return last;
})())js"_s.arg(InvoiceHTMLRenderer::printedPageHeight)
        .arg(first)
        .arg(most)
        .arg(count);
}

// Hands the answer of a callback-style web engine call to a waiting coroutine.
class Answer : public QObject
{
    Q_OBJECT

signals:
    void arrived(const QVariant& value);
};

// The script's result, or none when it failed or took too long.
QCoro::Task<std::optional<QVariant>> runScript(QPointer<QWebEnginePage> page, QString script,
                                               std::chrono::milliseconds wait)
{
    if (!page)
        co_return std::nullopt;
    Answer answer;
    QPointer<Answer> receiver(&answer);
    auto arrival = qCoro(&answer, &Answer::arrived, wait);
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [receiver](const QVariant& value) {
        if (receiver)
            emit receiver->arrived(value);
    });
    co_return co_await arrival;
}

// The script's number, or none when it failed, answered no number or took too long.
QCoro::Task<std::optional<double>> runNumberScript(QPointer<QWebEnginePage> page, QString script,
                                                   std::chrono::milliseconds wait)
{
    const std::optional<QVariant> value = co_await runScript(page, script, wait);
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
QCoro::Task<std::optional<PrintedDocument>> readDocument(QPointer<QWebEnginePage> page, int pages,
                                                         std::chrono::milliseconds wait)
{
    const std::optional<QVariant> answer = co_await runScript(
        page, PrintedDocument::script(pages, InvoiceHTMLRenderer::printedPageHeight), wait);
    if (!answer || answer->typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return PrintedDocument::fromJson(answer->toString(), pages);
}

// The `count` pages of the paginated document, printed in parts of about
// `pagesPerSlice` pages and joined; none when a part failed.
QCoro::Task<std::optional<QByteArray>> printPages(QPointer<QWebEnginePage> page, int count, int pagesPerSlice,
                                                  std::chrono::milliseconds wait)
{
    if (count <= pagesPerSlice) {
        QPageRanges pages;
        pages.addRange(1, count);
        co_return co_await InvoiceHTMLRenderer::pdf(page, pages);
    }
    QList<QByteArray> parts;
    for (int first = 1; first <= count;) {
        const std::optional<double> last =
            co_await runNumberScript(page, sliceScript(first, pagesPerSlice, count), wait);
        if (!last || !(*last >= first && *last <= count))
            co_return std::nullopt;
        QPageRanges pages;
        pages.addRange(1, int(*last) - first + 1);
        const std::optional<QByteArray> part = co_await InvoiceHTMLRenderer::pdf(page, pages);
        if (!part)
            co_return std::nullopt;
        parts.append(*part);
        first = int(*last) + 1;
    }
    co_return PdfJoin::join(parts);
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

QCoro::Task<InvoiceHTMLRenderer::Result> InvoiceHTMLRenderer::print(QString html, QWebEnginePage* page,
                                                                    int pagesPerSlice)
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

    // The scripts that lay the whole document out take longer the longer it is.
    const auto wait = layoutWait(html.size());
    const qreal height = co_await measureNaturalHeight(guard, wait);
    if (height <= 0)
        co_return failed(u"the document could not be measured"_s);
    std::optional<PrintedDocument> document;
    if (height <= singlePageTolerance) {
        document = co_await readDocument(guard, 1, wait);
        if (!document)
            co_return failed(u"the document's rows could not be read"_s);
    }
    // A table row below the first page is printed on a page of its own, not cut off.
    if (!document || document->rowsOutside > 0) {
        const std::optional<int> count = co_await paginate(guard, wait);
        if (!count)
            co_return failed(u"the document could not be paginated"_s);
        document = co_await readDocument(guard, *count, wait);
        if (!document)
            co_return failed(u"the document's rows could not be read"_s);
    }
    const std::optional<QByteArray> printed =
        co_await printPages(guard, document->pages, pagesPerSlice, wait);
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
        if ((co_await runNumberScript(guard, settled, scriptTimeout)).value_or(0) == 1)
            co_return;
        co_await QCoro::sleepFor(settleCheckInterval);
    }
}

QCoro::Task<qreal> InvoiceHTMLRenderer::measureNaturalHeight(QWebEnginePage* page,
                                                             std::chrono::milliseconds wait)
{
    co_return (co_await runNumberScript(page, naturalHeightScript(), wait)).value_or(0);
}

QCoro::Task<std::optional<int>> InvoiceHTMLRenderer::paginate(QWebEnginePage* page,
                                                              std::chrono::milliseconds wait)
{
    const std::optional<double> answered = co_await runNumberScript(page, paginationScript(), wait);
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
