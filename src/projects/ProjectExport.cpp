/*
 * Exports the tasks of a project with their time entries as CSV or JSON. history() copies the
 * tasks out of the store, gets a token and lets readHistory() fetch the entries in batches;
 * csvData() and jsonData() then turn tasks and entries into bytes without further requests, and
 * writeFile() puts bytes on disk. In the CSV, money is worked out once for the whole project and
 * then divided over the entries, with project-level extras on a last line of their own.
 */
#include "projects/ProjectExport.h"

#include "accounts/AuthStore.h"
#include "pricing/Earnings.h"
#include "pricing/ProjectMoney.h"
#include "records/DayKey.h"
#include "records/IsoDate.h"
#include "records/RawEnum.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/PagedRead.h"
#include "store/SameAccount.h"
#include "store/StoreTexts.h"
#include "text/Loc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ProjectExport {

namespace {

// The two field lists in csvRows() follow this order and must keep its eight columns.
const QString header = u"date,task,task_status,started_at,ended_at,duration_minutes,hourly_rate,earnings"_s;

QString twoDecimals(double value)
{
    // Writes a decimal point whatever the system's locale, so an amount never brings in a comma
    // that would split its column.
    return QString::asprintf("%.2f", value);
}

// The rate written for hourly work, empty for the other models.
QString hourlyRateText(const TaskItem& task, const Project& project, double defaultHourlyRate)
{
    const Billing billing = Earnings::resolve(&task, &project, defaultHourlyRate);
    if (billing.model != BillingModel::hourly)
        return {};
    // The resolved rate goes first; without a usable one the legacy rate is taken, and if that is
    // not a number the column reads "0.00".
    if (Earnings::isUsableRate(billing.unit_price))
        return twoDecimals(*billing.unit_price);
    const double legacy = Earnings::legacyRate(&task, &project, defaultHourlyRate);
    return twoDecimals(std::isnan(legacy) ? 0 : legacy);
}

double defaultRate(const AppStore& store)
{
    const std::optional<Profile>& profile = store.profile();
    return profile && profile->default_hourly_rate ? *profile->default_hourly_rate : 0;
}

// The entries of some tasks; few enough ids for one request's address.
QueryItems entriesOfTasksQuery(const QStringList& taskIds)
{
    // For the ids a and b the filter reads "in.(a,b)".
    return {{u"select"_s, u"*"_s}, {u"task_id"_s, u"in.("_s + taskIds.join(u',') + u')'}};
}

constexpr qsizetype exportTasksPerRequest = 100;

} // namespace

QCoro::Task<History> readHistory(QList<TaskItem> tasks, QString token, qint64 pageSize)
{
    History history;
    QStringList ids;
    for (const TaskItem& task : tasks) {
        // Seeds an empty list for each task and drops repeated ids; an id landing in two batches
        // would have its entries appended twice.
        if (!history.entriesByTask.contains(task.id)) {
            history.entriesByTask.insert(task.id, {});
            ids.append(task.id);
        }
    }
    // 250 ids make three requests, of 100, 100 and 50; mid() cuts the last one short by itself. No
    // tasks means no request.
    for (qsizetype from = 0; from < ids.size(); from += exportTasksPerRequest) {
        const QList<TimeEntry> entries = co_await PagedRead::selectNewestFirst<TimeEntry>(
            u"time_entries"_s, token, entriesOfTasksQuery(ids.mid(from, exportTasksPerRequest)), pageSize);
        // All entries of a task come from the same batch, so its list keeps the order in which the
        // read returned them.
        for (const TimeEntry& entry : entries)
            history.entriesByTask[entry.task_id].append(entry);
    }
    // Moved only now, as the loop at the top still reads the tasks.
    history.tasks = std::move(tasks);
    co_return history;
}

QCoro::Task<std::optional<History>> history(Project project, AppStore& store, AuthStore& auth)
{
    const Alive alive(&store, &auth);
    const SameAccount account(auth);
    // Tasks and page size are copied before the first wait: later changes in the store do not mix
    // into the export, and the store may be gone by then. An unknown project gives an empty list.
    const QList<TaskItem> tasks = store.tasks().tasksByProject().value(project.id);
    const qint64 pageSize = store.pageSize();
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !account || !token)
        co_return std::nullopt;
    try {
        History read = co_await readHistory(tasks, *token, pageSize);
        // What was read for an account that is no longer signed in is dropped, not exported.
        if (!alive || !account)
            co_return std::nullopt;
        co_return read;
    } catch (...) {
        // The store is written to only if it still exists and the failure still concerns the same
        // account.
        if (alive && account)
            store.setLastError(StoreTexts::failure(StoreTexts::exportProjectFailed()));
        co_return std::nullopt;
    }
}

QString suggestedName(const QString& projectName, const QString& ending)
{
    // Quotes too: the file dialog reads quoted parts of its name field as a list of names.
    QString name = projectName;
    // Each listed character becomes one underscore: My "A/B" plan with the ending .csv gives
    // My__A_B__plan.csv. The ending is added afterwards and stays as given.
    for (const QChar c : {u' ', u'/', u'\\', u'"'})
        name.replace(c, u'_');
    return name + ending;
}

QString csvField(const QString& text, bool quoted)
{
    QString field = text;
    static const QString formulaStarts = u"=+-@\t\r"_s;
    // Spreadsheets may run text with such a start as a formula; the apostrophe makes it plain
    // text. It is added before the quoting so that it ends up inside the quotes: =SUM(1,2) becomes
    // "'=SUM(1,2)".
    if (!field.isEmpty() && formulaStarts.contains(field.front()))
        field.prepend(u'\'');
    const bool needsQuotes =
        field.contains(u',') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r');
    if (!quoted && !needsQuotes)
        return field;
    // Quotes inside a quoted field are doubled, as CSV readers expect: a"b becomes "a""b".
    field.replace(u"\""_s, u"\"\""_s);
    return u'"' + field + u'"';
}

QStringList csvRows(const Project& project, const QList<TaskItem>& tasks,
                    const QHash<QString, QList<TimeEntry>>& entriesByTask, double defaultHourlyRate,
                    const QString& extrasLabel, const QTimeZone& timeZone)
{
    QStringList lines{header};
    // Computed over all tasks at once, because the result also holds poolExtra, money that belongs
    // to the project and not to one task.
    const Earnings::ProjectMoney money =
        Earnings::projectMoney(&project, tasks, nullptr, defaultHourlyRate, Earnings::completedOnly);
    std::optional<QDateTime> latestEnd;

    for (const TaskItem& task : tasks) {
        const QList<TimeEntry> entries = entriesByTask.value(task.id);
        if (entries.isEmpty())
            continue;
        const QString rate = hourlyRateText(task, project, defaultHourlyRate);
        const double taskMoney = money.byTask.value(task.id, 0);
        for (const TimeEntry& entry : entries) {
            const std::optional<QDateTime> start = isoDate(entry.started_at);
            const std::optional<QDateTime> end = isoDate(entry.ended_at);
            // Tracked across all tasks, since it later dates the line for the extras; entries
            // whose end cannot be read do not count.
            if (end && (!latestEnd || *end > *latestEnd))
                latestEnd = end;
            // The day comes from the start, or from the end if the start cannot be read; with
            // neither, the column stays empty.
            const std::optional<QDateTime> dayMoment = start ? start : end;
            const QString day = dayMoment ? DayKey::key(*dayMoment, timeZone) : QString();
            // Each entry gets its share by time: with 100 for a task of 3600 seconds, an entry of
            // 900 seconds earns 25.00. The divisor is the task's own total, so shares add up to
            // the task's money only if its entries add up to that total. A total below 1 gives 0
            // and avoids dividing by zero.
            const double earnings = task.time_spent_seconds < 1 ? 0
                                                                : taskMoney * double(entry.duration_seconds) /
                                                                      double(task.time_spent_seconds);
            // Rate and earnings skip csvField(), which would put an apostrophe before the minus
            // sign of a negative amount.
            const QStringList fields{day,
                                     csvField(task.title, true),
                                     csvField(toRaw(task.status)),
                                     csvField(entry.started_at),
                                     csvField(entry.ended_at),
                                     QString::number(entry.duration_seconds / 60),
                                     rate,
                                     twoDecimals(earnings)};
            lines.append(fields.join(u','));
        }
    }

    // The line needs a day, so without any readable end time it is left out. Status, times and
    // rate stay empty and the minutes are 0, which keeps the column count and adds no working
    // time.
    if (money.poolExtra != 0 && latestEnd) {
        const QStringList fields{DayKey::key(*latestEnd, timeZone),
                                 csvField(extrasLabel, true),
                                 QString(),
                                 QString(),
                                 QString(),
                                 u"0"_s,
                                 QString(),
                                 twoDecimals(money.poolExtra)};
        lines.append(fields.join(u','));
    }
    return lines;
}

QByteArray csvData(const Project& project, const History& history, const AppStore& store,
                   const QTimeZone& timeZone)
{
    const QStringList lines = csvRows(project, history.tasks, history.entriesByTask, defaultRate(store),
                                      Loc::shared().t(u"earn.projectExtras"_s), timeZone);
    // Line breaks stand between the lines only; the last one has none after it.
    return lines.join(u'\n').toUtf8();
}

QByteArray jsonData(const Project& project, const QList<TaskItem>& tasks,
                    const QHash<QString, QList<TimeEntry>>& entriesByTask)
{
    QJsonArray taskList;
    for (const TaskItem& task : tasks) {
        QJsonArray entries;
        // A task missing from the hash yields an empty list, so it still appears with an empty
        // "entries" array, whereas the CSV has no line for it.
        for (const TimeEntry& entry : entriesByTask.value(task.id))
            entries.append(entry.toJson());
        taskList.append(QJsonObject{{u"task"_s, task.toJson()}, {u"entries"_s, entries}});
    }
    const QJsonObject document{{u"project"_s, project.toJson()}, {u"tasks"_s, taskList}};
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

bool writeFile(const QString& path, const QByteArray& data)
{
    // Data goes to a temporary file that replaces the target only on commit(). Returning early
    // discards it, so a failed export leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write counts as a failure too, so that a cut-off export never replaces the target.
    if (file.write(data) != data.size())
        return false;
    return file.commit();
}

} // namespace ProjectExport
