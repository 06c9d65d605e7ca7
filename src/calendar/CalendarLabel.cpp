/*
 * Turns a colour text into one canonical spelling by means of a single pattern.
 */
#include "calendar/CalendarLabel.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace IcsReader {

std::optional<QString> normalizedHex(const QString& text)
{
    static const QRegularExpression pattern(u"^#?([0-9A-Fa-f]{6})([0-9A-Fa-f]{2})?$"_s);
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // The last two digits are matched but dropped: "#1a2b3cff" gives "#1A2B3C".
    return u'#' + match.captured(1).toUpper();
}

} // namespace IcsReader
