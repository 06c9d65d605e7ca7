#include "tasks/InspectorRecap.h"

#include "records/IsoDate.h"
#include "store/Formats.h"
#include "text/BoardTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace InspectorRecap {

namespace {

constexpr qint64 weekSeconds = 7 * 24 * 3600;

QString text(const char* key, const QString& lang)
{
    return inspectorRecapText(QString::fromLatin1(key), lang);
}

} // namespace

Facts facts(const AssistantArea::RecapInputs& inputs)
{
    QHash<QString, QString> projectNames;
    for (const Project& project : inputs.work.projects)
        projectNames.insert(project.id, project.name);
    Facts result;
    QHash<QString, qint64> byProject;
    QSet<QDate> days;
    QSet<QString> counted;
    for (const TimeEntry& entry : inputs.work.entries) {
        const std::optional<QDateTime> ended = isoDate(std::optional(entry.ended_at));
        if (!ended || counted.contains(entry.id))
            continue;
        counted.insert(entry.id);
        const qint64 age = ended->secsTo(inputs.now);
        if (age < 0)
            continue;
        if (age < weekSeconds) {
            result.lastWeekSeconds += entry.duration_seconds;
            byProject[entry.project_id] += entry.duration_seconds;
            days.insert(ended->toTimeZone(inputs.zone).date());
        } else if (age < 2 * weekSeconds) {
            result.weekBeforeSeconds += entry.duration_seconds;
        }
    }
    result.daysWorked = int(days.size());
    for (auto it = byProject.cbegin(); it != byProject.cend(); ++it)
        result.projects.append({projectNames.value(it.key(), it.key()), it.value()});
    std::sort(result.projects.begin(), result.projects.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    return result;
}

QString fixedText(const Facts& facts, const QString& lang)
{
    if (facts.lastWeekSeconds < 60)
        return text("recapNothing", lang);
    QString sentences = TextFill::braces(text("recapTracked", lang),
                                         {{QStringLiteral("time"), formatHM(facts.lastWeekSeconds)},
                                          {QStringLiteral("days"), QString::number(facts.daysWorked)},
                                          {QStringLiteral("before"), formatHM(facts.weekBeforeSeconds)}});
    if (!facts.projects.isEmpty()) {
        sentences +=
            u' ' + TextFill::braces(text("recapMost", lang),
                                    {{QStringLiteral("project"), facts.projects.first().first},
                                     {QStringLiteral("time"), formatHM(facts.projects.first().second)}});
    }
    return sentences;
}

QString factsText(const Facts& facts)
{
    QStringList lines{QStringLiteral("Tracked in the last 7 days: ") + formatHM(facts.lastWeekSeconds),
                      QStringLiteral("Tracked in the 7 days before: ") + formatHM(facts.weekBeforeSeconds),
                      QStringLiteral("Days worked in the last 7 days: ") + QString::number(facts.daysWorked)};
    for (const auto& [name, seconds] : facts.projects)
        lines.append(QStringLiteral("Project \"") + name + QStringLiteral("\": ") + formatHM(seconds));
    return lines.join(u'\n');
}

QString systemPrompt(const QString& lang)
{
    QString language = QStringLiteral("English");
    for (const Loc::Language& known : Loc::supported()) {
        if (known.code == lang)
            language = known.label;
    }
    return QStringLiteral("You write a short recap of a freelancer's tracked work of the last 7 days, "
                          "compared with the 7 days before, from the FACTS you are given. Write 2 to 4 "
                          "sentences of plain text in the language ") +
           language +
           QStringLiteral(", addressing the user as \"you\". Use only the names and numbers in the FACTS; "
                          "invent nothing. No markdown, no heading, no list.");
}

std::optional<QString> cleanAnswer(const QString& answer)
{
    QString cleaned = answer.trimmed();
    if (cleaned.startsWith(QStringLiteral("```"))) {
        const qsizetype firstBreak = cleaned.indexOf(u'\n');
        cleaned = firstBreak < 0 ? QString() : cleaned.mid(firstBreak + 1);
        if (cleaned.endsWith(QStringLiteral("```")))
            cleaned.chop(3);
        cleaned = cleaned.trimmed();
    }
    if (cleaned.isEmpty())
        return std::nullopt;
    return cleaned;
}

} // namespace InspectorRecap
