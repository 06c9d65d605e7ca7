#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

class Database;
class ObjectAddress;

// What one account holds in storage.
struct StorageUse
{
    qint64 bytes = 0;
    qint64 objects = 0;
};

struct StoredObject
{
    QString id;
    QString ownerId;
    QString contentType;
    QByteArray data;
};

// The stored objects of every bucket, kept as blobs in the data file. An
// object belongs to the account that stored it and goes when the account goes.
class ObjectStore
{
public:
    // Creates the table when it is missing; the auth schema must exist.
    explicit ObjectStore(Database& db);

    // Stores the bytes at the address and returns the object's id. An object
    // that is there already is replaced when replace is true; otherwise it
    // stays as it is and the answer is none.
    std::optional<QString> put(const ObjectAddress& address, const QString& ownerId,
                               const QString& contentType, const QByteArray& data, bool replace);
    std::optional<StoredObject> find(const ObjectAddress& address);
    bool exists(const ObjectAddress& address);
    // What the owner's objects hold, the object at `leaving` (which a write replaces) left out.
    StorageUse use(const QString& ownerId, const ObjectAddress& leaving);
    // Deletes the object; its id and the times it was made and changed, or none when there was none.
    std::optional<QJsonObject> remove(const ObjectAddress& address);

private:
    Database& m_db;
};
