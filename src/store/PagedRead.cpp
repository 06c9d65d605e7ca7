#include "store/PagedRead.h"

namespace PagedRead {
namespace {

// A value inside a filter group, in double quotes so that its dots, colons
// and signs are read as the value's own.
QString quotedValue(const QString& value)
{
    QString escaped = value;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

} // namespace

QueryItems pageQuery(const QueryItems& query, qint64 offset, qint64 pageSize)
{
    QueryItems paged;
    for (const QueryItem& item : query) {
        if (item.name != QLatin1String("limit") && item.name != QLatin1String("offset"))
            paged.append(item);
    }
    paged.append({QStringLiteral("limit"), QString::number(pageSize)});
    paged.append({QStringLiteral("offset"), QString::number(offset)});
    return paged;
}

QueryItems newestFirstPageQuery(const QueryItems& query, qint64 pageSize, const QString& lastEndedAt,
                                const QString& lastId)
{
    QueryItems paged;
    for (const QueryItem& item : query) {
        if (item.name != QLatin1String("limit") && item.name != QLatin1String("offset") &&
            item.name != QLatin1String("order"))
            paged.append(item);
    }
    paged.append({QStringLiteral("order"), QStringLiteral("ended_at.desc,id.desc")});
    if (!lastEndedAt.isEmpty()) {
        // The plain bound lets the backend start its walk at the last row; the
        // group decides between rows that ended at the same moment.
        paged.append({QStringLiteral("ended_at"), QStringLiteral("lte.") + lastEndedAt});
        paged.append({QStringLiteral("or"), QStringLiteral("(ended_at.lt.%1,and(ended_at.eq.%1,id.lt.%2))")
                                                .arg(quotedValue(lastEndedAt), quotedValue(lastId))});
    }
    paged.append({QStringLiteral("limit"), QString::number(pageSize)});
    return paged;
}

} // namespace PagedRead
