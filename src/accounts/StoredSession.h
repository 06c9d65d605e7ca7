#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The signed-in session as the keychain keeps it: the refresh token with the
// account's e-mail and user id, in one item that is written and removed
// whole, so that a token is never kept beside another account's address or
// id. A session the backend refused keeps its e-mail and id without a token,
// for the sign-in screen.
struct StoredSession
{
    static constexpr const char* recordName = "StoredSession";

    std::optional<QString> refreshToken;
    std::optional<QString> email;
    std::optional<QString> userId;

    bool operator==(const StoredSession&) const = default;

    // The item's text: one JSON object.
    QString encode() const;
    // None when the text is not such an object.
    static std::optional<StoredSession> decode(const QString& text);

    // The stored session; when there is no session item, what the earlier
    // release kept in its items. None when neither holds anything readable.
    static QCoro::Task<std::optional<StoredSession>> read();
};

// The subject of an access token (a JSON Web Token): the id of the user it
// was issued to. None when the token is not of that form. The signature is
// not checked: the token is the backend's own answer, read to check that
// what is kept beside it belongs to the same user.
std::optional<QString> accessTokenSubject(const QString& accessToken);
