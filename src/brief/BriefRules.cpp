/*
 * Decides whether a text is long enough to draft from, formats rates and minutes, and tells
 * whether a creation made anything.
 */
#include "brief/BriefRules.h"

#include "brief/CaptureRules.h"

#include <cmath>

namespace BriefRules {

namespace {

bool isBlank(QChar c)
{
    // Tabs and line feeds are both control characters, not space separators, so the tab needs its
    // own test and line feeds stay.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// A whole number of the value, or a dash when it has none.
QString whole(double value)
{
    // Converting NaN or a value beyond the qint64 range would be undefined.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return QStringLiteral("—");
    return QString::number(qint64(std::trunc(value)));
}

} // namespace

bool hasEnoughText(const QString& transcript)
{
    return CaptureRules::perceivedLength(CaptureRules::withoutOuter(transcript, isBlank)) >= 10;
}

QString rateTag(double hourlyRate)
{
    return QStringLiteral("EUR ") + whole(hourlyRate) + QStringLiteral("/h");
}

QString minutesTag(double minutes)
{
    return whole(minutes) + QStringLiteral("m");
}

bool createdSomething(int projectsCreated, int tasksCreated, double minutesLogged)
{
    return projectsCreated > 0 || tasksCreated > 0 || minutesLogged > 0;
}

} // namespace BriefRules
