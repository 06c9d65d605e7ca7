/*
 * Answers the storage routes: a request is matched by path prefix and method, its address is
 * parsed and checked, and the object store then does the work. A refusal anywhere on that path is
 * thrown as a StorageFailure, which one place turns into the JSON answer, so the steps below it
 * only return successes. Access rests either on the signed-in user, whose id must equal the
 * address's folder, or on a signed link's token. An upload passes the size limit and the quota
 * before anything is stored.
 */
#include "StorageApi.h"

#include "MultipartUpload.h"
#include "ObjectAddress.h"
#include "SignedInUser.h"
#include "SignedLinks.h"
#include "StorageFailure.h"
#include "core/ServerContext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

// Receives the details of database errors, which clients do not get to see.
Q_LOGGING_CATEGORY(lcStorage, "vornelo.server.storage")

namespace {

const QString storageApiRoutePrefix = u"/storage/v1/"_s;
const QString objectPrefix = u"object/"_s;
// This prefix and the next one both begin with objectPrefix, so dispatch has to test them before
// it.
const QString signPrefix = u"object/sign/"_s;
const QString authenticatedPrefix = u"object/authenticated/"_s;

// The buckets are fixed here; an address in another one is answered with 404.
const QStringList buckets{u"invoice-templates"_s};

// 52,428,800 bytes, counted on the object alone and not on the form around it.
constexpr qsizetype storageApiLargestObject = 50 * 1024 * 1024;
// What an upload's multipart form may add to the object's bytes.
constexpr qint64 uploadOverhead = 64 * 1024;
// 31,536,000 seconds, the upper end that linkLifetime accepts.
constexpr qint64 longestLinkSeconds = 365LL * 24 * 3600;
// Names one batch delete takes, as the hosted service caps them.
constexpr qsizetype mostRemovedAtOnce = 1000;

// Returns the failure instead of throwing it, so that the throw stays visible in dispatch and ends
// the branch there.
StorageFailure wrongMethod(const HttpRequest& request)
{
    return StorageFailure(405, u"Method not allowed"_s,
                          u"%1 is not allowed here"_s.arg(QString::fromLatin1(request.method)));
}

// Whether a browser may show the object in place: a PDF or a picture, never
// a page or a drawing (SVG) that could run script on the server's address.
bool showsInline(const QString& contentType)
{
    // The comparison is case-sensitive, which works because storedContentType lower-cases a
    // declared type before it is stored.
    return contentType == u"application/pdf"_s ||
           (contentType.startsWith(u"image/"_s) && contentType != u"image/svg+xml"_s);
}

// The object's bytes as they were stored, or 404.
HttpResponse objectAnswer(const std::optional<StoredObject>& object)
{
    // The shared end of both download paths, so an absent object gets the same 404 with or without
    // a signed link.
    if (!object) {
        throw StorageFailure(404, u"not_found"_s, u"Object not found"_s);
    }
    HttpResponse response;
    response.body = object->data;
    response.contentType = object->contentType.toLatin1();
    // Keeps the browser from guessing another type out of the bytes, which would undo the choice
    // made by showsInline.
    response.headers.append({QByteArray("X-Content-Type-Options"), QByteArray("nosniff")});
    if (!showsInline(object->contentType)) {
        response.headers.append({QByteArray("Content-Disposition"), QByteArray("attachment")});
    }
    return response;
}

// Runs on the parsed address before the object store is asked for anything.
void requireBucket(const ObjectAddress& address)
{
    if (!buckets.contains(address.bucket())) {
        throw StorageFailure(404, u"Bucket not found"_s, u"Bucket not found"_s);
    }
}

// A declared media type without parameters; a missing or unreadable one is
// stored as plain bytes.
QString storedContentType(const QString& declaredType)
{
    // Anchored at both ends, so the whole text must be one type/subtype pair. Static, so the
    // pattern is built once.
    static const QRegularExpression mediaType(
        u"^[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]*/[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]*$"_s);
    // Drops everything from the first semicolon: "Text/HTML; charset=utf-8" becomes "text/html",
    // while an empty header does not match and falls back.
    const QString declared = declaredType.section(u';', 0, 0).trimmed();
    return mediaType.match(declared).hasMatch() ? declared.toLower() : u"application/octet-stream"_s;
}

// The object an upload carries: the body itself, or the file part of a
// multipart form.
MultipartUpload uploadedObject(const HttpRequest& request)
{
    const QByteArray declared = request.header("Content-Type");
    if (MultipartUpload::isMultipart(declared)) {
        MultipartUpload file = MultipartUpload::parse(declared, request.body);
        // The type declared for the file part goes through the same normalising as a plain body's
        // header, so both kinds of upload store types in one form.
        file.contentType = storedContentType(file.contentType);
        return file;
    }
    return {storedContentType(QString::fromLatin1(declared)), request.body};
}

// Reads the lifetime of a link in seconds. A body that is not JSON, or not an object, gives an
// undefined value and ends in the same 400 as a wrong number.
qint64 linkLifetime(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue expiresIn = document.object().value(u"expiresIn"_s);
    const double seconds = expiresIn.toDouble();
    // 3600 passes; 0 is below the range, 1.5 differs from its floor of 1, and the text "3600" is
    // not a number. The upper bound is tested on the double, so the cast below cannot overflow.
    if (!expiresIn.isDouble() || seconds != std::floor(seconds) || seconds < 1 ||
        seconds > longestLinkSeconds) {
        throw StorageFailure(400, u"InvalidRequest"_s,
                             u"The body must be {\"expiresIn\": seconds}, a whole number from 1 to %1"_s.arg(
                                 longestLinkSeconds));
    }
    return qint64(seconds);
}

} // namespace

// The object store is built on the context's database, and the context is kept by reference, so it
// must outlive this object.
StorageApi::StorageApi(ServerContext& context) : m_context(context), m_objects(context.db()) {}

// Both lambdas capture this object, so it must live for as long as the server may call them. The
// intake limit is 52,494,336 bytes: the largest object plus the room for a multipart form. The
// intake callback works from the request's head, and its refusal carries the same JSON body as one
// thrown later.
void StorageApi::registerRoutes(HttpServer& server)
{
    server.addRoute(storageApiRoutePrefix, [this](const HttpRequest& request) { return handle(request); });
    // Every request with a body stores or signs for a signed-in user.
    server.setIntake(storageApiRoutePrefix,
                     {storageApiLargestObject + uploadOverhead,
                      [this](const HttpRequest& head) -> std::optional<HttpResponse> {
                          const SignedInUser user = SignedInUser::of(m_context, head);
                          if (user.isKnown()) {
                              return std::nullopt;
                          }
                          // Built by hand because this callback runs outside handle, whose catch
                          // blocks would otherwise turn a StorageFailure into an answer.
                          return HttpResponse::json(
                              401, StorageFailure(401, u"Unauthorized"_s, user.refusal).body());
                      }});
}

// The boundary where exceptions become answers. A StorageFailure is meant for the client and is
// sent as it is; a database error is logged with its code and message, and the client gets a fixed
// text with status 500.
HttpResponse StorageApi::handle(const HttpRequest& request)
{
    try {
        // Leaves the part after the route prefix: "/storage/v1/object/sign/b/n" is dispatched as
        // "object/sign/b/n".
        return dispatch(request, request.path.mid(storageApiRoutePrefix.size()));
    } catch (const StorageFailure& failure) {
        return HttpResponse::json(failure.status(), failure.body());
    } catch (const DatabaseError& error) {
        qCWarning(lcStorage) << request.method << request.path << "failed:" << error.code()
                             << error.message();
        return HttpResponse::json(500,
                                  StorageFailure(500, u"Internal"_s, u"Internal storage error"_s).body());
    }
}

HttpResponse StorageApi::dispatch(const HttpRequest& request, const QString& target)
{
    // The longer prefixes come first. With the plain object prefix ahead of them,
    // "object/sign/b/n" would be taken for an object in a bucket called "sign".
    if (target.startsWith(signPrefix)) {
        const QString address = target.mid(signPrefix.size());
        if (request.method == "POST") {
            return sign(request, address);
        }
        if (request.method == "GET") {
            return downloadSigned(request, address);
        }
        throw wrongMethod(request);
    }
    if (target.startsWith(authenticatedPrefix)) {
        if (request.method == "GET") {
            return download(request, target.mid(authenticatedPrefix.size()));
        }
        throw wrongMethod(request);
    }
    if (target.startsWith(objectPrefix)) {
        const QString address = target.mid(objectPrefix.size());
        if (request.method == "POST") {
            // A plain POST refuses to overwrite an existing object; the header "x-upsert: true",
            // in either case of letters, makes it behave like PUT.
            return upload(request, address, request.header("x-upsert").toLower() == "true");
        }
        if (request.method == "PUT") {
            return upload(request, address, true);
        }
        if (request.method == "GET") {
            return download(request, address);
        }
        if (request.method == "DELETE") {
            // A slash tells the two deletes apart: "invoice-templates/u1/a.pdf" names one object,
            // while "invoice-templates" is only a bucket and the names are expected in the body.
            return address.contains(u'/') ? removeOne(request, address) : removeMany(request, address);
        }
        throw wrongMethod(request);
    }
    throw StorageFailure(404, u"not_found"_s, u"No storage route for this path"_s);
}

// The gate that upload, download, removeOne and sign go through. The user is established first, so
// a caller without a valid sign-in gets 401 and learns nothing about buckets or folders; then come
// the bucket (404) and the folder (403).
ObjectAddress StorageApi::ownAddress(const HttpRequest& request, const QString& target)
{
    const SignedInUser user = SignedInUser::of(m_context, request);
    if (!user.isKnown()) {
        throw StorageFailure(401, u"Unauthorized"_s, user.refusal);
    }
    const ObjectAddress address = ObjectAddress::parse(target);
    requireBucket(address);
    // The folder must equal the user id exactly. Upload later passes this same folder to the store
    // and to the quota check, so it also stands for the owner.
    if (address.folder() != user.id) {
        throw StorageFailure(403, u"Unauthorized"_s,
                             u"Objects can only be stored and read in the folder named after your user id"_s);
    }
    return address;
}

// The checks run from the address to the size to the quota, and the store is written last, so a
// refused upload leaves it unchanged.
HttpResponse StorageApi::upload(const HttpRequest& request, const QString& target, bool replace)
{
    const ObjectAddress address = ownAddress(request, target);
    const MultipartUpload object = uploadedObject(request);
    // Needed besides the intake limit, which leaves 64 KiB for a form: a plain body using that
    // extra room gets through the intake but is too large as an object.
    if (object.data.size() > storageApiLargestObject) {
        throw StorageFailure(413, u"Payload too large"_s, u"The object exceeded the maximum allowed size"_s);
    }
    requireRoom(address, object.data.size());
    const std::optional<QString> id =
        m_objects.put(address, address.folder(), object.contentType, object.data, replace);
    // No id means that nothing was stored because the address is taken, which is answered as a
    // duplicate.
    if (!id) {
        throw StorageFailure(409, u"Duplicate"_s, u"The resource already exists"_s);
    }
    return HttpResponse::json(200, QJsonObject{{u"Key"_s, address.key()}, {u"Id"_s, *id}});
}

// Must run before the put, because it only compares the figures and reserves nothing.
void StorageApi::requireRoom(const ObjectAddress& address, qint64 bytes)
{
    const ServerOptions& options = m_context.options();
    const StorageUse used = m_objects.use(address.folder(), address);
    // The 1 stands for the object about to be written: with a limit of 100, a count of 99 still
    // passes and a count of 100 is refused.
    if (used.objects + 1 > options.storageObjectsPerUser) {
        throw StorageFailure(413, u"Payload too large"_s,
                             u"The account's storage holds at most %1 objects; delete some first"_s.arg(
                                 options.storageObjectsPerUser));
    }
    // Reaching the limit exactly is allowed: with 1000 bytes permitted and 900 in use, 100 more
    // pass and 101 are refused.
    if (used.bytes + bytes > options.storageBytesPerUser) {
        throw StorageFailure(413, u"Payload too large"_s,
                             u"The account's storage holds at most %1 bytes and %2 are in use; delete some "
                             "objects first"_s.arg(options.storageBytesPerUser)
                                 .arg(used.bytes));
    }
}

HttpResponse StorageApi::removeOne(const HttpRequest& request, const QString& target)
{
    // An empty result from the store means there was nothing to delete. The address check runs
    // first and throws, so an object in someone else's folder gives 403 whether it exists or not.
    if (!m_objects.remove(ownAddress(request, target))) {
        throw StorageFailure(404, u"not_found"_s, u"Object not found"_s);
    }
    return HttpResponse::json(200, QJsonObject{{u"message"_s, u"Successfully deleted"_s}});
}

// Cannot use ownAddress, because the path holds just a bucket; it repeats the user and bucket
// checks here and compares the folder for each name.
HttpResponse StorageApi::removeMany(const HttpRequest& request, const QString& bucket)
{
    const SignedInUser user = SignedInUser::of(m_context, request);
    if (!user.isKnown()) {
        throw StorageFailure(401, u"Unauthorized"_s, user.refusal);
    }
    if (!buckets.contains(bucket)) {
        throw StorageFailure(404, u"Bucket not found"_s, u"Bucket not found"_s);
    }
    // Each step yields an empty value on the wrong shape, so broken JSON, a missing "prefixes" and
    // a non-array all arrive as an empty array, which is refused below.
    const QJsonArray names = QJsonDocument::fromJson(request.body).object().value(u"prefixes"_s).toArray();
    // The whole list is checked before the first delete, so one entry that is not text refuses the
    // batch while nothing is gone yet.
    const bool valid =
        !names.isEmpty() && names.size() <= mostRemovedAtOnce &&
        std::all_of(names.begin(), names.end(), [](const QJsonValue& name) { return name.isString(); });
    if (!valid) {
        throw StorageFailure(400, u"InvalidRequest"_s,
                             u"The body must be {\"prefixes\": [object names]}, from 1 to %1 of them"_s.arg(
                                 mostRemovedAtOnce));
    }
    // Collects what the store returned for each object it deleted. The answer is 200 even if this
    // stays empty, so a client has to read the list to see what went.
    QJsonArray removed;
    for (const QJsonValue& name : names) {
        // Names outside the caller's folder, like missing ones, are neither deleted nor listed.
        const ObjectAddress address = ObjectAddress::parse(bucket + u'/' + name.toString());
        if (address.folder() != user.id) {
            continue;
        }
        if (std::optional<QJsonObject> object = m_objects.remove(address)) {
            removed.append(*object);
        }
    }
    return HttpResponse::json(200, removed);
}

HttpResponse StorageApi::download(const HttpRequest& request, const QString& target)
{
    return objectAnswer(m_objects.find(ownAddress(request, target)));
}

// The lifetime is read before the store is asked, so a bad body gives 400 even for a missing
// object. The existence check holds for the moment of signing only; if the object is deleted
// later, the link leads to a 404.
HttpResponse StorageApi::sign(const HttpRequest& request, const QString& target)
{
    const ObjectAddress address = ownAddress(request, target);
    const qint64 lifetime = linkLifetime(request.body);
    if (!m_objects.exists(address)) {
        throw StorageFailure(404, u"not_found"_s, u"Object not found"_s);
    }
    return HttpResponse::json(
        200, QJsonObject{{u"signedURL"_s, SignedLinks::link(address, lifetime, m_context.jwtSecret(),
                                                            QDateTime::currentDateTimeUtc())}});
}

// Works without a signed-in user: the token takes the place of ownAddress, so no folder is
// compared. The bucket is still checked.
HttpResponse StorageApi::downloadSigned(const HttpRequest& request, const QString& target)
{
    const ObjectAddress address = ObjectAddress::parse(target);
    requireBucket(address);
    const QByteArray token = request.queryValue(u"token"_s).toLatin1();
    if (token.isEmpty()) {
        throw StorageFailure(400, u"InvalidJWT"_s, u"A signed link needs its token"_s);
    }
    // Only a valid token leaves this switch; the other results throw. An expired link gets its own
    // message, while a malformed token and a wrong signature are answered alike.
    switch (SignedLinks::check(token, address, m_context.jwtSecret(), QDateTime::currentDateTimeUtc())) {
    case SignedLinks::Check::valid:
        break;
    case SignedLinks::Check::expired:
        throw StorageFailure(400, u"InvalidJWT"_s, u"jwt expired"_s);
    case SignedLinks::Check::malformed:
    case SignedLinks::Check::badSignature:
        throw StorageFailure(400, u"InvalidSignature"_s, u"The signature of this link is invalid"_s);
    case SignedLinks::Check::otherObject:
        throw StorageFailure(400, u"InvalidSignature"_s, u"The link was signed for another object"_s);
    }
    // Looked up after the token has passed, so a caller without a valid one cannot tell whether
    // the object exists.
    return objectAnswer(m_objects.find(address));
}
