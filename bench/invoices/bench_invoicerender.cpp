// A two-page invoice printed to PDF through the web engine: the first render
// of the process (the engine starts), a warm render (aim: under 1.5 s; the
// first under 3 s), and the resident memory after 20 renders (aim: no growth
// beyond the first few). Then, when VORNELO_APP names the vornelo program,
// the same printed by its render mode, each in a process of its own, as the
// application prints, also with the pages drawn for the live preview. Last,
// long invoices of two-line rows printed by the render mode: the seconds and
// the peak resident memory of the render processes together, for 2,500 rows
// in an AI-made design and in the signature layout (and, with
// VORNELO_BENCH_LONG_INVOICES set, 8,533 in those two and 20,000 in every
// design; aim: time and memory in proportion to the rows, 20,000 rows within
// 2 GB in every design).
#include "invoices/InvoiceLayout.h"
#include "invoices/print/InvoiceHTMLRenderer.h"
#include "invoices/print/InvoiceWebView.h"
#include "invoices/views/InvoiceRendering.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

InvoiceRenderInputs twoPageInvoice()
{
    InvoiceRenderInputs inputs;
    const QTimeZone amsterdam("Europe/Amsterdam");
    inputs.draft.projectName = u"Harbour redesign"_s;
    inputs.draft.from = QDateTime(QDate(2026, 3, 1), QTime(9, 0), amsterdam);
    inputs.draft.to = QDateTime(QDate(2026, 3, 31), QTime(17, 0), amsterdam);
    for (int i = 1; i <= 30; ++i) {
        DraftLine line;
        line.title = u"Task %1"_s.arg(i);
        line.hours = 2;
        line.rate = 85;
        line.unit = u"uur"_s;
        line.amount = 170;
        inputs.draft.lines.append(line);
    }
    InvoiceStyle style;
    style.company = u"Studio Noord"_s;
    style.iban = u"NL91ABNA0417164300"_s;
    inputs.style = style;
    inputs.layout = InvoiceLayout::boldDark;
    inputs.metadata.number = u"2026-014"_s;
    inputs.metadata.issued = QDateTime(QDate(2026, 4, 2), QTime(10, 0), amsterdam);
    inputs.metadata.vatRate = 21;
    inputs.metadata.vatAmount = 1071;
    return inputs;
}

// On a web view of this process, or, with `inChild`, by the render program,
// which draws the pages `pageWidth` pixels wide too when that is positive.
std::optional<QByteArray> renderOnce(bool inChild = false, int pageWidth = 0)
{
    std::optional<QByteArray> pdf;
    bool done = false;
    auto task = [&]() -> QCoro::Task<> {
        if (inChild) {
            const std::optional<InvoicePrint> printed =
                co_await InvoiceRendering::printWithPages(twoPageInvoice(), pageWidth);
            if (printed && printed->pages.size() == (pageWidth > 0 ? 2 : 0))
                pdf = printed->pdf;
        } else {
            const InvoiceWebView view;
            pdf = co_await InvoiceHTMLRenderer::loadAndPrint(InvoiceRendering::html(twoPageInvoice()),
                                                             view.page());
        }
        done = true;
    }();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return pdf;
}

double residentMegabytes()
{
    QFile status(u"/proc/self/statm"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024 * 1024) : 0;
}

void firstRender(benchmark::State& state)
{
    for (auto _ : state) {
        if (!renderOnce())
            state.SkipWithError("no PDF");
    }
}

void warmRender(benchmark::State& state)
{
    for (auto _ : state) {
        if (!renderOnce())
            state.SkipWithError("no PDF");
    }
}

// The render program's prints; this process never starts the web engine for them.
void renderInChildProcess(benchmark::State& state)
{
    InvoiceRendering::setRenderProgram(qEnvironmentVariable("VORNELO_APP"));
    for (auto _ : state) {
        if (InvoiceRendering::renderProgram().isEmpty()) {
            state.SkipWithError("VORNELO_APP names no program");
            break;
        }
        if (!renderOnce(true, int(state.range(0))))
            state.SkipWithError("no PDF");
    }
    InvoiceRendering::setRenderProgram(QString());
}

void memoryAfterRenders(benchmark::State& state)
{
    for (auto _ : state) {
        // The engine's own caches fill over the first renders.
        renderOnce();
        renderOnce();
        const double start = residentMegabytes();
        for (int i = 0; i < state.range(0); ++i)
            renderOnce();
        const double end = residentMegabytes();
        state.counters["rss_start_MB"] = start;
        state.counters["rss_end_MB"] = end;
        state.counters["growth_MB"] = end - start;
    }
}

// An invoice of `rows` rows in the application's own two-line row markup (a
// task, and under it its note and rate), in an AI-made template or in one of
// the built-in layouts.
InvoiceRenderInputs longInvoice(int rows, InvoiceLayout layout)
{
    InvoiceRenderInputs inputs = twoPageInvoice();
    inputs.draft.lines.clear();
    for (int i = 1; i <= rows; ++i) {
        DraftLine line;
        line.title = u"Task %1: review of the harbour pages"_s.arg(i);
        line.description = u"Harbour pages, second round of edits"_s;
        line.hours = 1.5;
        line.rate = 70;
        line.unit = u"uur"_s;
        line.amount = 105;
        inputs.draft.lines.append(line);
    }
    inputs.customHTML =
        u"<!doctype html><html><head><style>body{margin:0;padding:40px;font:12px/1.4 sans-serif}"
        "table{width:100%;border-collapse:collapse}td{padding:10px 0;border-bottom:1px solid #ddd}"
        ".line-sub{font-size:10px;color:#888;margin-top:3px}.qty,.amt{text-align:right}</style></head>"
        "<body><h1>Factuur {{number}}</h1><table><tbody>{{line_rows_html}}</tbody></table>"
        "<p>Totaal {{grand}}</p></body></html>"_s;
    if (layout != InvoiceLayout::aiCustom)
        inputs.customHTML.reset();
    inputs.layout = layout;
    return inputs;
}

// The resident memory of a process and all it started, in kilobytes.
qint64 treeResidentKilobytes(qint64 root)
{
    QMultiHash<qint64, qint64> children;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat(u"/proc/%1/stat"_s.arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children.insert(fields[1].toLongLong(), pid);
    }
    qint64 total = 0;
    QList<qint64> pending{root};
    while (!pending.isEmpty()) {
        const qint64 pid = pending.takeLast();
        pending.append(children.values(pid));
        QFile status(u"/proc/%1/status"_s.arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                total += line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return total;
}

void longInvoiceInRenderMode(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const auto layout = InvoiceLayout(state.range(1));
    const QString program = qEnvironmentVariable("VORNELO_APP");
    if (program.isEmpty()) {
        state.SkipWithError("VORNELO_APP names no program");
        return;
    }
    QTemporaryDir folder;
    const QString input = folder.filePath(u"invoice.html"_s);
    const QString output = folder.filePath(u"invoice.pdf"_s);
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the invoice");
        return;
    }
    const QString html = InvoiceRendering::html(longInvoice(rows, layout));
    file.write(html.toUtf8());
    file.close();
    qint64 peak = 0;
    for (auto _ : state) {
        QProcess process;
        process.start(program, {u"--render-invoice"_s, input, output});
        while (!process.waitForFinished(100))
            peak = std::max(peak, treeResidentKilobytes(process.processId()));
        if (process.exitCode() != 0)
            state.SkipWithError(process.readAllStandardError().right(300).constData());
    }
    QPdfDocument printed;
    printed.load(output);
    state.SetLabel(InvoiceLayouts::rawName(layout).toStdString());
    state.counters["characters"] = double(html.size());
    state.counters["pages"] = printed.pageCount();
    state.counters["peak_MB"] = double(peak) / 1024;
}

} // namespace

// Registered in this order: the first render is the first of the process.
BENCHMARK(firstRender)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(warmRender)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(memoryAfterRenders)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(renderInChildProcess)
    ->Name("firstRenderInChildProcess")
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(renderInChildProcess)
    ->Name("warmRenderInChildProcess")
    ->Arg(0)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
// As the live preview asks on a pane 600 pixels wide: the pages drawn as pictures beside the PDF.
BENCHMARK(renderInChildProcess)
    ->Name("warmRenderWithPagesInChildProcess")
    ->Arg(600)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The longer invoices take minutes and 2 GB: only when asked for. The
    // second argument picks the design (an InvoiceLayout).
    const auto ai = int(InvoiceLayout::aiCustom);
    const auto signature = int(InvoiceLayout::signatureEditorial);
    benchmark::internal::Benchmark* longInvoices =
        benchmark::RegisterBenchmark("longInvoiceInRenderMode", longInvoiceInRenderMode)
            ->ArgNames({"rows", "layout"})
            ->Args({2500, ai})
            ->Args({2500, signature});
    if (qEnvironmentVariableIsSet("VORNELO_BENCH_LONG_INVOICES")) {
        longInvoices->Args({8533, ai})->Args({8533, signature});
        for (const InvoiceLayout layout : InvoiceLayouts::all())
            longInvoices->Args({20000, int(layout)});
    }
    longInvoices->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
