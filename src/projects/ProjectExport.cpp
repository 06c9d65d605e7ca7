#include "projects/ProjectExport.h"

#include "pricing/Earnings.h"
#include "pricing/ProjectMoney.h"
#include "records/DayKey.h"
#include "records/IsoDate.h"
#include "records/RawEnum.h"
#include "store/AppStore.h"
#include "text/Loc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ProjectExport {

namespace {

const QString header = u"date,task,task_status,started_at,ended_at,duration_minutes,hourly_rate,earnings"_s;

QString twoDecimals(double value)
{
    return QString::asprintf("%.2f", value);
}

// The rate written for hourly work, empty for the other models.
QString hourlyRateText(const TaskItem& task, const Project& project, double defaultHourlyRate)
{
    const Billing billing = Earnings::resolve(&task, &project, defaultHourlyRate);
    if (billing.model != BillingModel::hourly)
        return {};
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

} // namespace

QString suggestedName(const QString& projectName, const QString& ending)
{
    // Quotes too: the file dialog reads quoted parts of its name field as a list of names.
    QString name = projectName;
    for (const QChar c : {u' ', u'/', u'\\', u'"'})
        name.replace(c, u'_');
    return name + ending;
}

QString csvField(const QString& text, bool quoted)
{
    QString field = text;
    static const QString formulaStarts = u"=+-@\t\r"_s;
    if (!field.isEmpty() && formulaStarts.contains(field.front()))
        field.prepend(u'\'');
    const bool needsQuotes =
        field.contains(u',') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r');
    if (!quoted && !needsQuotes)
        return field;
    field.replace(u"\""_s, u"\"\""_s);
    return u'"' + field + u'"';
}

QStringList csvRows(const Project& project, const QList<TaskItem>& tasks,
                    const QHash<QString, QList<TimeEntry>>& entriesByTask, double defaultHourlyRate,
                    const QString& extrasLabel, const QTimeZone& timeZone)
{
    QStringList lines{header};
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
            if (end && (!latestEnd || *end > *latestEnd))
                latestEnd = end;
            const std::optional<QDateTime> dayMoment = start ? start : end;
            const QString day = dayMoment ? DayKey::key(*dayMoment, timeZone) : QString();
            const double earnings = task.time_spent_seconds < 1 ? 0
                                                                : taskMoney * double(entry.duration_seconds) /
                                                                      double(task.time_spent_seconds);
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

QByteArray csvData(const Project& project, const AppStore& store, const QTimeZone& timeZone)
{
    const QStringList lines =
        csvRows(project, store.tasks().tasksByProject().value(project.id), store.entries().entriesByTask(),
                defaultRate(store), Loc::shared().t(u"earn.projectExtras"_s), timeZone);
    return lines.join(u'\n').toUtf8();
}

QByteArray jsonData(const Project& project, const QList<TaskItem>& tasks,
                    const QHash<QString, QList<TimeEntry>>& entriesByTask)
{
    QJsonArray taskList;
    for (const TaskItem& task : tasks) {
        QJsonArray entries;
        for (const TimeEntry& entry : entriesByTask.value(task.id))
            entries.append(entry.toJson());
        taskList.append(QJsonObject{{u"task"_s, task.toJson()}, {u"entries"_s, entries}});
    }
    const QJsonObject document{{u"project"_s, project.toJson()}, {u"tasks"_s, taskList}};
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

QByteArray jsonData(const Project& project, const AppStore& store)
{
    return jsonData(project, store.tasks().tasksByProject().value(project.id),
                    store.entries().entriesByTask());
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size())
        return false;
    return file.commit();
}

} // namespace ProjectExport
