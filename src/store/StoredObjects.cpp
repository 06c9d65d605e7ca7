/*
 * Removes files from the invoice bucket with a fresh token, and gives up quietly when there is no
 * token or the account changed.
 */
#include "store/StoredObjects.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "store/Alive.h"
#include "store/InvoiceArea.h"
#include "store/SameAccount.h"

namespace StoredObjects {

QCoro::Task<void> remove(QStringList paths, AuthStore& auth)
{
    const Alive alive(&auth);
    const SameAccount account(auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    // Tested after the wait, so that one user's paths are not sent with the next user's token.
    if (!alive || !account || !token)
        co_return;
    try {
        co_await Supabase::shared().removeObjects(InvoiceArea::bucket(), paths, *token);
    } catch (...) {
        // The objects stay; nothing the user did failed.
    }
}

} // namespace StoredObjects
