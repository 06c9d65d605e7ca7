#include "store/AppStore.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// `count` tasks in 50 projects with titles of three to six words from a
// small vocabulary, so that many titles share words, as a busy account's do.
QHash<QString, QList<TaskItem>> busyAccount(int count)
{
    static const QStringList words{
        u"header"_s, u"footer"_s,  u"invoice"_s, u"export"_s, u"layout"_s, u"logo"_s,    u"review"_s,
        u"client"_s, u"meeting"_s, u"fix"_s,     u"design"_s, u"copy"_s,   u"images"_s,  u"deploy"_s,
        u"server"_s, u"report"_s,  u"plan"_s,    u"draft"_s,  u"brief"_s,  u"website"_s, u"pricing"_s};
    QRandomGenerator random(11);
    QHash<QString, QList<TaskItem>> lists;
    for (int i = 0; i < count; ++i) {
        TaskItem task;
        task.id = QStringLiteral("task-%1").arg(i);
        task.project_id = QStringLiteral("project-%1").arg(i % 50);
        QStringList title;
        for (int w = 0, n = 3 + random.bounded(4); w < n; ++w)
            title.append(words.at(random.bounded(words.size())));
        task.title = title.join(u' ');
        task.time_spent_seconds = random.bounded(36000);
        lists[task.project_id].append(task);
    }
    return lists;
}

// The duration hint is worked out on every change of a typed title.
void estimateWhileTyping(benchmark::State& state)
{
    const QHash<QString, QList<TaskItem>> lists = busyAccount(int(state.range(0)));
    const QString typed = QStringLiteral("Fix the invoice export layout");
    for (auto _ : state)
        benchmark::DoNotOptimize(AssistantArea::estimate(typed, lists));
}

} // namespace

BENCHMARK(estimateWhileTyping)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
