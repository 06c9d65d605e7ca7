/*
 * Turns a captured exception into text by rethrowing it and matching its type; the specific
 * handlers precede std::exception so that their own wording wins, and a null pointer gives an
 * empty string.
 */
#include "accounts/ErrorText.h"

#include "backend/SupabaseError.h"
#include "records/Json.h"

QString errorText(const std::exception_ptr& error)
{
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const SupabaseError& failure) {
        return failure.description();
    } catch (const TransferError& failure) {
        return failure.description();
    } catch (const Json::FieldError& failure) {
        return failure.message();
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
