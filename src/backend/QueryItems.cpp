/*
 * Joins the old query and the new items into one already encoded string and sets it on a copy of
 * the URL.
 */
#include "backend/QueryItems.h"

namespace {

QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, ",()*:"));
}

} // namespace

QUrl appendingQueryItems(const QUrl& url, const QueryItems& items)
{
    if (items.isEmpty())
        return url;
    QStringList parts;
    if (url.hasQuery())
        parts.append(url.query(QUrl::FullyEncoded));
    for (const QueryItem& item : items) {
        QString part = encoded(item.name);
        // A present but empty value still writes the "=", unlike a missing one.
        if (item.value)
            part += u'=' + encoded(*item.value);
        parts.append(part);
    }
    QUrl result = url;
    result.setQuery(parts.join(u'&'), QUrl::StrictMode);
    return result.isValid() ? result : url;
}
