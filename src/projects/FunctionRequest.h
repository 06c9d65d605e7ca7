#pragma once

#include "backend/Supabase.h"

#include <QJsonObject>
#include <QString>

// The POST of a JSON body to one of the backend's server functions
// ("<base URL>/functions/v1/<name>") on behalf of the signed-in user: the
// anonymous key as "apikey", the user's token as the bearer, and a time
// limit of 60 seconds. Sending it and retrying after a refused token are the
// caller's work. Throws SupabaseError::invalidURL when the configured base
// URL is unusable.
Supabase::PreparedRequest functionRequest(const QString& name, const QJsonObject& body, const QString& token);
