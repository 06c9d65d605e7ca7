#pragma once

#include <QString>

class Database;

// Browser sign-ins waiting for their code exchange (PKCE with S256): the
// one-time authorization code handed to the redirect, the challenge it was
// asked with, and the user it signs in.
class PkceFlows
{
public:
    explicit PkceFlows(Database& db) : m_db(db) {}

    // True for a challenge of the S256 form: 43 to 128 base64url characters.
    static bool isWellFormedChallenge(const QString& challenge);

    // Stores a flow inside the caller's transaction; returns its authorization code.
    QString begin(const QString& userId, const QString& provider, const QString& challenge);
    struct Redeemed
    {
        QString userId;
        QString provider;
    };
    // Uses up the code when the verifier matches its challenge. Runs inside
    // the caller's transaction; throws AuthFailure.
    Redeemed redeem(const QString& authCode, const QString& verifier);

private:
    Database& m_db;
};
