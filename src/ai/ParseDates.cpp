/*
 * Turns date texts into whole day numbers and back, so that weekdays, weeks and date limits become
 * integer arithmetic. calendar parses today once and builds its lines through weekLine and
 * dayLine, while clampingDueDates uses the same numbers to test the dates in a parsed answer. A
 * text that cannot be read travels as an empty optional, and each caller decides what that means.
 */
#include "ai/ParseDates.h"

#include <QDate>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace ParseDates {

namespace {

const QDate& epoch()
{
    static const QDate day(1970, 1, 1);
    return day;
}

// Due dates from today up to this many days later are kept.
constexpr qint64 dueWindowDays = 733;

// Accepts ASCII digits only, where QChar::isDigit would also take digits of other scripts. An
// empty piece would pass, so dayNumber checks the lengths first.
bool allDigits(QStringView piece)
{
    for (const QChar c : piece) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString weekLine(qint64 monday, qint64 today)
{
    QStringList days;
    for (qint64 day = monday; day < monday + 7; ++day)
        days.append(day == today ? dayLine(day) + u" (today)"_s : dayLine(day));
    return days.join(u", "_s);
}

// Removes only the date; the task itself stays. Without a valid today there is nothing to measure
// against, so all due dates are removed.
void clampTasks(std::optional<QList<AITaskDraft>>& tasks, std::optional<qint64> today)
{
    if (!tasks)
        return;
    for (AITaskDraft& task : *tasks) {
        if (!task.due_date)
            continue;
        const std::optional<qint64> due = dayNumber(*task.due_date);
        // The difference may be 0 to 732: a task due today stays, one due 733 days later loses its
        // date.
        if (!due || !today || *due - *today < 0 || *due - *today >= dueWindowDays)
            task.due_date.reset();
    }
}

} // namespace

std::optional<qint64> dayNumber(const QString& text)
{
    if (text.size() != 10)
        return std::nullopt;
    const QStringList pieces = text.split(u'-');
    if (pieces.size() != 3 || pieces[0].size() != 4 || pieces[1].size() != 2 || pieces[2].size() != 2)
        return std::nullopt;
    for (const QString& piece : pieces) {
        if (!allDigits(piece))
            return std::nullopt;
    }
    const QDate date(pieces[0].toInt(), pieces[1].toInt(), pieces[2].toInt());
    if (!date.isValid())
        return std::nullopt;
    return epoch().daysTo(date);
}

QString ymd(qint64 day)
{
    const QDate date = epoch().addDays(day);
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

QString weekday(qint64 day)
{
    static const QStringList names{u"Sunday"_s,   u"Monday"_s, u"Tuesday"_s, u"Wednesday"_s,
                                   u"Thursday"_s, u"Friday"_s, u"Saturday"_s};
    // Day 0 is a Thursday, index 4, hence the shift. The remainder is negative for some days
    // before 1970, so 7 is added: day -5 gives -1, then 6, Saturday.
    return names.at(int(((day + 4) % 7 + 7) % 7));
}

QString dayLine(qint64 day)
{
    return weekday(day) + u' ' + ymd(day);
}

QString calendar(const QString& today, const QTimeZone& timeZone)
{
    const QString zone = QString::fromUtf8(timeZone.id());
    const std::optional<qint64> t = dayNumber(today);
    if (!t)
        return u"TODAY: "_s + today + u" (time zone "_s + zone + u")."_s;

    // The weekday index counts from Sunday; adding 6 modulo 7 makes it count from Monday. A
    // Thursday goes from 4 to 3 and a Sunday from 0 to 6, so Sunday closes the week instead of
    // opening it.
    const qint64 sinceMonday = ((*t + 4) % 7 + 7 + 6) % 7;
    const qint64 monday = *t - sinceMonday;
    return QStringList{
        u"TODAY: "_s + dayLine(*t) + u" (time zone "_s + zone + u")."_s,
        u"TOMORROW (morgen): "_s + dayLine(*t + 1) + u". THE DAY AFTER TOMORROW (overmorgen): "_s +
            dayLine(*t + 2) + u'.',
        u"CALENDAR (weeks start on Monday):"_s,
        u"- THIS WEEK: "_s + weekLine(monday, *t),
        u"- NEXT WEEK: "_s + weekLine(monday + 7, *t),
        u"- THE WEEK AFTER: "_s + weekLine(monday + 14, *t),
    }
        .join(u'\n');
}

AIParseResult clampingDueDates(const AIParseResult& result, const QString& today)
{
    AIParseResult clamped = result;
    const std::optional<qint64> t = dayNumber(today);
    clampTasks(clamped.tasks, t);
    if (clamped.projects) {
        // Tasks nested in projects follow the same rule as the top-level ones.
        for (AIProjectDraft& project : *clamped.projects)
            clampTasks(project.tasks, t);
    }
    return clamped;
}

} // namespace ParseDates
