#pragma once

#include "ObjectStore.h"
#include "core/HttpServer.h"

class ObjectAddress;
class ServerContext;

// The storage service under "/storage/v1/": signed-in users store, replace,
// read and delete objects in their own folder ("<user id>/...") of the known
// buckets, within a quota of bytes and objects per account, and sign download
// links that work without any header until they expire.
class StorageApi
{
public:
    // The auth schema must exist.
    explicit StorageApi(ServerContext& context);

    void registerRoutes(HttpServer& server);
    HttpResponse handle(const HttpRequest& request);

private:
    HttpResponse dispatch(const HttpRequest& request, const QString& target);
    HttpResponse upload(const HttpRequest& request, const QString& target, bool replace);
    HttpResponse download(const HttpRequest& request, const QString& target);
    HttpResponse sign(const HttpRequest& request, const QString& target);
    HttpResponse downloadSigned(const HttpRequest& request, const QString& target);
    HttpResponse removeOne(const HttpRequest& request, const QString& target);
    // The JavaScript client's remove(): {"prefixes": [names]} in one bucket.
    HttpResponse removeMany(const HttpRequest& request, const QString& bucket);
    // Refuses (413) a write that would take the owner past the storage quota.
    void requireRoom(const ObjectAddress& address, qint64 bytes);

    // The address of an object in the caller's own folder; throws StorageFailure.
    ObjectAddress ownAddress(const HttpRequest& request, const QString& target);

    ServerContext& m_context;
    ObjectStore m_objects;
};
