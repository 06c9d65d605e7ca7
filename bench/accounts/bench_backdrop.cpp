#include "accounts/AuthStore.h"
#include "accounts/views/AuthBackdrop.h"
#include "accounts/views/SignInScreen.h"
#include "store/AppStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <ctime>

// The backdrop repaints the clock's arc 30 times a second, the ring and the
// whole clock 10 times and the whole area, glows included, once. A second of
// animation should cost only a few percent of one core: BM_SignInScreenShown
// measures that share ("core_share", 0.03 is 3 %) for the sign-in screen in a
// window of 1100 × 800 points; the others time the three kinds of frame.

namespace {

constexpr QSize windowSize(1100, 800);

struct Canvas
{
    AuthBG ground;
    QImage image{windowSize, QImage::Format_ARGB32_Premultiplied};

    Canvas() { ground.resize(windowSize); }
};

void BM_AnimationSecond(benchmark::State& state)
{
    Canvas canvas;
    AuthBackdrop* backdrop = canvas.ground.backdrop();
    int flip = 0;
    for (auto _ : state) {
        for (int tick = 1; tick <= AuthBackdrop::framesPerSecond; ++tick) {
            const AuthBackdrop::Frame frame = backdrop->frame();
            if (tick % AuthBackdrop::everythingEvery == 0) {
                // A size change drops the cached ground and glows, as the refresh does.
                canvas.ground.resize(windowSize + QSize(flip ^= 1, 0));
                canvas.ground.render(&canvas.image);
            } else if (tick % AuthBackdrop::ringAndClockEvery == 0) {
                canvas.ground.render(&canvas.image, QPoint(), backdrop->ringAndClockBounds(frame));
            } else {
                canvas.ground.render(&canvas.image, QPoint(), QRegion(backdrop->arcBounds(frame)));
            }
        }
        benchmark::DoNotOptimize(canvas.image.constBits());
    }
    state.counters["core_share"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimationSecond)->Unit(benchmark::kMillisecond);

// One frame of the ring and the whole clock.
void BM_RingAndClockFrame(benchmark::State& state)
{
    Canvas canvas;
    canvas.ground.render(&canvas.image);
    const QRegion moving = canvas.ground.backdrop()->ringAndClockBounds(canvas.ground.backdrop()->frame());
    for (auto _ : state) {
        canvas.ground.render(&canvas.image, QPoint(), moving);
        benchmark::DoNotOptimize(canvas.image.constBits());
    }
}
BENCHMARK(BM_RingAndClockFrame)->Unit(benchmark::kMillisecond);

// One frame of the clock's arc.
void BM_ArcFrame(benchmark::State& state)
{
    Canvas canvas;
    canvas.ground.render(&canvas.image);
    const QRegion moving(canvas.ground.backdrop()->arcBounds(canvas.ground.backdrop()->frame()));
    for (auto _ : state) {
        canvas.ground.render(&canvas.image, QPoint(), moving);
        benchmark::DoNotOptimize(canvas.image.constBits());
    }
}
BENCHMARK(BM_ArcFrame)->Unit(benchmark::kMillisecond);

// One frame of the whole area with the glows drawn afresh.
void BM_GlowFrame(benchmark::State& state)
{
    Canvas canvas;
    int flip = 0;
    for (auto _ : state) {
        canvas.ground.resize(windowSize + QSize(flip ^= 1, 0));
        canvas.ground.render(&canvas.image);
        benchmark::DoNotOptimize(canvas.image.constBits());
    }
}
BENCHMARK(BM_GlowFrame)->Unit(benchmark::kMillisecond);

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The sign-in screen left on its own for a second, as a user sees it before
// typing: all the process does is animate. "core_share" is the processor time
// of all its threads over the wall-clock time.
void BM_SignInScreenShown(benchmark::State& state)
{
    AuthStore auth;
    AppStore store;
    SignInScreen screen(auth, store);
    screen.resize(windowSize);
    screen.show();
    QEventLoop settle;
    QTimer::singleShot(1500, &settle, &QEventLoop::quit); // past the entrance
    settle.exec();
    PaintCounter painted;
    screen.backdrop()->installEventFilter(&painted);
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpuBefore = processSeconds();
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double elapsed = double(clock.nsecsElapsed()) / 1e9;
        cpu += processSeconds() - cpuBefore;
        wall += elapsed;
        state.SetIterationTime(elapsed);
    }
    state.counters["core_share"] = cpu / wall;
    // Proof that the backdrop really moved while it was measured.
    state.counters["frames_per_second"] = painted.count / wall;
}
BENCHMARK(BM_SignInScreenShown)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
