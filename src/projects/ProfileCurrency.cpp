/*
 * Gives the new-project and edit forms one shared currency fallback.
 */
#include "projects/ProfileCurrency.h"

QString profileCurrency(const std::optional<Profile>& profile)
{
    if (!profile || !profile->currency)
        return QStringLiteral("EUR");
    return *profile->currency;
}
