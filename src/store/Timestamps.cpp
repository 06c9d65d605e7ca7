/*
 * Converts times to the text form used in backend rows and filters.
 */
#include "store/Timestamps.h"

QString timestampText(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QString> timestampFilterValue(const QString& startedAt)
{
    if (!startedAt.contains(u'+'))
        return startedAt;
    // "06:49:19+00:00" becomes "06:49:19Z"; "+02:00" matches no suffix and ends in none.
    for (const QLatin1String suffix :
         {QLatin1String("+00:00"), QLatin1String("+0000"), QLatin1String("+00")}) {
        if (startedAt.endsWith(suffix))
            return startedAt.chopped(suffix.size()) + u'Z';
    }
    return std::nullopt;
}
