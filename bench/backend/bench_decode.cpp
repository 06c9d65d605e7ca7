#include "backend/JsonBody.h"
#include "backend/JsonBytes.h"
#include "records/TaskItem.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

namespace {

// The answer of a read of `count` task rows, as the backend writes it;
// with `attachments`, each row carries an assignee, two subtasks, a position
// and a category in its JSON column.
QByteArray taskRows(int count, bool attachments)
{
    QByteArray text = "[";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        const QByteArray n = QByteArray::number(i);
        text += R"({"id":"7f1c2a9e-0000-4000-8000-)" + n.rightJustified(12, '0') + R"(",)";
        text +=
            R"("user_id":"2b4f6a10-5c3d-4e7f-9a1b-3c5d7e9f1a2b","project_id":"9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b",)";
        text += R"("title":"Task )" + n + R"(","description":"Write the chapter on invoices",)";
        text += R"("status":"in_progress","priority":"high","due_date":"2026-12-31","hourly_rate":85.5,)";
        text += R"("total_price":null,"time_spent_seconds":)" + n + ',';
        text +=
            R"("started_at":"2026-12-13T06:49:19.123456+00:00","created_at":"2026-12-01T09:00:00.5+00:00",)";
        text += R"("updated_at":"2026-12-13T06:49:19.123456+00:00","billing":null,"attachments":)";
        if (attachments) {
            text += R"({"_position":)" + n + R"(,"_category":"billable",)";
            text +=
                R"("_assignees":[{"user_id":"2b4f6a10-5c3d-4e7f-9a1b-3c5d7e9f1a2b","email":"ann@example.com"}],)";
            text +=
                R"("_subtasks":[{"id":"s1","title":"Outline","done":true},{"id":"s2","title":"Draft","done":false}]})";
        } else {
            text += "null";
        }
        text += '}';
    }
    text += ']';
    return text;
}

// What a select of the tasks table does with the answer: parse, then read every row strictly.
void decodeTaskRows(benchmark::State& state, bool attachments)
{
    const QByteArray answer = taskRows(int(state.range(0)), attachments);
    for (auto _ : state) {
        QList<TaskItem> tasks = JsonBody::decode<QList<TaskItem>>(answer);
        benchmark::DoNotOptimize(tasks);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Qt's JSON parsing alone, which decoding leaves only the texts simdjson does not read.
void parseTaskRows(benchmark::State& state)
{
    const QByteArray answer = taskRows(int(state.range(0)), true);
    for (auto _ : state) {
        QJsonValue json = Json::parse(answer);
        benchmark::DoNotOptimize(json);
    }
}

// The parsing from the bytes alone, the part of decoding that is not the records' own.
void readTaskRowBytes(benchmark::State& state)
{
    const QByteArray answer = taskRows(int(state.range(0)), true);
    for (auto _ : state) {
        const bool read = JsonBytes::read(answer, [](const Json::Value&) {});
        benchmark::DoNotOptimize(read);
    }
}

} // namespace

BENCHMARK_CAPTURE(decodeTaskRows, withAttachments, true)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeTaskRows, withoutAttachments, false)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(parseTaskRows)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(readTaskRowBytes)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
