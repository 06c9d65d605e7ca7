/*
 * Supplies the parts of the checked insert that need no row type: the time limits, new ids, and
 * the sorting of errors by which insert() sends again, reads back or gives up.
 */
#include "store/CheckedInsert.h"

#include "backend/SupabaseError.h"

#include <QUuid>

namespace CheckedInsert {

Patience Patience::ofSharedClient()
{
    using namespace std::chrono_literals;
    const std::chrono::milliseconds longest = Supabase::shared().sessionLimits().standard.total;
    // A limit of 60 s gives 300 s in total and pauses from 1 s to 15 s; a limit of 0.5 s cuts both
    // pauses to 0.5 s.
    return Patience{5 * longest, std::min<std::chrono::milliseconds>(1s, longest),
                    std::min<std::chrono::milliseconds>(15s, longest)};
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool mayHaveArrived(const std::exception_ptr& error)
{
    return TransferError::mayHaveArrived(error);
}

bool duplicateKey(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SupabaseError& failure) {
        // A 409 alone is not enough, the error code has to match too.
        return failure.kind() == SupabaseError::Kind::httpStatus && failure.status() == 409 &&
               Supabase::errorCode(failure) == QLatin1String("23505");
    } catch (...) {
        return false;
    }
}

bool notSent(const std::exception_ptr& error)
{
    return TransferError::notSent(error);
}

} // namespace CheckedInsert
