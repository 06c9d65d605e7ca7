#pragma once

#include "records/Json.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The authentication service's answers. Decoding is strict: a required
// member that is missing, null or of another type throws Json::DecodeError;
// an optional member may be missing or null.

// The answer of a refresh.
struct RefreshResponse
{
    static constexpr const char* recordName = "RefreshResponse";

    QString access_token;
    // Takes the place of the refresh token that was sent.
    QString refresh_token;
    // Lifetime of the access token in seconds.
    qint64 expires_in = 0;

    static RefreshResponse fromJson(const Json::Value& json);
    QJsonObject toJson() const;
};

// The signed-in user as the service describes it.
struct AuthUser
{
    static constexpr const char* recordName = "AuthUser";

    // The free user data kept with the account, as far as it is read.
    struct Metadata
    {
        static constexpr const char* recordName = "AuthUser.Metadata";

        std::optional<QString> full_name;
        std::optional<QString> name;
        std::optional<QString> display_name;

        static Metadata fromJson(const Json::Value& json);
        QJsonObject toJson() const;
    };

    QString id;
    std::optional<QString> email;
    std::optional<Metadata> user_metadata;

    static AuthUser fromJson(const Json::Value& json);
    QJsonObject toJson() const;
};

// The answer of a password sign-in, a code exchange and a sign-up that opens a session.
struct AuthTokens
{
    static constexpr const char* recordName = "AuthTokens";

    QString access_token;
    QString refresh_token;
    qint64 expires_in = 0;
    std::optional<AuthUser> user;

    static AuthTokens fromJson(const Json::Value& json);
    QJsonObject toJson() const;
};
