#include "invoices/print/InvoiceHTMLRenderer.h"

#include "invoices/print/InvoiceDocumentFile.h"
#include "invoices/print/PdfJoin.h"
#include "invoices/print/PdfPageLabels.h"
#include "invoices/print/PrintedDocument.h"
#include "waits/SignalWait.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QRegularExpression>
#include <QSizeF>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>

#include <algorithm>
#include <limits>
#include <memory>
#include <unistd.h>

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

// Lets a word too long for its line break anywhere, in the element that
// holds it: unbroken, it would widen its table past the page, or run off the
// page's edge, and be cut off there.
QString longWordsScript()
{
    return uR"js((function () {
  if (!document.body) return 0;
  var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  var broken = 0;
  for (var node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!/\S{%1}/.test(node.data) || !node.parentElement) continue;
    node.parentElement.style.setProperty('overflow-wrap', 'anywhere', 'important');
    node.parentElement.style.setProperty('word-break', 'break-word', 'important');
    broken++;
  }
  return broken;
})())js"_s.arg(InvoiceHTMLRenderer::longestWord);
}

// Grows the document and lays it out in pages of the printed height, so that
// no table row and no block kept whole (see PrintedDocument::blocksFunction:
// rows laid out as divs, the layouts' unbreakable blocks, every block of text
// that fits on a page) is cut by a page boundary. The engine honours a forced
// page break before a block, not before a table row, and lays out a printed
// table a little differently from the screen, so a table that crosses a
// boundary is split into one table a page, each after a break that starts a
// new printed page; within a page, each row is given some room for that
// difference. A block whose parent lays it out in a flex box or grid is left
// where it is: a break there is not honoured. The engine is also told to keep
// every row and block whole, should one still reach a boundary. On screen a
// filler in each break, left out when printed, takes the content down to
// where its page starts, so that the screen shows the pages about as
// printed; the printed pages are counted from the print. A table's head
// stays on its first page and the rows of its foot follow its last rows, and
// a footer fixed to the page bottom follows the content instead: printed,
// they would repeat on every page, cover rows and push content past the
// pages. A layout that numbers its pages marks the number of its first page
// with "data-page-label" (the word before the numbers): every later page
// then keeps a band at its top for its own number, the first page's number
// is hidden, and the numbers are written on the printed pages
// (PdfPageLabels). Answers, as JSON text, the pages the screen shows
// ("count") and, in a numbered layout, the look of the numbers ("label").
QString paginationScript()
{
    return uR"js((function () {
  var PAGE = %1, MARGIN = %2, SLACK = 2, ROW_ROOM = %5, LONG = 2000;
  var numbered = document.querySelector('[data-page-label]');
  var BAND = numbered ? %4 : 0;
  var BLOCKS = '.hero, .parties, .bottom-grid, .totals, .terms, footer, .sig-cols, .sig-totals-row, .sig-wordmark';
  var style = document.createElement('style');
  style.textContent = '%3' +
    '*{-webkit-print-color-adjust:exact!important;print-color-adjust:exact!important}' +
    'thead,tfoot{display:table-row-group!important}footer{position:static!important}' +
    'tr,[data-vornelo-whole]{break-inside:avoid!important;page-break-inside:avoid!important}' +
    '@media print{[data-vornelo-fill]{display:none!important}body{min-height:0!important}}';
  (document.head || document.documentElement).appendChild(style);
  var lineRules = 0;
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
  // Printed text runs a little wider than the screen's: in a table as wide
  // as its contents (narrower than what holds it), a column whose cells
  // stand on one line on screen keeps them on one line in print, as its
  // width on screen would wrap them ("€" above "1.234,56"). The whole table
  // is tried on one line, else each column: one that then lays out otherwise
  // (the table's or a column's size changes: a cell of it had wrapped) wraps
  // as before. A table that fills its container shares out the room left
  // among its columns.
  var keepLines = function (table, rows) {
    var holder = table.parentElement;
    if (!holder) return;
    var look = getComputedStyle(holder);
    var inner = holder.clientWidth - (parseFloat(look.paddingLeft) || 0) - (parseFloat(look.paddingRight) || 0);
    if (inner - table.getBoundingClientRect().width < 1) return;
    var widest = null;
    for (var r = 0; r < rows.length; r++)
      if (!widest || rows[r].cells.length > widest.cells.length) widest = rows[r];
    var columns = widest ? widest.cells.length : 0;
    for (var c = lineRules; c < columns; c++)
      style.textContent += '[data-vornelo-lines~="' + (c + 1) + '"]>*>tr>:nth-child(' + (c + 1) + ')' +
        '{white-space:nowrap!important}';
    lineRules = Math.max(lineRules, columns);
    var sizes = function () {
      var box = table.getBoundingClientRect(), found = [box.width, box.height];
      for (var s = 0; s < columns; s++) found.push(widest.cells[s].getBoundingClientRect().width);
      return found;
    };
    var measured = sizes();
    var same = function () {
      var now = sizes();
      for (var m = 0; m < now.length; m++) if (Math.abs(now[m] - measured[m]) >= 0.01) return false;
      return true;
    };
    var kept = [];
    for (var k = 1; k <= columns; k++) kept.push(k);
    table.setAttribute('data-vornelo-lines', kept.join(' '));
    if (same()) return;
    kept = [];
    for (var column = 1; column <= columns; column++) {
      table.setAttribute('data-vornelo-lines', kept.concat([column]).join(' '));
      if (same()) kept.push(column);
    }
    table.setAttribute('data-vornelo-lines', kept.join(' '));
  };
  // The columns' widths, so that every page's table keeps them.
  var fixColumns = function (table, rows) {
    keepLines(table, rows);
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
  // Blocks kept whole between two tables are placed together: measured once,
  // each later one moved as far as the breaks before it moved it.
  var placeBlocks = function (blocks) {
    var boxes = blocks.map(function (block) { var box = block.getBoundingClientRect(); return { top: box.top + window.scrollY, height: box.height }; });
    var breaks = [], pages = [], shift = 0;
    for (var b = 0; b < blocks.length; b++) {
      var page = pageFor(boxes[b].top + shift, boxes[b].height, SLACK);
      if (page < 0) continue;
      breaks.push(breakBefore(blocks[b]));
      pages.push(page);
      shift = page * PAGE + BAND + MARGIN - boxes[b].top;
    }
    fillTo(breaks, pages);
  };
  // A block is moved when a break before it is honoured and it shows something.
  var movable = function (element) {
    var parent = element.parentElement;
    return !!parent && /^(block|list-item|flow-root)$/.test(getComputedStyle(parent).display) &&
      (/\S/.test(element.textContent) || !!element.querySelector('img, svg, canvas, video'));
  };
  // Reading a long document's blocks and splitting a long table leave much
  // behind (the styles and boxes read, the layouts of the rows moved): it is
  // collected on the way, where the process lets scripts ask, rather than
  // piled up until the script ends.
  var collect = function () { if (typeof gc === 'function') gc(); };
  var read = (%6)(PAGE - BAND - MARGIN, BLOCKS), waiting = [];
  if (read.blocks.length > LONG) collect();
  for (var i = 0; i < read.blocks.length; i++) {
    var item = read.blocks[i];
    if (item.kind === 'table') {
      placeBlocks(waiting);
      waiting = [];
      var longTable = item.element.rows.length > LONG;
      placeTable(item.element);
      if (longTable) collect();
    } else if (item.kind === 'block' && item.whole && movable(item.element)) {
      item.element.setAttribute('data-vornelo-whole', '');
      waiting.push(item.element);
    }
  }
  placeBlocks(waiting);
  var total = Math.max(document.documentElement.scrollHeight, document.body ? document.body.scrollHeight : 0);
  // The height is read in whole pixels: one more is not another page.
  var count = Math.max(1, Math.ceil((total - 1) / PAGE));
  if (document.body) document.body.style.minHeight = (count * PAGE) + 'px';
  var label = null;
  if (numbered) {
    var box = numbered.getBoundingClientRect(), look = getComputedStyle(numbered);
    var probe = document.createElement('div');
    probe.className = 'page-label';
    document.body.appendChild(probe);
    var later = getComputedStyle(probe).color;
    probe.remove();
    label = { word: numbered.getAttribute('data-page-label'), left: box.left, top: box.top + window.scrollY,
              right: box.right, bottom: box.bottom + window.scrollY, color: look.color, later: later,
              size: parseFloat(look.fontSize) || 8.5, spacing: parseFloat(look.letterSpacing) || 0 };
    numbered.style.setProperty('visibility', 'hidden', 'important');
  }
  return JSON.stringify({ count: count, label: label });
})())js"_s.arg(InvoiceHTMLRenderer::printedPageHeight)
        .arg(InvoiceHTMLRenderer::pushMargin)
        .arg(QLatin1StringView(growRules))
        .arg(InvoiceHTMLRenderer::pageNumberBand)
        .arg(InvoiceHTMLRenderer::rowRoom)
        .arg(PrintedDocument::blocksFunction());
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

// Hands the answer of a callback-style web engine call to a waiting
// coroutine, and keeps it, so that it is not missed between two waits.
class Answer : public QObject
{
    Q_OBJECT

public:
    void give(const QVariant& value)
    {
        if (m_value)
            return;
        m_value = value;
        emit arrived();
    }
    const std::optional<QVariant>& value() const { return m_value; }

signals:
    void arrived();

private:
    std::optional<QVariant> m_value;
};

// The processor time a process has used, in milliseconds; none when it cannot be read.
std::optional<qint64> processorTime(qint64 pid)
{
    QFile stat(pid > 0 ? u"/proc/%1/stat"_s.arg(pid) : u"/proc/self/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // After the name in brackets: the state, then user and system time as the 12th and 13th fields.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    bool user = false;
    bool system = false;
    const qint64 ticks = fields.value(11).toLongLong(&user) + fields.value(12).toLongLong(&system);
    static const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (!user || !system || perSecond <= 0)
        return std::nullopt;
    return ticks * 1000 / perSecond;
}

// The processor time this process and the page's render process have used together.
std::optional<qint64> printingTime(qint64 renderPid)
{
    const std::optional<qint64> own = processorTime(0);
    const std::optional<qint64> render = processorTime(renderPid);
    if (!own || !render)
        return std::nullopt;
    return *own + *render;
}

// Waits for `answer` as long as the engine works on it: the wait fails when
// the engine has used `budget` of processor time on it (counted from here, in
// the page's render process and this one), however long a busy machine lets
// that take, or, as a last bound, when the clock has run that many times over;
// also when the page is gone.
QCoro::Task<bool> awaitAnswer(QPointer<QWebEnginePage> page, Answer* answer, std::chrono::milliseconds budget)
{
    const qint64 renderPid = page ? page->renderProcessPid() : 0;
    const std::optional<qint64> start = printingTime(renderPid);
    QElapsedTimer clock;
    clock.start();
    SignalWait arrived(answer, &Answer::arrived);
    while (!answer->value()) {
        co_await arrived.next(InvoiceHTMLRenderer::progressCheckInterval);
        if (answer->value())
            break;
        if (!page)
            co_return false;
        const qint64 elapsed = clock.elapsed();
        const std::optional<qint64> now = printingTime(renderPid);
        const qint64 worked = start && now ? *now - *start : elapsed;
        if (worked > budget.count() || elapsed > budget.count() * InvoiceHTMLRenderer::slowestMachine)
            co_return false;
    }
    co_return true;
}

// The processor time the engine has given a page since this was made, in
// milliseconds: this process's and the page's render process's, whichever
// render process the page has by then (it has none before its first load).
class EngineWork
{
public:
    explicit EngineWork(QPointer<QWebEnginePage> page) : m_page(std::move(page)) { begin(); }

    // None when it cannot be read.
    std::optional<qint64> milliseconds()
    {
        const qint64 pid = m_page ? m_page->renderProcessPid() : 0;
        if (pid != m_pid) {
            m_done += m_last - m_start.value_or(m_last);
            begin();
        }
        const std::optional<qint64> now = timeOf(m_pid);
        if (!now || !m_start)
            return std::nullopt;
        m_last = *now;
        return m_done + *now - *m_start;
    }

private:
    static std::optional<qint64> timeOf(qint64 renderPid)
    {
        const std::optional<qint64> own = processorTime(0);
        if (renderPid <= 0)
            return own;
        const std::optional<qint64> render = processorTime(renderPid);
        if (!own || !render)
            return std::nullopt;
        return *own + *render;
    }

    void begin()
    {
        m_pid = m_page ? m_page->renderProcessPid() : 0;
        m_start = timeOf(m_pid);
        m_last = m_start.value_or(0);
    }

    QPointer<QWebEnginePage> m_page;
    qint64 m_pid = 0;
    std::optional<qint64> m_start;
    qint64 m_last = 0;
    qint64 m_done = 0;
};

// Waits until `ended` holds an answer, as long as the engine works: as
// awaitAnswer, looked for every moment rather than awaited as a signal of
// the page, which outlives the wait.
QCoro::Task<bool> awaitEnd(QPointer<QWebEnginePage> page, std::shared_ptr<std::optional<bool>> ended,
                           std::chrono::milliseconds budget)
{
    EngineWork work(page);
    QElapsedTimer clock;
    clock.start();
    while (!*ended) {
        co_await QCoro::sleepFor(InvoiceHTMLRenderer::settleCheckInterval);
        if (*ended)
            break;
        if (!page)
            co_return false;
        const qint64 elapsed = clock.elapsed();
        const qint64 worked = work.milliseconds().value_or(elapsed);
        if (worked > budget.count() || elapsed > budget.count() * InvoiceHTMLRenderer::slowestMachine)
            co_return false;
    }
    co_return true;
}

// The script's result, or none when it failed or took too long.
QCoro::Task<std::optional<QVariant>> runScript(QPointer<QWebEnginePage> page, QString script,
                                               std::chrono::milliseconds wait)
{
    if (!page)
        co_return std::nullopt;
    Answer answer;
    QPointer<Answer> receiver(&answer);
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [receiver](const QVariant& value) {
        if (receiver)
            receiver->give(value);
    });
    if (!co_await awaitAnswer(page, &answer, wait))
        co_return std::nullopt;
    const std::optional<QVariant> value = answer.value();
    co_return value;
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

// The loaded document's blocks as a print shows them: all of them, or with
// `firstPageOnly` those of the first page; none when they cannot be read.
QCoro::Task<std::optional<PrintedDocument>> readDocument(QPointer<QWebEnginePage> page, bool firstPageOnly,
                                                         std::chrono::milliseconds wait)
{
    const double page_ = InvoiceHTMLRenderer::printedPageHeight;
    const std::optional<QVariant> answer = co_await runScript(
        page,
        PrintedDocument::script(page_,
                                page_ - InvoiceHTMLRenderer::pushMargin - InvoiceHTMLRenderer::pageNumberBand,
                                firstPageOnly),
        wait);
    if (!answer || answer->typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return PrintedDocument::fromJson(answer->toString());
}

// The pages of the laid-out document and, in a layout that numbers its
// pages, how the numbers look.
struct Layout
{
    int pages = 1;
    std::optional<PdfPageLabels::Look> labels;
};

// A CSS colour as the engine computes it: "rgb(r, g, b)" or "rgba(r, g, b, a)".
QColor cssColor(const QString& text)
{
    static const QRegularExpression pattern(
        u"^rgba?\\(\\s*([\\d.]+)\\s*,\\s*([\\d.]+)\\s*,\\s*([\\d.]+)\\s*(?:,\\s*([\\d.]+)\\s*)?\\)$"_s);
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return QColor(Qt::black);
    QColor color;
    color.setRgbF(
        float(std::clamp(match.captured(1).toDouble() / 255, 0.0, 1.0)),
        float(std::clamp(match.captured(2).toDouble() / 255, 0.0, 1.0)),
        float(std::clamp(match.captured(3).toDouble() / 255, 0.0, 1.0)),
        float(match.captured(4).isEmpty() ? 1.0 : std::clamp(match.captured(4).toDouble(), 0.0, 1.0)));
    return color;
}

std::optional<Layout> layoutFromJson(const QString& json)
{
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    const double count = object.value(u"count"_s).toDouble(0);
    if (!(count >= 1 && count <= std::numeric_limits<int>::max()))
        return std::nullopt;
    Layout layout;
    layout.pages = int(count);
    const QJsonObject label = object.value(u"label"_s).toObject();
    if (!label.isEmpty()) {
        PdfPageLabels::Look look;
        look.word = label.value(u"word"_s).toString();
        look.firstBox =
            QRectF(QPointF(label.value(u"left"_s).toDouble(), label.value(u"top"_s).toDouble()),
                   QPointF(label.value(u"right"_s).toDouble(), label.value(u"bottom"_s).toDouble()));
        look.firstColor = cssColor(label.value(u"color"_s).toString());
        look.laterColor = cssColor(label.value(u"later"_s).toString());
        look.fontSize = label.value(u"size"_s).toDouble(8.5);
        look.letterSpacing = label.value(u"spacing"_s).toDouble(0);
        look.laterTop = 12;
        look.laterRight = 36;
        layout.labels = look;
    }
    return layout;
}

// A document of more characters than this (some 4,000 rows) has the
// engine collect its garbage between the steps that lay it out.
constexpr qsizetype longDocument = 1000000;

// Has the engine collect its garbage, where the process lets scripts ask
// for it: each printed part leaves its print layout behind, and the engine
// collects a document this large late, after several more parts.
QCoro::Task<> collectGarbage(QPointer<QWebEnginePage> page, std::chrono::milliseconds wait)
{
    co_await runScript(page, u"typeof gc === 'function' ? (gc(), 1) : 0"_s, wait);
}

// Every page of the loaded document, as many as the engine prints; `pages`
// is what the screen shows, for the time allowed.
QCoro::Task<std::optional<QByteArray>> printAll(QPointer<QWebEnginePage> page, int pages)
{
    co_return co_await InvoiceHTMLRenderer::pdf(page, QPageRanges(), pages);
}

// The `count` pages of the paginated document, printed in parts of about
// `pagesPerSlice` pages and joined; none when a part failed. Each part is
// printed whole: its pages are as many as the engine makes of it.
QCoro::Task<std::optional<QByteArray>> printPages(QPointer<QWebEnginePage> page, int count, int pagesPerSlice,
                                                  std::chrono::milliseconds wait)
{
    if (count <= pagesPerSlice)
        co_return co_await printAll(page, count);
    QList<QByteArray> parts;
    for (int first = 1; first <= count;) {
        const std::optional<double> last =
            co_await runNumberScript(page, sliceScript(first, pagesPerSlice, count), wait);
        if (!last || !(*last >= first && *last <= count))
            co_return std::nullopt;
        co_await collectGarbage(page, wait);
        const std::optional<QByteArray> part = co_await printAll(page, int(*last) - first + 1);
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

void InvoiceHTMLRenderer::prepareProcess()
{
    // The invoices' own scripts never run (InvoiceWebView), so gc() is only the printer's.
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags.isEmpty() ? flags : flags + ' ') + "--js-flags=--expose-gc");
}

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
    const std::optional<bool> loaded = co_await load(guard, file.url());
    if (!loaded)
        co_return failed(u"the document did not load in time"_s);
    if (!*loaded)
        co_return failed(u"the document could not be loaded"_s);
    co_await settle(guard);

    // The scripts that lay the whole document out take longer the longer it is.
    const auto wait = layoutWait(html.size());
    // Each layout of a long document leaves the last one's boxes to the
    // engine's collector: the load's go before the document is measured.
    if (html.size() > longDocument)
        co_await collectGarbage(guard, wait);
    if (!co_await runScript(guard, longWordsScript(), wait))
        co_return failed(u"the document could not be measured"_s);
    const qreal height = co_await measureNaturalHeight(guard, wait);
    if (height <= 0)
        co_return failed(u"the document could not be measured"_s);
    // A short document is printed as its first page, unless a row lies
    // below it or the document breaks pages itself.
    if (height <= singlePageTolerance) {
        const std::optional<PrintedDocument> document = co_await readDocument(guard, true, wait);
        if (!document)
            co_return failed(u"the document's blocks could not be read"_s);
        if (document->rowsOutside == 0 && !document->breaksPages) {
            QPageRanges first;
            first.addPage(1);
            const std::optional<QByteArray> printed = co_await pdf(guard, first);
            if (!printed)
                co_return failed(u"printing failed"_s);
            const QString mismatch = document->check(*printed, 1);
            if (!mismatch.isEmpty())
                co_return failed(mismatch);
            co_return Result{printed, QString()};
        }
    }
    // And the measuring's before it is laid out in pages.
    if (html.size() > longDocument)
        co_await collectGarbage(guard, wait);
    const std::optional<QVariant> laidOut = co_await runScript(guard, paginationScript(), wait);
    const std::optional<Layout> layout = laidOut && laidOut->typeId() == QMetaType::QString
                                             ? layoutFromJson(laidOut->toString())
                                             : std::nullopt;
    if (!layout)
        co_return failed(u"the document could not be paginated"_s);
    if (layout->pages > pagesPerSlice)
        co_await collectGarbage(guard, wait);
    const std::optional<PrintedDocument> document = co_await readDocument(guard, false, wait);
    if (!document)
        co_return failed(u"the document's blocks could not be read"_s);
    std::optional<QByteArray> printed = co_await printPages(guard, layout->pages, pagesPerSlice, wait);
    if (!printed)
        co_return failed(u"printing failed"_s);
    if (layout->labels) {
        printed = PdfPageLabels::stamp(*printed, *layout->labels);
        if (!printed)
            co_return failed(u"the printed pages could not be numbered"_s);
    }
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

QCoro::Task<std::optional<bool>> InvoiceHTMLRenderer::load(QWebEnginePage* page, QUrl url,
                                                           std::chrono::milliseconds wait)
{
    const QPointer<QWebEnginePage> guard(page);
    if (!guard)
        co_return std::nullopt;
    // Kept beside the frame: the page may end the load after the wait gave up.
    const auto ended = std::make_shared<std::optional<bool>>();
    const QMetaObject::Connection loading =
        QObject::connect(guard.data(), &QWebEnginePage::loadFinished, guard.data(), [ended](bool ok) {
            if (!*ended)
                *ended = ok;
        });
    guard->load(url);
    const bool answered = co_await awaitEnd(guard, ended, wait);
    QObject::disconnect(loading);
    if (!answered)
        co_return std::nullopt;
    const std::optional<bool> loaded = *ended;
    co_return loaded;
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
    const std::optional<QVariant> answered = co_await runScript(page, paginationScript(), wait);
    if (!answered || answered->typeId() != QMetaType::QString)
        co_return std::nullopt;
    const std::optional<Layout> layout = layoutFromJson(answered->toString());
    if (!layout)
        co_return std::nullopt;
    co_return layout->pages;
}

QCoro::Task<std::optional<QByteArray>> InvoiceHTMLRenderer::pdf(QWebEnginePage* page, QPageRanges pages,
                                                                int expectedPages)
{
    const QPointer<QWebEnginePage> guard(page);
    if (!guard)
        co_return std::nullopt;
    Answer answer;
    QPointer<Answer> receiver(&answer);
    const auto wait = printTimeout + printTimePerPage * std::max(pages.lastPage(), expectedPages);
    guard->printToPdf(
        [receiver](const QByteArray& bytes) {
            if (receiver)
                receiver->give(bytes);
        },
        a4Layout(), pages);
    if (!co_await awaitAnswer(guard, &answer, wait))
        co_return std::nullopt;
    const QByteArray bytes = answer.value()->toByteArray();
    if (bytes.isEmpty())
        co_return std::nullopt;
    co_return bytes;
}

#include "InvoiceHTMLRenderer.moc"
