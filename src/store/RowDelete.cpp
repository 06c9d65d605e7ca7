/*
 * Deletes a row by id and, when the delete counts no row, reads that id back to tell a missing row
 * from a kept one.
 */
#include "store/RowDelete.h"

#include "backend/Supabase.h"
#include "store/RowQueries.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

struct RowId
{
    static constexpr const char* recordName = "RowId";
    QString id;
    // A missing or non-string id becomes an empty string; the row still counts, since byId only
    // asks whether the list is empty.
    static RowId fromJson(const QJsonValue& json) { return RowId{json.toObject().value(u"id"_s).toString()}; }
};

QueryItems idOnly(const QString& id)
{
    return {{u"select"_s, u"id"_s}, RowQueries::equals(u"id"_s, id)};
}

} // namespace

namespace RowDelete {

QCoro::Task<Outcome> byId(QString table, QString token, QString id)
{
    const QueryItems row = RowQueries::byId(id);
    if (co_await Supabase::shared().deleteCounting(table, token, row) > 0)
        co_return Outcome::deleted;
    const QueryItems readBack = idOnly(id);
    const QList<RowId> left = co_await Supabase::shared().select<RowId>(table, token, readBack);
    co_return left.isEmpty() ? Outcome::gone : Outcome::refused;
}

} // namespace RowDelete
