#pragma once

#include "core/ServerContext.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>

// Checks the access token that a channel joins or renews with.
namespace ChannelToken {

// Whose rows the channel may see, and until when.
struct Grant
{
    Caller caller; // a user, or anonymous for the anon key
    std::optional<QDateTime> expiresAt;
};

struct Refusal
{
    QString code;    // e.g. "InvalidJWTToken"
    QString message; // e.g. "Token has expired 3 seconds ago"

    // "code: message", the reason of a refused join.
    QString reason() const { return code + QStringLiteral(": ") + message; }
};

std::variant<Grant, Refusal> check(const ServerContext& context, const QByteArray& token,
                                   const QDateTime& now);

QString expiredMessage(const QDateTime& expiresAt, const QDateTime& now);

} // namespace ChannelToken
