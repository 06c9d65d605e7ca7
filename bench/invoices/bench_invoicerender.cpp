// A two-page invoice printed to PDF through the web engine: the first render
// of the process (the engine starts), a warm render (aim: under 1.5 s; the
// first under 3 s), and the resident memory after 20 renders (aim: no growth
// beyond the first few). Then, when VORNELO_APP names the vornelo program,
// the same printed by its render mode, each in a process of its own, as the
// application prints, also with the pages drawn for the live preview. Last,
// long invoices of the application's rows printed by the render mode: the
// seconds, the peak resident memory of the render processes together and the
// processor time they took (which a busy machine's seconds do not show), for
// 2,500 rows in an AI-made design as the designer stores it and in the
// signature layout (and, with VORNELO_BENCH_LONG_INVOICES set, 8,533 in
// those two and 20,000 in every design; aim: time and memory in proportion
// to the rows, 20,000 rows within 2 GB in every design).
#include "design/TemplateGrid.h"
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
#include <unistd.h>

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

// An AI-made design as the designer stores it: a page of its own style with
// the lines' table, the totals and a footer, put on the A4 grid.
QString aiMadeDesign()
{
    return TemplateGrid::enforceHeaderFooterGrid(
        u"<!doctype html><html><head><style>"
        ":root{--ink:{{ink}};--muted:{{muted}};--accent:{{accent}};--border:{{border}}}"
        "body{margin:0;font:12px/1.45 '{{body_font}}',sans-serif;color:var(--ink)}"
        "header{padding:40px 44px 16px;border-bottom:3px solid var(--accent)}"
        "header h1{font:700 26px '{{display_font}}',serif;margin:0}"
        "main{padding:16px 44px}"
        "table{width:100%;border-collapse:collapse}"
        "th{font-size:9px;letter-spacing:1.2px;text-transform:uppercase;color:var(--muted);text-align:left;"
        "padding:8px 0;border-bottom:1px solid var(--border)}"
        "td{padding:9px 0;border-bottom:1px solid var(--border);vertical-align:top}"
        ".desc{padding-right:16px}.line-sub{font-size:10px;color:var(--muted);margin-top:2px}"
        ".qty,.amt{text-align:right;white-space:nowrap;padding-left:12px}.amt{font-weight:600;"
        "font-variant-numeric:tabular-nums}"
        ".totals{margin:18px 0 0 auto;width:260px}.totals div{display:flex;justify-content:space-between;"
        "padding:4px 0}.grand{font-weight:700;font-size:15px;border-top:2px solid var(--accent)}"
        "</style></head><body>"
        "<header><h1>Factuur {{number}}</h1><div>{{company}} · {{issued}}</div></header>"
        "<main><table><thead><tr><th>Omschrijving</th><th class='qty'>Aantal</th><th class='amt'>Bedrag</th>"
        "</tr></thead><tbody>{{line_rows_html}}</tbody></table>"
        "<div class='totals'><div><span>Subtotaal</span><span>{{subtotal}}</span></div>{{vat_rows_html}}"
        "<div class='grand'><span>Totaal</span><span>{{grand}}</span></div></div></main>"
        "<footer><div>{{company}}</div><div>IBAN {{iban}}</div></footer></body></html>"_s);
}

// An invoice of `rows` rows in the application's own row markup: in the
// built-in layouts a task and under it its note and rate; in the AI-made
// design a task and its rate, every fifth task's title over three lines (as
// the issue measured it: 20,000 rows, 4.5 million characters).
InvoiceRenderInputs longInvoice(int rows, InvoiceLayout layout)
{
    const bool aiMade = layout == InvoiceLayout::aiCustom;
    InvoiceRenderInputs inputs = twoPageInvoice();
    inputs.draft.lines.clear();
    for (int i = 1; i <= rows; ++i) {
        DraftLine line;
        line.title = u"Task %1: review of the harbour pages"_s.arg(i);
        if (aiMade && i % 5 == 0)
            line.title +=
                u", the ferry timetable and the booking forms of the harbour office, with the second "
                "round of edits to the quay pages, the old town's walking routes and the terminals' "
                "opening hours"_s;
        if (!aiMade)
            line.description = u"Harbour pages, second round of edits"_s;
        line.hours = 1.5;
        line.rate = 70;
        line.unit = u"uur"_s;
        line.amount = 105;
        inputs.draft.lines.append(line);
    }
    if (aiMade)
        inputs.customHTML = aiMadeDesign();
    else
        inputs.customHTML.reset();
    inputs.layout = layout;
    return inputs;
}

// A process and all it started, sampled: their resident memory together, and
// the processor time each has used so far.
struct ProcessTreeSample
{
    qint64 residentKilobytes = 0;
    QHash<qint64, double> processorSeconds; // by process id
};

ProcessTreeSample sampleProcessTree(qint64 root)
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
    static const double ticksPerSecond = double(::sysconf(_SC_CLK_TCK));
    ProcessTreeSample sample;
    QList<qint64> pending{root};
    while (!pending.isEmpty()) {
        const qint64 pid = pending.takeLast();
        pending.append(children.values(pid));
        QFile status(u"/proc/%1/status"_s.arg(pid));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("VmRSS:"))
                    sample.residentKilobytes += line.mid(6).trimmed().split(' ').value(0).toLongLong();
            }
        }
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            sample.processorSeconds.insert(pid, (fields.value(11).toDouble() + fields.value(12).toDouble()) /
                                                    ticksPerSecond);
        }
    }
    return sample;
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
    // The last time each process of the tree was seen: the work of a busy
    // machine's print, which its seconds by the clock do not show.
    QHash<qint64, double> processorSeconds;
    for (auto _ : state) {
        QProcess process;
        process.start(program, {u"--render-invoice"_s, input, output});
        while (!process.waitForFinished(100)) {
            const ProcessTreeSample sample = sampleProcessTree(process.processId());
            peak = std::max(peak, sample.residentKilobytes);
            processorSeconds.insert(sample.processorSeconds);
        }
        if (process.exitCode() != 0)
            state.SkipWithError(process.readAllStandardError().right(300).constData());
    }
    QPdfDocument printed;
    printed.load(output);
    state.SetLabel(InvoiceLayouts::rawName(layout).toStdString());
    state.counters["characters"] = double(html.size());
    state.counters["pages"] = printed.pageCount();
    state.counters["peak_MB"] = double(peak) / 1024;
    double worked = 0;
    for (const double seconds : std::as_const(processorSeconds))
        worked += seconds;
    state.counters["processor_s"] = worked;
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
