#include "BusyAccountSeed.h"
#include "accounts/AuthStore.h"
#include "records/TaskItem.h"
#include "records/TimeEntry.h"
#include "store/AppStore.h"
#include "store/InvoiceSaver.h"
#include "support/Await.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int lineCount = 200;
constexpr int entriesPerTask = 2;

// A signed-in user with one project of 200 tasks, each with two logged entries.
class Account
{
public:
    bool start()
    {
        if (!m_server.start())
            return false;
        qputenv("SUPABASE_URL", m_server.url().toString().toUtf8());
        qputenv("SUPABASE_ANON_KEY", m_server.anonKey().toUtf8());
        m_auth = std::make_unique<AuthStore>();
        const AuthStore::RegisterResult result = awaitTask(m_auth->registerAccount(
            QStringLiteral("invoicer@example.com"), QStringLiteral("a long bench password"), std::nullopt));
        if (result.kind() != AuthStore::RegisterResult::Kind::signedIn)
            return false;
        m_token = awaitTask(m_auth->validToken(30)).value_or(QString());
        tasks = BusyAccountSeed::projectsWithTasks(m_token, 1, lineCount);
        QJsonArray rows;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        int n = 0;
        for (const TaskItem& task : tasks) {
            for (int e = 0; e < entriesPerTask; ++e) {
                const QDateTime end = now.addSecs(-60 * (++n));
                rows.append(
                    QJsonObject{{QStringLiteral("task_id"), task.id},
                                {QStringLiteral("project_id"), task.project_id},
                                {QStringLiteral("started_at"), end.addSecs(-1800).toString(Qt::ISODate)},
                                {QStringLiteral("ended_at"), end.toString(Qt::ISODate)},
                                {QStringLiteral("duration_seconds"), 1800}});
            }
        }
        entries = BusyAccountSeed::insert<TimeEntry>(QStringLiteral("time_entries"), m_token, rows);
        return tasks.size() == lineCount && entries.size() == rows.size();
    }

    AuthStore& auth() { return *m_auth; }
    const QString& token() const { return m_token; }

    QList<TaskItem> tasks;
    QList<TimeEntry> entries;

private:
    TestServer m_server;
    std::unique_ptr<AuthStore> m_auth;
    QString m_token;
};

std::unique_ptr<Account> account;

InvoiceSaveRequest request()
{
    InvoiceSaveRequest request;
    QHash<QString, Earnings::ComposerTask> byTask;
    for (const TaskItem& task : account->tasks) {
        Earnings::BuiltLine line;
        line.title = task.title;
        line.quantity = 1;
        line.unit = QStringLiteral("hours");
        line.unitPrice = 80;
        line.amount = 80;
        line.taskId = task.id;
        line.vatRate = 0.21;
        request.lines.append(line);
        byTask[task.id].task = task;
    }
    for (const TimeEntry& entry : account->entries)
        byTask[entry.task_id].entryIds.append(entry.id);
    request.tasks = byTask.values();
    request.vat = Earnings::computeVat(request.lines, std::nullopt, 21.0);
    return request;
}

// Saving an invoice of 200 lines billing 400 entries: its number, the
// invoice row, the lines, the entry links, the PDF upload, the path and the
// billed sets read again. The PDF is made beforehand (rendering has its own
// benchmark); the invoice is deleted again outside the timing.
void BM_SaveInvoice(benchmark::State& state)
{
    AppStore store;
    awaitTask(store.sync().refreshAll(account->auth()));
    InvoiceSaver saver(store);
    const InvoiceSaveRequest saved = request();
    const QByteArray pdf = QByteArray("%PDF-1.4\n") + QByteArray(120 * 1024, 'x');
    const InvoicePdfRender render = [pdf](QString) -> QCoro::Task<QByteArray> { co_return pdf; };
    for (auto _ : state) {
        const InvoiceSaveOutcome outcome = awaitTask(saver.save(saved, render, account->auth()));
        state.PauseTiming();
        if (!outcome.invoice) {
            state.SkipWithError("the save failed");
            return;
        }
        const QueryItems byId{{QStringLiteral("id"), QStringLiteral("eq.") + outcome.invoice->id}};
        awaitTask(Supabase::shared().deleteFrom(QStringLiteral("invoices"), account->token(), byId));
        awaitTask(store.billing().reloadBilledEntrySet(account->auth()));
        state.ResumeTiming();
    }
    state.counters["lines"] = lineCount;
}
BENCHMARK(BM_SaveInvoice)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    account = std::make_unique<Account>();
    if (!account->start()) {
        std::fprintf(stderr, "bench_store_invoice_save: the server could not be started and filled\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    account.reset();
    return 0;
}
