// A two-page invoice printed to PDF through the web engine: the first render
// of the process (the engine starts), a warm render (aim: under 1.5 s; the
// first under 3 s), and the resident memory after 20 renders (aim: no growth
// beyond the first few). Then, when VORNELO_APP names the vornelo program,
// the same printed by its render mode, each in a process of its own, as the
// application prints, also with the pages drawn for the live preview.
#include "invoices/print/InvoiceHTMLRenderer.h"
#include "invoices/print/InvoiceWebView.h"
#include "invoices/views/InvoiceRendering.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QFile>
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
