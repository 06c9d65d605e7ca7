/*
 * Turns a function name, a JSON body and a token into a ready POST request, without sending
 * anything; the result holds its own copy of headers and body.
 */
#include "projects/FunctionRequest.h"

#include "backend/BackendAddress.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

Supabase::PreparedRequest functionRequest(const QString& name, const QJsonObject& body, const QString& token)
{
    const BackendAddress backend = BackendAddress::fromConfig();
    QNetworkRequest request(backend.serviceUrl(u"functions/v1/"_s + name));
    request.setTransferTimeout(60000);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("apikey", backend.anonKey.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // Compact JSON leaves out indentation and line breaks, so the body carries nothing but the
    // data.
    return {request, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact)};
}
