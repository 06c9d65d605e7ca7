#include "store/InvoiceNumbers.h"

#include "backend/Supabase.h"
#include "backend/SupabaseError.h"
#include "records/Json.h"
#include "store/PagedRead.h"
#include "store/RowQueries.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace InvoiceNumbers {

namespace {

// One invoice's number; the rows are read with "id,number" only.
struct NumberRow
{
    static constexpr const char* recordName = "InvoiceNumber";
    QString id;
    QString number;

    static NumberRow fromJson(const QJsonValue& json)
    {
        const Json::ObjectReader reader(json, recordName);
        NumberRow row;
        reader.read("id", row.id);
        reader.read("number", row.number);
        return row;
    }
};

QueryItems numbersQuery(const QString& userId)
{
    return {
        {u"select"_s, u"id,number"_s}, RowQueries::equals(u"user_id"_s, userId), {u"order"_s, u"id.asc"_s}};
}

} // namespace

bool same(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool takenIn(const QList<Invoice>& invoices, const QString& userId, const QString& number)
{
    if (number.trimmed().isEmpty())
        return false;
    return std::any_of(invoices.begin(), invoices.end(), [&](const Invoice& invoice) {
        return invoice.user_id == userId && same(invoice.number, number);
    });
}

QCoro::Task<bool> takenOnBackend(QString token, QString userId, QString number, qint64 pageSize)
{
    if (number.trimmed().isEmpty())
        co_return false;
    const QList<NumberRow> rows =
        co_await PagedRead::selectAll<NumberRow>(u"invoices"_s, token, numbersQuery(userId), pageSize);
    co_return std::any_of(rows.begin(), rows.end(),
                          [&](const NumberRow& row) { return same(row.number, number); });
}

bool isTakenError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SupabaseError& failure) {
        return Supabase::errorCode(failure) == u"23505"_s;
    } catch (...) {
        return false;
    }
}

QString takenMessage(const QString& number)
{
    return TextFill::braces(composerText(u"invoiceNumberTaken"_s, Loc::currentCode()),
                            {{u"number"_s, number.trimmed()}});
}

} // namespace InvoiceNumbers
