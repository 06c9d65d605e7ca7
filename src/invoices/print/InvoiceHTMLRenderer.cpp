#include "invoices/print/InvoiceHTMLRenderer.h"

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
  var PAGE = %1, MARGIN = %2;
  var numbered = document.querySelector('[data-page-label]');
  var BAND = numbered ? %4 : 0;
  var style = document.createElement('style');
  style.textContent = '%3' +
    '*{-webkit-print-color-adjust:exact!important;print-color-adjust:exact!important}' +
    'thead,tfoot{display:table-row-group!important}footer{position:static!important}';
  (document.head || document.documentElement).appendChild(style);
  var blocks = document.querySelectorAll('table tbody tr, .hero, .parties, .bottom-grid, .totals, .terms, footer, ' +
    '.sig-cols, .sig-totals-row, .sig-wordmark');
  for (var i = 0; i < blocks.length; i++) {
    var block = blocks[i];
    var box = block.getBoundingClientRect();
    var top = box.top + window.scrollY;
    var height = box.height;
    if (!(height > 0 && height <= PAGE - BAND)) continue;
    var startPage = Math.floor(top / PAGE);
    var endPage = Math.floor((top + height - 1) / PAGE);
    var inBand = startPage > 0 && top - startPage * PAGE < BAND;
    if (endPage <= startPage && !inBand) continue;
    var push = (inBand ? startPage : endPage) * PAGE + BAND - top + MARGIN;
    if (block.tagName === 'TR') {
      var spacer = document.createElement('tr');
      var cell = document.createElement('td');
      cell.colSpan = block.cells.length || 3;
      cell.style.cssText = 'padding:0;border:none;background:transparent';
      spacer.appendChild(cell);
      spacer.style.height = push + 'px';
      block.parentNode.insertBefore(spacer, block);
    } else {
      var margin = parseFloat(getComputedStyle(block).marginTop);
      block.style.marginTop = ((isNaN(margin) ? 0 : margin) + push) + 'px';
    }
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
})())js"_s.arg(InvoiceHTMLRenderer::pageHeight)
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

// The script's result, or none when it failed, answered no number or took too long.
QCoro::Task<std::optional<double>> runNumberScript(QPointer<QWebEnginePage> page, QString script)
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
    const std::optional<QVariant> value = co_await arrival;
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

QPageLayout a4Layout()
{
    // 794 x 1123 CSS pixels at 96 per inch, in points.
    const QPageSize size(
        QSizeF(InvoiceHTMLRenderer::pageWidth * 0.75, InvoiceHTMLRenderer::pageHeight * 0.75),
        QPageSize::Point, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF());
}

} // namespace

QCoro::Task<std::optional<QByteArray>> InvoiceHTMLRenderer::loadAndPrint(QString html, QWebEnginePage* page)
{
    const QPointer<QWebEnginePage> guard(page);
    if (!guard)
        co_return std::nullopt;
    // Scroll bars would take their width from the page's layout.
    guard->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    // A failed load is printed like a finished one, and so is one that never ends.
    // Only the first end of the load is waited for: a navigation that the
    // document starts later does not end the wait again.
    auto loaded = qCoro(guard.data(), &QWebEnginePage::loadFinished, loadTimeout);
    guard->setHtml(html);
    co_await loaded;
    co_await settle(guard);

    if (co_await measureNaturalHeight(guard) <= singlePageTolerance) {
        QPageRanges firstPage;
        firstPage.addPage(1);
        co_return co_await pdf(guard, firstPage);
    }
    co_return co_await paginatedPDF(guard);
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

QCoro::Task<std::optional<QByteArray>> InvoiceHTMLRenderer::paginatedPDF(QWebEnginePage* page)
{
    const QPointer<QWebEnginePage> guard(page);
    const std::optional<double> answered = co_await runNumberScript(guard, paginationScript());
    const int count =
        answered && *answered >= 1 && *answered <= std::numeric_limits<int>::max() ? int(*answered) : 1;
    QPageRanges pages;
    pages.addRange(1, count);
    co_return co_await pdf(guard, pages);
}

QCoro::Task<std::optional<QByteArray>> InvoiceHTMLRenderer::pdf(QWebEnginePage* page, QPageRanges pages)
{
    const QPointer<QWebEnginePage> guard(page);
    if (!guard)
        co_return std::nullopt;
    Answer answer;
    QPointer<Answer> receiver(&answer);
    auto printed = qCoro(&answer, &Answer::arrived, printTimeout);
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
