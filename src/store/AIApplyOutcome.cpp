/*
 * Turns the counts of an applied AI answer into one line of text for the user. summary() takes the
 * first case that fits: an error, nothing new, what was created, a request to name the task, or a
 * general hint. Failed writes add their note to each of these but the error.
 */
#include "store/AIApplyOutcome.h"

#include "store/StoreTexts.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// 1 gives "1 task", 2 gives "2 tasks".
QString counted(int count, const QString& noun)
{
    return QString::number(count) + u' ' + noun + (count == 1 ? QString() : u"s"_s);
}

} // namespace

QString wholeMinutesText(double minutes)
{
    const double whole = std::trunc(minutes);
    // Just below the largest qint64, so the cast cannot overflow; larger values are printed from
    // the double. 90.7 gives "90".
    if (std::fabs(whole) < 9.2e18)
        return QString::number(qint64(whole));
    return QString::number(whole, 'f', 0);
}

QString AIApplyOutcome::summary() const
{
    if (error)
        return *error;
    QStringList phrases;
    if (projectsCreated >= 1)
        phrases.append(counted(projectsCreated, u"project"_s));
    else if (projectsMatched >= 1)
        phrases.append(u"matched existing project"_s);
    if (tasksCreated >= 1)
        phrases.append(counted(tasksCreated, u"task"_s));
    if (minutesLogged > 0)
        phrases.append(wholeMinutesText(minutesLogged) + u" min logged"_s);
    QStringList already;
    if (tasksMatched >= 1)
        already.append(counted(tasksMatched, u"task"_s));
    if (minutesAlreadyLogged > 0)
        already.append(wholeMinutesText(minutesAlreadyLogged) + u" min logged"_s);
    const QString unfinished = failures > 0 ? StoreTexts::notFinished() : QString();
    // A matched project does not count as made: with one matched project and two matched tasks the
    // answer is "nothing new", although phrases is not empty.
    const bool made = projectsCreated >= 1 || tasksCreated >= 1 || minutesLogged > 0;
    if (!made && !already.isEmpty())
        return StoreTexts::nothingNew() + unfinished;
    if (!phrases.isEmpty())
        return u"Created: "_s + phrases.join(u", "_s) + u'.' +
               (already.isEmpty() ? QString() : StoreTexts::alreadyThere(already)) + unfinished;
    if (needsTaskClarification)
        return u"I heard the time but could not match a task. Name the task, for example "
               u"\"add 2 hours to Fixing the header\"."_s +
               unfinished;
    return u"Nothing actionable. Try \"New project called X\" or \"Add task Y\"."_s + unfinished;
}
