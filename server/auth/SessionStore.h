#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <chrono>

class ServerContext;
class UserStore;

// Sign-in sessions and their rotating refresh tokens. A refresh token is
// good for one refresh; presenting a used one again ends its whole session,
// except shortly after its use while its successor is still unused: then the
// answer to that use was lost, and the same successor is answered again.
// That while is measured on a clock that the system's time setting does not
// move (and that counts the machine's sleep). Tokens are kept only as SHA-256 digests; a used one is
// forgotten after a while (then it is simply unknown), and a session that used many lately waits before it
// refreshes again.
class SessionStore
{
public:
    SessionStore(ServerContext& context, UserStore& users);

    // Opens a session inside the caller's transaction and returns the token
    // answer: access_token, token_type, expires_in, expires_at, refresh_token, user.
    // method is how the user proved who they are: "password", "oauth", "otp" or "recovery".
    QJsonObject start(const QString& userId, const QString& method);
    // Swaps a refresh token for a new pair in a transaction of its own; throws AuthFailure.
    QJsonObject refresh(const QString& refreshToken);

    bool exists(const QString& sessionId);
    // These run inside the caller's transaction.
    void end(const QString& sessionId);
    void endAll(const QString& userId);
    void endAllExcept(const QString& userId, const QString& keptSessionId);

private:
    // Forgets the used tokens of every session that are past keeping, and
    // refuses (429) a session that used as many as it may keep.
    void forgetUsedTokens(const QString& sessionId);
    // The token that replaces `refreshToken` at its use: the same each time it is
    // worked out, and only with the server's secret.
    QString successorOf(const QString& refreshToken) const;
    // Whether the token of `digest`, used at `usedAt` (a stored stamp), is within its reuse interval.
    bool withinReuseInterval(const QString& digest, const QString& usedAt) const;
    // Keeps the moment of the use of the token of `digest` for as long as the interval lasts.
    void noteUse(const QString& digest);
    // Whether `successor` is the still unused token that replaced the one of `digest`.
    bool isUnusedSuccessor(const QString& successor, const QString& digest);
    void storeRefreshToken(const QString& token, const QString& sessionId, const QString& userId,
                           const QString& parentDigest);
    QJsonObject answer(const QString& userId, const QString& sessionId, const QString& method,
                       const QString& refreshToken);

    ServerContext& m_context;
    UserStore& m_users;
    // When this run began, by the system's time and by the steady clock.
    QDateTime m_startedAt;
    std::chrono::nanoseconds m_started;
    // The tokens used by this run within the reuse interval, by their digests, and when.
    QHash<QString, std::chrono::nanoseconds> m_usedAt;
};
