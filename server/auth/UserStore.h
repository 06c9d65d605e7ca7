#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

class Database;

// One account as the sign-in checks need it.
struct UserRecord
{
    QString id;
    QString email;
    QString passwordHash; // empty for an account made by a browser sign-in
    bool emailConfirmed = false;
};

struct NewUser
{
    QString email;
    QString passwordHash;     // may be empty
    QJsonObject metadata;     // the "data" of a sign-up
    QString provider;         // "email", "google" or "apple"
    QJsonObject identityData; // what the provider tells about the person beyond the e-mail
    bool confirmed = false;
};

// The accounts (auth_users) and their sign-in identities. Every method runs
// inside the caller's transaction.
class UserStore
{
public:
    explicit UserStore(Database& db) : m_db(db) {}

    std::optional<UserRecord> findByEmail(const QString& email);
    std::optional<UserRecord> findById(const QString& id);

    // Inserts the account, its first identity and its profile row; returns the new id.
    QString create(const NewUser& user);
    // Adds a sign-in provider to an account; nothing when it is linked already.
    void linkIdentity(const QString& userId, const QString& email, const QString& provider,
                      const QJsonObject& identityData);
    bool hasIdentity(const QString& userId, const QString& provider);

    void confirmEmail(const QString& userId);
    void setPassword(const QString& userId, const QString& passwordHash);
    // Sets the given keys of the user's metadata; a null value removes its key.
    void mergeMetadata(const QString& userId, const QJsonObject& changes);
    // The metadata with the changes applied: a null member removes its key.
    static QJsonObject mergedMetadata(QJsonObject metadata, const QJsonObject& changes);
    void noteSignIn(const QString& userId, const QString& provider);
    // column is "confirmation_sent_at" or "recovery_sent_at".
    void noteMailSent(const QString& userId, const QString& column);

    // The user as the service shows it, with its identities.
    QJsonObject toJson(const QString& userId);
    // What a sign-up for an address that is taken answers: a made-up user
    // without identities, so that the answer does not reveal the account.
    static QJsonObject obfuscated(const QString& email, const QJsonObject& metadata);

private:
    QJsonArray identities(const QString& userId);
    void insertProfile(const QString& userId, const QString& email);

    Database& m_db;
};
