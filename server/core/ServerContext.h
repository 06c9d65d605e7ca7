#pragma once

#include "ChangeBus.h"
#include "Database.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

struct HttpRequest;

struct ServerOptions
{
    QString dataFile;
    quint16 port = 0;
    // A listening socket on 127.0.0.1 handed over open, served in place of the port.
    std::optional<int> listenDescriptor;
    QUrl siteUrl;              // where confirmation and reset links lead; the server itself when empty
    bool confirmEmail = false; // sign-up waits for the e-mail link before sign-in works
    QString companyDataFile;   // answers of the company search, when given
    // The map search of the Nominatim kind that the company search asks
    // otherwise (none when empty), the countries it searches in ("nl",
    // "nl,be"; anywhere when empty), the time between two of its requests,
    // the longest a call waits for its turn, and how long an answer may take.
    QUrl mapSearch;
    QString mapSearchCountries;
    std::chrono::milliseconds mapSearchInterval = std::chrono::seconds(1);
    std::chrono::milliseconds mapSearchMaxWait = std::chrono::seconds(5);
    std::chrono::milliseconds mapSearchTimeout = std::chrono::seconds(8);
    QUrl aiUpstream; // where the AI function forwards, when given
    QString aiKey;
    int accessTokenSeconds = 3600;
    qint64 maxRows = 1000;                    // most rows one read of the row interface answers
    qint64 maxAnswerBytes = 64 * 1024 * 1024; // the largest answer of one read
    // A changed row larger than this, as JSON, is announced with its short values only.
    qint64 maxChangeBytes = 1024 * 1024;
    // Connections that read rows on threads of their own beside the one that
    // writes, so that a slow read holds up no write; 0 reads on that one.
    int readConnections = 4;
    // The most of those connections one user's reads hold at once; the others wait their turn.
    int readConnectionsPerUser = 2;
    // The most processor time a request's statements may take; then they stop with 57014.
    std::chrono::milliseconds statementTimeout = std::chrono::seconds(8);
    // How long a start waits for another server on its data file to end.
    std::chrono::milliseconds dataFileWait = std::chrono::seconds(5);
    // The provider sign-in page that signs anyone in as any account, for tests.
    bool testSignIn = false;
    // What one account may keep in storage.
    qint64 storageBytesPerUser = 256 * 1024 * 1024;
    qint64 storageObjectsPerUser = 2000;
    // The bytes of rows one account may keep.
    qint64 rowBytesPerUser = 256 * 1024 * 1024;
    // A used refresh token is kept this long to recognise its reuse, which
    // ends its session; a session keeps at most so many, and is refused
    // further refreshes until the oldest is forgotten.
    qint64 usedRefreshTokenSeconds = 24 * 3600;
    qint64 usedRefreshTokensPerSession = 1000;
    // For this long after a refresh token was used, presenting it again
    // answers with its successor instead of ending the session: the answer to
    // the first use may not have reached the client, which then sends it again.
    qint64 refreshTokenReuseSeconds = 10;
    // Open invitations one account may have sent, and the declines of one
    // invitee after which an inviter cannot invite it again.
    qint64 openInvitationsPerInviter = 50;
    qint64 declinesThatStopAnInviter = 2;
    // What one account may ask of the AI function in a day (UTC): calls, and
    // the sum of the calls' max_tokens.
    qint64 aiRequestsPerUserPerDay = 200;
    qint64 aiTokensPerUserPerDay = 1000000;
    // Password checks and sign-ups per client address and minute.
    int passwordAttemptsPerMinute = 300;
    // Password sign-ins of one account a minute, from any client address.
    int passwordAttemptsPerAccountPerMinute = 20;
    // Failed passwords of one account within an hour, from any address; then
    // no password of the account is checked until the oldest failure is an hour old.
    int failedPasswordsPerHour = 50;
    // The largest user_metadata of an account, as compact JSON; every access token carries it.
    qint64 maxUserMetadataBytes = 8192;
};

// Who sent a request, as its "apikey" header and bearer token tell.
struct Caller
{
    enum class Kind {
        noApiKey,     // the apikey header is missing or wrong
        invalidToken, // the bearer token is malformed or badly signed
        expiredToken,
        anonymous, // the anon key alone
        user,      // a signed-in user's access token
    };
    Kind kind = Kind::noApiKey;
    QString userId; // for Kind::user
    QString email;
    QString sessionId;

    bool isUser() const { return kind == Kind::user; }
};

// What every part of the server shares: the database, the signing secret
// (generated once per data file and kept in it), the options and the change bus.
class ServerContext
{
public:
    ServerContext(ServerOptions options, Database& db);

    Database& db() { return m_db; }
    const ServerOptions& options() const { return m_options; }
    ChangeBus& changes() { return m_changes; }

    const QByteArray& jwtSecret() const { return m_jwtSecret; }
    const QByteArray& anonKey() const { return m_anonKey; }

    // The server's own address, known once it listens.
    QUrl baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QUrl& url) { m_baseUrl = url; }
    // The site that e-mail links lead to: --site-url, else the server itself.
    QUrl siteUrl() const;

    Caller caller(const HttpRequest& request) const;
    // Whether the request carries the server's key: the "apikey" header or
    // query item (a realtime socket's opening request carries it in its
    // address), or a bearer token that the server signed and that has not expired.
    bool presentsKey(const HttpRequest& request) const;
    // Same as caller(), for a token that arrives without an HTTP request (the realtime socket).
    Caller callerForToken(const QByteArray& token) const;

    // Forgets the secret that signs keys and tokens, so that the next start
    // makes a new one: every token signed before, and the anon key, is then
    // refused, and sessions sign in again. For a data file that others could
    // read; true when there was a secret to forget.
    static bool forgetSecret(Database& db);

private:
    // A user's token that passed the signature check once, and until when it lives.
    struct VerifiedUser
    {
        Caller caller;
        std::optional<qint64> expiresAt; // "exp", seconds since the epoch
    };

    QByteArray loadOrCreateSecret();
    Caller verifyToken(const QByteArray& token, const QByteArray& digest) const;

    ServerOptions m_options;
    Database& m_db;
    ChangeBus m_changes;
    QByteArray m_jwtSecret;
    QByteArray m_anonKey;
    QUrl m_baseUrl;
    // Every request carries its token; checking its signature each time
    // would cost more than serving a small read. Keyed by the token's digest,
    // so that what the cache holds does not grow with the tokens.
    mutable QHash<QByteArray, VerifiedUser> m_verifiedUsers;
};
