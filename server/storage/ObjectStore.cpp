/*
 * Keeps stored objects as rows of storage_objects, one for each bucket and name. Each method
 * prepares its own statement and finds the row by the address, except use(), which adds up an
 * owner's rows. An absent object is an empty optional or false, not an error. The primary key
 * settles what happens when two writes meet at one address.
 */
#include "ObjectStore.h"

#include "ObjectAddress.h"
#include "core/Database.h"
#include "core/Timestamps.h"

#include <QUuid>

using namespace Qt::StringLiterals;

ObjectStore::ObjectStore(Database& db) : m_db(db)
{
    // The foreign key names auth_users, and the delete cascade works only while SQLite's foreign
    // keys are enabled on the connection.
    m_db.execute(u"CREATE TABLE IF NOT EXISTS storage_objects ("
                 " bucket_id TEXT NOT NULL,"
                 " name TEXT NOT NULL,"
                 " id TEXT NOT NULL UNIQUE,"
                 " owner_id TEXT NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,"
                 " content_type TEXT NOT NULL,"
                 " data BLOB NOT NULL,"
                 " created_at TEXT NOT NULL,"
                 " updated_at TEXT NOT NULL,"
                 " PRIMARY KEY (bucket_id, name));"
                 "CREATE INDEX IF NOT EXISTS storage_objects_owner ON storage_objects(owner_id);"_s);
}

std::optional<QString> ObjectStore::put(const ObjectAddress& address, const QString& ownerId,
                                        const QString& contentType, const QByteArray& data, bool replace)
{
    // A replacement changes the type, the bytes and updated_at only. The id, the owner and
    // created_at stay those of the first write.
    const QString onConflict = replace ? u"DO UPDATE SET content_type = excluded.content_type, "
                                         "data = excluded.data, updated_at = excluded.updated_at"_s
                                       : u"DO NOTHING"_s;
    Statement insert = m_db.prepare(
        u"INSERT INTO storage_objects (bucket_id, name, id, owner_id, content_type, data, created_at, "
        "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7) ON CONFLICT (bucket_id, name) %1 RETURNING id"_s
            .arg(onConflict));
    // ?7 fills both time columns, so a new object starts with equal times. The fresh UUID is
    // dropped when a row is already there.
    insert.bind(1, address.bucket())
        .bind(2, address.name())
        .bind(3, QUuid::createUuid().toString(QUuid::WithoutBraces))
        .bind(4, ownerId)
        .bind(5, contentType)
        .bind(6, data)
        .bind(7, Timestamps::now());
    // DO NOTHING returns no row, so a failed step means the address was taken. After a replacement
    // the row returned holds the existing id.
    if (!insert.step()) {
        return std::nullopt;
    }
    return insert.text(0);
}

std::optional<StoredObject> ObjectStore::find(const ObjectAddress& address)
{
    Statement select = m_db.prepare(u"SELECT id, owner_id, content_type, data FROM storage_objects "
                                    "WHERE bucket_id = ?1 AND name = ?2"_s);
    select.bind(1, address.bucket()).bind(2, address.name());
    if (!select.step()) {
        return std::nullopt;
    }
    return StoredObject{select.text(0), select.text(1), select.text(2), select.blob(3)};
}

StorageUse ObjectStore::use(const QString& ownerId, const ObjectAddress& leaving)
{
    // For an owner with objects of 100 and 40 bytes, leaving out the second gives 100 bytes and 1
    // object. Without coalesce the sum over no rows would be NULL.
    Statement select = m_db.prepare(u"SELECT coalesce(sum(length(data)), 0), count(*) FROM storage_objects "
                                    "WHERE owner_id = ?1 AND NOT (bucket_id = ?2 AND name = ?3)"_s);
    select.bind(1, ownerId).bind(2, leaving.bucket()).bind(3, leaving.name());
    // An aggregate without GROUP BY answers exactly one row, so the result of the step needs no
    // check.
    select.step();
    return {select.integer(0), select.integer(1)};
}

std::optional<QJsonObject> ObjectStore::remove(const ObjectAddress& address)
{
    // RETURNING hands out the values of the deleted row, so no earlier SELECT is needed. It asks
    // for the length of the data rather than the bytes.
    Statement remove =
        m_db.prepare(u"DELETE FROM storage_objects WHERE bucket_id = ?1 AND name = ?2 "
                     "RETURNING id, owner_id, content_type, length(data), created_at, updated_at"_s);
    remove.bind(1, address.bucket()).bind(2, address.name());
    if (!remove.step()) {
        return std::nullopt;
    }
    return QJsonObject{
        {u"name"_s, address.name()},
        {u"bucket_id"_s, address.bucket()},
        {u"id"_s, remove.text(0)},
        {u"owner"_s, remove.text(1)},
        {u"created_at"_s, remove.text(4)},
        {u"updated_at"_s, remove.text(5)},
        {u"metadata"_s, QJsonObject{{u"mimetype"_s, remove.text(2)}, {u"size"_s, remove.integer(3)}}}};
}

bool ObjectStore::exists(const ObjectAddress& address)
{
    Statement select = m_db.prepare(u"SELECT 1 FROM storage_objects WHERE bucket_id = ?1 AND name = ?2"_s);
    select.bind(1, address.bucket()).bind(2, address.name());
    return select.step();
}
