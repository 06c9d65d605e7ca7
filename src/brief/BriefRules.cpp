#include "brief/BriefRules.h"

#include <QTextBoundaryFinder>

#include <cmath>

namespace BriefRules {

namespace {

bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

int perceivedLength(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// A whole number of the value, or a dash when it has none.
QString whole(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return QStringLiteral("—");
    return QString::number(qint64(std::trunc(value)));
}

} // namespace

bool hasEnoughText(const QString& transcript)
{
    qsizetype start = 0;
    qsizetype end = transcript.size();
    while (start < end && isBlank(transcript[start]))
        ++start;
    while (end > start && isBlank(transcript[end - 1]))
        --end;
    return perceivedLength(transcript.mid(start, end - start)) >= 10;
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
