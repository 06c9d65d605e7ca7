#include "UserStore.h"

#include "AuthSecrets.h"
#include "core/Database.h"
#include "core/Timestamps.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

QString toText(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject toObject(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

void insertIfPresent(QJsonObject& object, const QString& key, const Statement& row, int column)
{
    if (!row.isNull(column)) {
        object.insert(key, row.text(column));
    }
}

std::optional<UserRecord> readUser(Statement& select)
{
    if (!select.step()) {
        return std::nullopt;
    }
    UserRecord user;
    user.id = select.text(0);
    user.email = select.text(1);
    user.passwordHash = select.isNull(2) ? QString() : select.text(2);
    user.emailConfirmed = !select.isNull(3);
    return user;
}

} // namespace

std::optional<UserRecord> UserStore::findByEmail(const QString& email)
{
    Statement select = m_db.prepare(
        u"SELECT id, email, encrypted_password, email_confirmed_at FROM auth_users WHERE email = ?1"_s);
    select.bind(1, email);
    return readUser(select);
}

std::optional<UserRecord> UserStore::findById(const QString& id)
{
    Statement select = m_db.prepare(
        u"SELECT id, email, encrypted_password, email_confirmed_at FROM auth_users WHERE id = ?1"_s);
    select.bind(1, id);
    return readUser(select);
}

QString UserStore::create(const NewUser& user)
{
    const QString id = AuthSecrets::newUuid();
    const QString now = Timestamps::now();
    const bool byEmail = user.provider == u"email"_s;

    QJsonObject identityData = user.identityData;
    identityData.insert(u"email"_s, user.email);
    identityData.insert(u"email_verified"_s, user.confirmed);
    identityData.insert(u"phone_verified"_s, false);
    identityData.insert(u"sub"_s, byEmail ? id : AuthSecrets::newUuid());

    QJsonObject metadata = user.metadata;
    for (auto it = identityData.begin(); it != identityData.end(); ++it) {
        metadata.insert(it.key(), it.value());
    }
    const QJsonObject appMetadata{{u"provider"_s, user.provider},
                                  {u"providers"_s, QJsonArray{user.provider}}};

    Statement insert = m_db.prepare(
        u"INSERT INTO auth_users (id, email, encrypted_password, email_confirmed_at, raw_app_meta_data, "
        "raw_user_meta_data, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)"_s);
    insert.bind(1, id).bind(2, user.email);
    if (user.passwordHash.isEmpty()) {
        insert.bindNull(3);
    } else {
        insert.bind(3, user.passwordHash);
    }
    if (user.confirmed) {
        insert.bind(4, now);
    } else {
        insert.bindNull(4);
    }
    insert.bind(5, toText(appMetadata)).bind(6, toText(metadata)).bind(7, now).run();

    m_db.prepare(u"INSERT INTO auth_identities (id, provider_id, user_id, provider, identity_data, email, "
                 "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)"_s)
        .bind(1, AuthSecrets::newUuid())
        .bind(2, identityData.value(u"sub"_s).toString())
        .bind(3, id)
        .bind(4, user.provider)
        .bind(5, toText(identityData))
        .bind(6, user.email)
        .bind(7, now)
        .run();

    insertProfile(id, user.email);
    return id;
}

void UserStore::insertProfile(const QString& userId, const QString& email)
{
    m_db.prepare(u"INSERT INTO profiles (id, email) VALUES (?1, ?2)"_s).bind(1, userId).bind(2, email).run();
}

void UserStore::linkIdentity(const QString& userId, const QString& email, const QString& provider,
                             const QJsonObject& identityData)
{
    if (hasIdentity(userId, provider)) {
        return;
    }
    const QString now = Timestamps::now();
    QJsonObject data = identityData;
    data.insert(u"email"_s, email);
    data.insert(u"email_verified"_s, true);
    data.insert(u"phone_verified"_s, false);
    data.insert(u"sub"_s, AuthSecrets::newUuid());
    m_db.prepare(u"INSERT INTO auth_identities (id, provider_id, user_id, provider, identity_data, email, "
                 "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)"_s)
        .bind(1, AuthSecrets::newUuid())
        .bind(2, data.value(u"sub"_s).toString())
        .bind(3, userId)
        .bind(4, provider)
        .bind(5, toText(data))
        .bind(6, email)
        .bind(7, now)
        .run();

    Statement select = m_db.prepare(u"SELECT raw_app_meta_data FROM auth_users WHERE id = ?1"_s);
    select.bind(1, userId);
    QJsonObject appMetadata = select.step() ? toObject(select.text(0)) : QJsonObject();
    QJsonArray providers = appMetadata.value(u"providers"_s).toArray();
    providers.append(provider);
    appMetadata.insert(u"providers"_s, providers);
    m_db.prepare(u"UPDATE auth_users SET raw_app_meta_data = ?2, updated_at = ?3 WHERE id = ?1"_s)
        .bind(1, userId)
        .bind(2, toText(appMetadata))
        .bind(3, now)
        .run();
    mergeMetadata(userId, identityData);
}

bool UserStore::hasIdentity(const QString& userId, const QString& provider)
{
    Statement select = m_db.prepare(u"SELECT 1 FROM auth_identities WHERE user_id = ?1 AND provider = ?2"_s);
    select.bind(1, userId).bind(2, provider);
    return select.step();
}

void UserStore::confirmEmail(const QString& userId)
{
    const QString now = Timestamps::now();
    m_db.prepare(u"UPDATE auth_users SET email_confirmed_at = ?2, updated_at = ?2 "
                 "WHERE id = ?1 AND email_confirmed_at IS NULL"_s)
        .bind(1, userId)
        .bind(2, now)
        .run();
    m_db.prepare(u"UPDATE auth_identities SET identity_data = json_set(identity_data, '$.email_verified', "
                 "json('true')), updated_at = ?2 WHERE user_id = ?1 AND provider = 'email'"_s)
        .bind(1, userId)
        .bind(2, now)
        .run();
    mergeMetadata(userId, {{u"email_verified"_s, true}});
}

void UserStore::setPassword(const QString& userId, const QString& passwordHash)
{
    m_db.prepare(u"UPDATE auth_users SET encrypted_password = ?2, updated_at = ?3 WHERE id = ?1"_s)
        .bind(1, userId)
        .bind(2, passwordHash)
        .bind(3, Timestamps::now())
        .run();
}

void UserStore::mergeMetadata(const QString& userId, const QJsonObject& changes)
{
    Statement select = m_db.prepare(u"SELECT raw_user_meta_data FROM auth_users WHERE id = ?1"_s);
    select.bind(1, userId);
    if (!select.step()) {
        return;
    }
    const QJsonObject metadata = mergedMetadata(toObject(select.text(0)), changes);
    m_db.prepare(u"UPDATE auth_users SET raw_user_meta_data = ?2, updated_at = ?3 WHERE id = ?1"_s)
        .bind(1, userId)
        .bind(2, toText(metadata))
        .bind(3, Timestamps::now())
        .run();
}

QJsonObject UserStore::mergedMetadata(QJsonObject metadata, const QJsonObject& changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().isNull()) {
            metadata.remove(it.key());
        } else {
            metadata.insert(it.key(), it.value());
        }
    }
    return metadata;
}

void UserStore::noteSignIn(const QString& userId, const QString& provider)
{
    const QString now = Timestamps::now();
    m_db.prepare(u"UPDATE auth_users SET last_sign_in_at = ?2 WHERE id = ?1"_s)
        .bind(1, userId)
        .bind(2, now)
        .run();
    m_db.prepare(u"UPDATE auth_identities SET last_sign_in_at = ?3 WHERE user_id = ?1 AND provider = ?2"_s)
        .bind(1, userId)
        .bind(2, provider)
        .bind(3, now)
        .run();
}

void UserStore::noteMailSent(const QString& userId, const QString& column)
{
    const QString sql = column == u"recovery_sent_at"_s
                            ? u"UPDATE auth_users SET recovery_sent_at = ?2 WHERE id = ?1"_s
                            : u"UPDATE auth_users SET confirmation_sent_at = ?2 WHERE id = ?1"_s;
    m_db.prepare(sql).bind(1, userId).bind(2, Timestamps::now()).run();
}

QJsonObject UserStore::toJson(const QString& userId)
{
    Statement select = m_db.prepare(
        u"SELECT id, email, email_confirmed_at, confirmation_sent_at, recovery_sent_at, last_sign_in_at, "
        "raw_app_meta_data, raw_user_meta_data, created_at, updated_at FROM auth_users WHERE id = ?1"_s);
    select.bind(1, userId);
    if (!select.step()) {
        return {};
    }
    QJsonObject user{{u"id"_s, select.text(0)},
                     {u"aud"_s, u"authenticated"_s},
                     {u"role"_s, u"authenticated"_s},
                     {u"email"_s, select.text(1)},
                     {u"phone"_s, QString()},
                     {u"app_metadata"_s, toObject(select.text(6))},
                     {u"user_metadata"_s, toObject(select.text(7))},
                     {u"created_at"_s, select.text(8)},
                     {u"updated_at"_s, select.text(9)},
                     {u"is_anonymous"_s, false}};
    insertIfPresent(user, u"email_confirmed_at"_s, select, 2);
    insertIfPresent(user, u"confirmed_at"_s, select, 2);
    insertIfPresent(user, u"confirmation_sent_at"_s, select, 3);
    insertIfPresent(user, u"recovery_sent_at"_s, select, 4);
    insertIfPresent(user, u"last_sign_in_at"_s, select, 5);
    user.insert(u"identities"_s, identities(userId));
    return user;
}

QJsonArray UserStore::identities(const QString& userId)
{
    Statement select = m_db.prepare(
        u"SELECT id, provider_id, provider, identity_data, email, last_sign_in_at, created_at, updated_at "
        "FROM auth_identities WHERE user_id = ?1 ORDER BY created_at, rowid"_s);
    select.bind(1, userId);
    QJsonArray list;
    while (select.step()) {
        QJsonObject identity{{u"identity_id"_s, select.text(0)},
                             {u"id"_s, select.text(1)},
                             {u"user_id"_s, userId},
                             {u"provider"_s, select.text(2)},
                             {u"identity_data"_s, toObject(select.text(3))},
                             {u"email"_s, select.text(4)},
                             {u"created_at"_s, select.text(6)},
                             {u"updated_at"_s, select.text(7)}};
        insertIfPresent(identity, u"last_sign_in_at"_s, select, 5);
        list.append(identity);
    }
    return list;
}

QJsonObject UserStore::obfuscated(const QString& email, const QJsonObject& metadata)
{
    const QString now = Timestamps::now();
    return {{u"id"_s, AuthSecrets::newUuid()},
            {u"aud"_s, u"authenticated"_s},
            {u"role"_s, u"authenticated"_s},
            {u"email"_s, email},
            {u"phone"_s, QString()},
            {u"confirmation_sent_at"_s, now},
            {u"app_metadata"_s,
             QJsonObject{{u"provider"_s, u"email"_s}, {u"providers"_s, QJsonArray{u"email"_s}}}},
            {u"user_metadata"_s, metadata},
            {u"identities"_s, QJsonArray()},
            {u"created_at"_s, now},
            {u"updated_at"_s, now},
            {u"is_anonymous"_s, false}};
}
