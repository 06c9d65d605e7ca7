#include "store/PagedRead.h"

namespace PagedRead {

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

} // namespace PagedRead
