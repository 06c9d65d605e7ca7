#pragma once

#include "records/TaskItem.h"

#include <QList>
#include <QSet>
#include <QString>

// The words of task titles, as the assistant features match them.

namespace TitleWords {

// The meaningful words of a title: lower case, at least three characters,
// no common English filler words.
QSet<QString> tokens(const QString& text);

// The tasks whose title resembles `wantedTitle` (similarity 0.6 or more), in list order.
QList<TaskItem> titleCandidates(const QString& wantedTitle, const QList<TaskItem>& tasks);

} // namespace TitleWords

namespace Estimate {

// "30m" under an hour, else "2.5h".
QString formatHours(double hours);

} // namespace Estimate
