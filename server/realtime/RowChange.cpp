#include "RowChange.h"

#include "TableColumns.h"

#include <QJsonArray>

QJsonObject RowChange::toPayloadData(const TableColumns& columns) const
{
    QJsonObject data{
        {QStringLiteral("schema"), QStringLiteral("public")},
        {QStringLiteral("table"), table},
        {QStringLiteral("type"), type},
        {QStringLiteral("commit_timestamp"),
         committedAt.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"))},
        {QStringLiteral("columns"), columns.toJson()},
        {QStringLiteral("errors"),
         tooLarge ? QJsonValue(QJsonArray{QStringLiteral("Error 413: Payload Too Large")})
                  : QJsonValue(QJsonValue::Null)},
    };
    if (!isDelete()) {
        data.insert(QStringLiteral("record"), record);
    }
    if (type != QStringLiteral("INSERT")) {
        data.insert(QStringLiteral("old_record"),
                    columns.primaryKeyOf(oldRecord.isEmpty() ? record : oldRecord));
    }
    return data;
}
