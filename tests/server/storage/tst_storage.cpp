/*
 * Exercises a test server's storage service over HTTP: upload, download, signed links, deletion
 * and quotas. initTestCase() starts one server with two accounts, and the tests share both, so
 * object names must not clash between tests. The helpers upload(), download() and signedLink()
 * build the usual requests, while sendRaw() carries targets that a URL type would tidy up. The
 * second account's invoices/kept.pdf is stored once and checked again after refused requests, as
 * proof that they changed nothing. The quota test runs a server of its own.
 */
#include "support/HttpTestClient.h"
#include "support/ServerDataFile.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Both constants end in a slash so that they can be joined directly; the bucket's own route needs
// chopped(1) to drop it.
const QByteArray objectRoute = "storage/v1/object/";
const QByteArray bucket = "invoice-templates/";

// Sets the account's token and the extra headers and leaves the other options at their defaults.
HttpTestClient::Options as(const TestUser& account, QList<std::pair<QByteArray, QByteArray>> headers = {})
{
    HttpTestClient::Options options;
    options.bearer = account.bearer();
    options.headers = std::move(headers);
    return options;
}

// A request through a bare socket, so that its target reaches the server
// exactly as written, with no URL type tidying it first.
HttpReply sendRaw(const TestServer& server, const QByteArray& method, const QByteArray& target,
                  const QByteArray& body, const HttpTestClient::Options& options)
{
    // The target is copied into the request line untouched, so dot segments, doubled slashes and
    // escapes arrive at the server as the test wrote them.
    QByteArray request = method + " /" + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (options.apiKey) {
        request += "apikey: " + server.anonKey().toLatin1() + "\r\n";
    }
    // An empty bearer leaves the header out altogether, which the case without a token relies on.
    if (!options.bearer.isEmpty()) {
        request += "Authorization: Bearer " + options.bearer + "\r\n";
    }
    for (const auto& [name, value] : options.headers) {
        request += name + ": " + value + "\r\n";
    }
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;

    QTcpSocket socket;
    socket.connectToHost(server.url().host(), quint16(server.url().port()));
    if (!socket.waitForConnected(5000)) {
        return {};
    }
    socket.write(request);
    QByteArray answer;
    const QDeadlineTimer deadline(10000);
    // Ends when the head is complete, when the server closes the connection or after ten seconds,
    // so a silent server cannot hang the test.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(100);
        answer += socket.readAll();
        if (answer.contains("\r\n\r\n")) {
            break; // the status line and the head are what the callers look at
        }
    }
    HttpReply reply;
    // From "HTTP/1.1 400 Bad Request" the second piece, 400, becomes the status; an empty answer
    // gives 0.
    const QList<QByteArray> statusLine = answer.left(answer.indexOf("\r\n")).split(' ');
    reply.status = statusLine.size() > 1 ? statusLine[1].toInt() : 0;
    reply.body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
    return reply;
}

// The marker makes each file's content distinct, so a downloaded body tells which upload it came
// from.
QByteArray pdfBytes(const QByteArray& marker)
{
    return "%PDF-1.7\n" + marker + "\n%%EOF\n";
}

// Every byte value, and runs that look like the start of a boundary line.
QByteArray binaryBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i) {
        bytes.append(char(i));
    }
    // The form boundary in these tests is XyZ. The data holds a line break with two dashes, the
    // boundary cut short as --Xy, and --xyz in the wrong case, so a parser that matches a prefix
    // or ignores case would cut the file there. With three runs of 256 bytes and 19 between them,
    // the file has 787 bytes.
    return bytes + "\r\n--" + bytes + "\r\n--Xy\r\n\r\n--xyz" + bytes;
}

// Each part opens with the boundary line and ends with a line break, so parts can be joined with +
// and closed with --XyZ--. The boundary is written out here and must match the one in the
// request's content type.
QByteArray formField(const QByteArray& name, const QByteArray& value)
{
    return "--XyZ\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

// An empty type leaves out the part's Content-Type line. The line break after the data belongs to
// the next boundary and not to the file, so a download must come back without it.
QByteArray filePart(const QByteArray& type, const QByteArray& data)
{
    QByteArray part = "--XyZ\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n";
    if (!type.isEmpty()) {
        part += "Content-Type: " + type + "\r\n";
    }
    return part + "\r\n" + data + "\r\n";
}

} // namespace

// Qt Test runs the slots in the order they are declared here, and a function ending in _data fills
// in the rows for the test of the same name. The order of the definitions below has no effect.
class StorageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void uploadCreatesAndReplacesOnlyWhenAsked();
    void multipartUploadStoresTheFile_data();
    void multipartUploadStoresTheFile();
    void malformedMultipartIsRefused_data();
    void malformedMultipartIsRefused();
    void refusedRequestsChangeNothing_data();
    void refusedRequestsChangeNothing();
    void downloadIsForTheOwnerOnly();

    void signedLinkOpensWithoutHeaders();
    void onlyPdfsAndPicturesOpenInPlace_data();
    void onlyPdfsAndPicturesOpenInPlace();
    void signingRefusals_data();
    void signingRefusals();
    void signedLinkRefusals_data();
    void signedLinkRefusals();
    void ownObjectsAreDeleted();
    void manyObjectsAreDeletedAtOnce();
    void accountsHaveAQuota();

private:
    QByteArray objectPath(const TestUser& owner, const QByteArray& name) const;
    HttpReply upload(const TestUser& owner, const QByteArray& name, const QByteArray& bytes,
                     const QByteArray& upsert = {});
    HttpReply download(const TestUser& owner, const QByteArray& name);
    QString signedLink(const TestUser& owner, const QByteArray& name);

    // The client is declared after the server it was made for, so it is destroyed first.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<HttpTestClient> m_client;
    TestUser m_alice;
    TestUser m_bob;
};

void StorageTest::ownObjectsAreDeleted()
{
    QCOMPARE(upload(m_alice, "invoices/old.pdf", pdfBytes("old")).status, 200);
    const HttpReply deleted =
        m_client->send("DELETE", objectRoute + objectPath(m_alice, "invoices/old.pdf"), {}, as(m_alice));
    QCOMPARE(deleted.status, 200);
    QCOMPARE(deleted.message(), u"Successfully deleted"_s);
    QCOMPARE(download(m_alice, "invoices/old.pdf").status, 404);
    // Deleting the same object again gives 404, so a repeated delete is reported and not passed
    // off as a success.
    QCOMPARE(m_client->send("DELETE", objectRoute + objectPath(m_alice, "invoices/old.pdf"), {}, as(m_alice))
                 .status,
             404);

    // Someone else's object stays.
    QCOMPARE(m_client->send("DELETE", objectRoute + objectPath(m_bob, "invoices/kept.pdf"), {}, as(m_alice))
                 .status,
             403);
    // Default options carry no bearer token, so the answer is 401 for a missing sign-in, where a
    // signed-in stranger above gets 403.
    QCOMPARE(m_client->send("DELETE", objectRoute + objectPath(m_bob, "invoices/kept.pdf"), {}, {}).status,
             401);
    QCOMPARE(download(m_bob, "invoices/kept.pdf").body, pdfBytes("bob"));
}

// As the official JavaScript client's remove() sends it.
void StorageTest::manyObjectsAreDeletedAtOnce()
{
    QCOMPARE(upload(m_alice, "invoices/a.pdf", pdfBytes("a")).status, 200);
    QCOMPARE(upload(m_alice, "invoices/b.pdf", pdfBytes("b")).status, 200);
    // The list mixes two own objects, one that does not exist and one of the other account. Names
    // start at the account's folder, without the bucket, because the route already names the
    // bucket.
    const QJsonArray names{m_alice.id + u"/invoices/a.pdf"_s, m_alice.id + u"/invoices/b.pdf"_s,
                           m_alice.id + u"/invoices/missing.pdf"_s, m_bob.id + u"/invoices/kept.pdf"_s};
    const QByteArray body = QJsonDocument(QJsonObject{{u"prefixes"_s, names}}).toJson(QJsonDocument::Compact);
    const HttpReply removed = m_client->send("DELETE", objectRoute + bucket.chopped(1), body,
                                             as(m_alice, {{"Content-Type", "application/json"}}));
    QCOMPARE(removed.status, 200);
    QStringList removedNames;
    for (const QJsonValue& object : removed.rows()) {
        removedNames.append(object.toObject().value(u"name"_s).toString());
        QCOMPARE(object.toObject().value(u"bucket_id"_s).toString(), u"invoice-templates"_s);
    }
    // The comparison also fixes the order, which is that of the request. The missing object and
    // the other account's are left out without an error, so a caller learns what was removed from
    // this list and not from the status.
    QCOMPARE(removedNames, (QStringList{names[0].toString(), names[1].toString()}));
    QCOMPARE(download(m_alice, "invoices/a.pdf").status, 404);
    QCOMPARE(download(m_alice, "invoices/b.pdf").status, 404);
    QCOMPARE(download(m_bob, "invoices/kept.pdf").body, pdfBytes("bob"));

    // An object without prefixes, an entry that is no string and a body that is no JSON are each
    // refused as a bad request.
    for (const QByteArray& refused :
         {QByteArray("{}"), QByteArray(R"({"prefixes": [1]})"), QByteArray("x")}) {
        QCOMPARE(m_client
                     ->send("DELETE", objectRoute + bucket.chopped(1), refused,
                            as(m_alice, {{"Content-Type", "application/json"}}))
                     .status,
                 400);
    }
}

void StorageTest::accountsHaveAQuota()
{
    // The limits are start options of a server, so small ones need a separate server; on the
    // shared one they would get in the way of the other tests.
    TestServer server{{u"--storage-bytes-per-user"_s, u"1000"_s, u"--storage-objects-per-user"_s, u"3"_s}};
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient client(server);
    const TestUser carol = client.signUp(u"carol@example.test"_s);
    // Sends a body of the given size under a name, with x-upsert set so that using a name again
    // replaces the object.
    const auto put = [&](const QByteArray& name, qsizetype bytes) {
        return client.send("POST", objectRoute + objectPath(carol, name), QByteArray(bytes, 'x'),
                           as(carol, {{"Content-Type", "application/pdf"}, {"x-upsert", "true"}}));
    };
    QCOMPARE(put("a.pdf", 600).status, 200);
    // 600 bytes are stored already, and 600 more would make 1200, over the limit of 1000.
    const HttpReply overBytes = put("b.pdf", 600);
    QCOMPARE(overBytes.status, 413);
    QVERIFY2(overBytes.message().contains(u"at most 1000 bytes"_s), qPrintable(overBytes.message()));
    // The 900 bytes take the place of the earlier 600. If both counted, the total would be 1500
    // and the upload would be refused.
    QCOMPARE(put("a.pdf", 900).status, 200); // a replaced object counts once
    QCOMPARE(put("b.pdf", 50).status, 200);
    // This brings the account to 900 + 50 + 50 = 1000 bytes in three objects, so reaching both
    // limits exactly must still be allowed.
    QCOMPARE(put("c.pdf", 50).status, 200);
    // One more byte would break both limits, with 1001 bytes and four objects. The message checked
    // below must name the object limit, so that is the one to be reported when both apply.
    const HttpReply overObjects = put("d.pdf", 1);
    QCOMPARE(overObjects.status, 413);
    QVERIFY2(overObjects.message().contains(u"at most 3 objects"_s), qPrintable(overObjects.message()));
    // Removing this object frees 50 bytes and one place, so the next upload fits with 951 bytes in
    // three objects.
    QCOMPARE(client.send("DELETE", objectRoute + objectPath(carol, "c.pdf"), {}, as(carol)).status, 200);
    QCOMPARE(put("d.pdf", 1).status, 200);
}

// Gives the bucket, the account's id as the folder, and the name, as in
// invoice-templates/<id>/invoices/a.pdf. The name goes in as it is, so it has to be
// percent-encoded already.
QByteArray StorageTest::objectPath(const TestUser& owner, const QByteArray& name) const
{
    return bucket + owner.id.toLatin1() + '/' + name;
}

// An empty upsert sends no x-upsert header at all, which is a different request from one that says
// "false".
HttpReply StorageTest::upload(const TestUser& owner, const QByteArray& name, const QByteArray& bytes,
                              const QByteArray& upsert)
{
    QList<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", "application/pdf"}};
    if (!upsert.isEmpty()) {
        headers.append({"x-upsert", upsert});
    }
    return m_client->send("POST", objectRoute + objectPath(owner, name), bytes, as(owner, headers));
}

// Reads with the owner's own token, so a 404 from here means that the object is missing and not
// that access was refused.
HttpReply StorageTest::download(const TestUser& owner, const QByteArray& name)
{
    return m_client->send("GET", objectRoute + "authenticated/" + objectPath(owner, name), {}, as(owner));
}

// The link is relative to storage/v1 and is valid for 600 seconds. A refused request carries no
// signedURL, so the result is then an empty string.
QString StorageTest::signedLink(const TestUser& owner, const QByteArray& name)
{
    const HttpReply reply = m_client->sendJson("POST", objectRoute + "sign/" + objectPath(owner, name),
                                               owner.bearer(), {{u"expiresIn"_s, 600}});
    return reply.json().value(u"signedURL"_s).toString();
}

void StorageTest::initTestCase()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    m_client = std::make_unique<HttpTestClient>(*m_server);
    m_alice = m_client->signUp(u"alice@example.test"_s);
    m_bob = m_client->signUp(u"bob@example.test"_s);
    // The ids become folder names in the paths that follow, so an empty one would turn later
    // failures into confusing path errors. Qt Test skips the tests when this function fails.
    QVERIFY(!m_alice.id.isEmpty() && !m_alice.token.isEmpty());
    QVERIFY(!m_bob.id.isEmpty() && !m_bob.token.isEmpty());
    // Later tests compare this object with its marker "bob", so no test may replace or remove it.
    QCOMPARE(upload(m_bob, "invoices/kept.pdf", pdfBytes("bob")).status, 200);
}

void StorageTest::uploadCreatesAndReplacesOnlyWhenAsked()
{
    const HttpReply created = upload(m_alice, "invoices/one.pdf", pdfBytes("first"));
    QCOMPARE(created.status, 200);
    // The reported key includes the bucket, in the same form as objectPath() builds it.
    QCOMPARE(created.json().value(u"Key"_s).toString(),
             QString::fromLatin1(objectPath(m_alice, "invoices/one.pdf")));
    QVERIFY(!created.json().value(u"Id"_s).toString().isEmpty());

    // A missing x-upsert header and one that says "false" must both mean that nothing is replaced.
    // The conflict shows in the HTTP status and again as text in the body.
    for (const QByteArray& upsert : {QByteArray(), QByteArray("false")}) {
        const HttpReply duplicate = upload(m_alice, "invoices/one.pdf", pdfBytes("second"), upsert);
        QCOMPARE(duplicate.status, 409);
        QCOMPARE(duplicate.json().value(u"statusCode"_s).toString(), u"409"_s);
    }
    // The refused uploads carried "second", so finding "first" shows that the stored bytes were
    // left alone.
    QCOMPARE(download(m_alice, "invoices/one.pdf").body, pdfBytes("first"));

    QCOMPARE(upload(m_alice, "invoices/one.pdf", pdfBytes("replaced"), "true").status, 200);
    const HttpReply replaced = download(m_alice, "invoices/one.pdf");
    QCOMPARE(replaced.status, 200);
    QCOMPARE(replaced.body, pdfBytes("replaced"));
    QCOMPARE(replaced.header("Content-Type"), QByteArray("application/pdf"));

    // An update replaces the object in place.
    const HttpReply updated = m_client->send("PUT", objectRoute + objectPath(m_alice, "invoices/one.pdf"),
                                             pdfBytes("updated"), as(m_alice));
    // The PUT carries no x-upsert header; the method alone asks for the replacement.
    QCOMPARE(updated.status, 200);
    QCOMPARE(download(m_alice, "invoices/one.pdf").body, pdfBytes("updated"));
}

void StorageTest::multipartUploadStoresTheFile_data()
{
    QTest::addColumn<QByteArray>("contentType"); // of the request
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("storedType");
    const QByteArray form = "multipart/form-data; boundary=XyZ";
    const QByteArray data = binaryBytes();
    // The part ahead of the file is a plain form field and must not be taken for the file.
    QTest::newRow("fields before the file")
        << form << formField("cacheControl", "3600") + filePart("application/pdf", data) + "--XyZ--\r\n"
        << QByteArray("application/pdf");
    // The boundary is quoted and follows another parameter, a field comes after the file, and the
    // closing line has no line break after it.
    QTest::newRow("fields after the file, quoted boundary")
        << QByteArray("multipart/form-data; charset=utf-8; boundary=\"XyZ\"")
        << filePart("image/png", data) + formField("metadata", "{}") + "--XyZ--" << QByteArray("image/png");
    // Text before the first boundary is to be skipped, and a part that names no type is stored as
    // application/octet-stream.
    QTest::newRow("file without a type, preamble")
        << form << "ignored preamble\r\n" + filePart({}, data) + "--XyZ--\r\n"
        << QByteArray("application/octet-stream");
}

void StorageTest::multipartUploadStoresTheFile()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, storedType);
    // The rows all write to this one name, hence the x-upsert header below.
    const QByteArray target = objectRoute + objectPath(m_alice, "invoices/multipart.bin");
    const HttpReply stored = m_client->send(
        "POST", target, body, as(m_alice, {{"Content-Type", contentType}, {"x-upsert", "true"}}));
    QCOMPARE(stored.status, 200);
    const HttpReply downloaded = download(m_alice, "invoices/multipart.bin");
    // The stored object must be the file part alone, byte for byte, without the form around it.
    QCOMPARE(downloaded.body, binaryBytes());
    // The type has to be that of the file part and not the multipart type of the request.
    QCOMPARE(downloaded.header("Content-Type"), storedType);
}

void StorageTest::malformedMultipartIsRefused_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    const QByteArray form = "multipart/form-data; boundary=XyZ";
    QTest::newRow("no boundary") << QByteArray("multipart/form-data") << filePart("application/pdf", "x");
    // The header announces a boundary that the body, built with XyZ, does not contain.
    QTest::newRow("boundary not in the body")
        << QByteArray("multipart/form-data; boundary=Other") << filePart("application/pdf", "x") + "--XyZ--";
    // The file's data is all there, but without the closing line the server cannot tell a finished
    // upload from one cut short.
    QTest::newRow("no closing boundary") << form << filePart("application/pdf", "x");
    // This form is well formed but holds no file to store.
    QTest::newRow("only fields") << form << formField("cacheControl", "3600") + "--XyZ--";
    QTest::newRow("cut off in the headers") << form << QByteArray("--XyZ\r\nContent-Disposition: form-data");
}

void StorageTest::malformedMultipartIsRefused()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    const HttpReply refused =
        m_client->send("POST", objectRoute + objectPath(m_alice, "invoices/malformed.bin"), body,
                       as(m_alice, {{"Content-Type", contentType}}));
    QCOMPARE(refused.status, 400);
    QVERIFY(!refused.json().value(u"message"_s).toString().isEmpty());
    // No row succeeds in storing this name, so a 404 shows that the refusal left no partial object
    // behind.
    QCOMPARE(download(m_alice, "invoices/malformed.bin").status, 404);
}

// Qt Test calls this after initTestCase(), so the ids and tokens of both accounts are already
// known.
void StorageTest::refusedRequestsChangeNothing_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target"); // below "storage/v1/object/", as sent on the wire
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<int>("status");

    const QByteArray alice = m_alice.id.toLatin1();
    const QByteArray bob = m_bob.id.toLatin1();
    const QByteArray aliceToken = m_alice.bearer();
    QTest::newRow("another user's folder")
        << QByteArray("POST") << bucket + bob + "/invoices/kept.pdf" << aliceToken << 403;
    // The first segment below the bucket has to be the account's id, and here it is a file name.
    QTest::newRow("no folder") << QByteArray("POST") << bucket + "kept.pdf" << aliceToken << 403;
    // Once resolved, this path leads from the own folder into the other account's. The expected
    // 400 means that the path is refused for its form, before the question of whose folder it is.
    QTest::newRow("climbing out") << QByteArray("POST")
                                  << bucket + alice + "/../" + bob + "/invoices/kept.pdf" << aliceToken
                                  << 400;
    // %2E is an encoded dot, so the check on dot segments has to hold for the decoded path as
    // well.
    QTest::newRow("climbing out, encoded")
        << QByteArray("POST") << bucket + alice + "/%2E%2E/" + bob + "/invoices/kept.pdf" << aliceToken
        << 400;
    QTest::newRow("current folder") << QByteArray("POST") << bucket + alice + "/./a.pdf" << aliceToken << 400;
    QTest::newRow("empty segment") << QByteArray("POST") << bucket + alice + "//a.pdf" << aliceToken << 400;
    // The doubled slash leaves the first segment empty, ahead of the account's id.
    QTest::newRow("absolute path") << QByteArray("POST") << bucket + '/' + alice + "/a.pdf" << aliceToken
                                   << 400;
    // %5C is an encoded backslash, so the decoded segment is a\..\b.pdf, which some file systems
    // read as a path.
    QTest::newRow("backslash") << QByteArray("POST") << bucket + alice + "/a%5C..%5Cb.pdf" << aliceToken
                               << 400;
    QTest::newRow("control character")
        << QByteArray("POST") << bucket + alice + "/a%00.pdf" << aliceToken << 400;
    QTest::newRow("unknown bucket") << QByteArray("POST") << "avatars/" + alice + "/a.pdf" << aliceToken
                                    << 404;
    QTest::newRow("no token") << QByteArray("POST") << bucket + alice + "/a.pdf" << QByteArray() << 401;
    // This has the three dotted parts of a token but was not issued by the server, so it must
    // count as no sign-in at all.
    QTest::newRow("forged token") << QByteArray("POST") << bucket + alice + "/a.pdf"
                                  << QByteArray("eyJhbGciOiJIUzI1NiJ9.e30.c2lnbmF0dXJl") << 401;
    QTest::newRow("update in another user's folder")
        << QByteArray("PUT") << bucket + bob + "/invoices/kept.pdf" << aliceToken << 403;
}

void StorageTest::refusedRequestsChangeNothing()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, token);
    QFETCH(int, status);

    HttpTestClient::Options options;
    options.bearer = token;
    // With x-upsert set, an existing object is no reason for a refusal, so the expected status has
    // to come from the path or the token and not from a 409.
    options.headers = {{"Content-Type", "application/pdf"}, {"x-upsert", "true"}};
    const HttpReply reply = sendRaw(*m_server, method, objectRoute + target, pdfBytes("intruder"), options);
    QCOMPARE(reply.status, status);
    QVERIFY(!QJsonDocument::fromJson(reply.body).object().value(u"message"_s).toString().isEmpty());

    QCOMPARE(download(m_bob, "invoices/kept.pdf").body, pdfBytes("bob"));
    // Several of the refused paths, such as /./a.pdf and //a.pdf, would end up at this name if the
    // server tidied them instead of refusing them.
    QCOMPARE(download(m_alice, "a.pdf").status, 404);
}

void StorageTest::downloadIsForTheOwnerOnly()
{
    QCOMPARE(upload(m_alice, "invoices/private.pdf", pdfBytes("private")).status, 200);

    // The requests below share this target and differ only in who asks, so the token alone decides
    // between the content, 403 and 401.
    const QByteArray target = objectRoute + "authenticated/" + objectPath(m_alice, "invoices/private.pdf");
    QCOMPARE(m_client->send("GET", target, {}, as(m_alice)).body, pdfBytes("private"));
    QCOMPARE(m_client->send("GET", target, {}, as(m_bob)).status, 403);
    QCOMPARE(m_client->send("GET", target, {}, {}).status, 401);
    // In the own folder a missing object is reported as missing.
    QCOMPARE(download(m_alice, "invoices/missing.pdf").status, 404);
}

void StorageTest::signedLinkOpensWithoutHeaders()
{
    QCOMPARE(upload(m_alice, "invoices/with%20space.pdf", pdfBytes("shared")).status, 200);

    const QString link = signedLink(m_alice, "invoices/with%20space.pdf");
    // arg() fills the lowest-numbered marker, which is %1. The %20 also reads as a marker to
    // QString and stays as it is only because there is a single argument, so a second arg() would
    // overwrite it.
    const QString expectedStart =
        u"/object/sign/invoice-templates/%1/invoices/with%20space.pdf?token="_s.arg(m_alice.id);
    QVERIFY2(link.startsWith(expectedStart), qPrintable(link));

    // The application downloads the storage service's address followed by the link, with no header.
    const HttpReply opened = m_client->open(m_client->url("storage/v1" + link.toLatin1()));
    QCOMPARE(opened.status, 200);
    QCOMPARE(opened.body, pdfBytes("shared"));
    QCOMPARE(opened.header("Content-Type"), QByteArray("application/pdf"));
}

void StorageTest::onlyPdfsAndPicturesOpenInPlace_data()
{
    QTest::addColumn<QByteArray>("contentType");
    // An empty value means that the answer must not ask for a download, so the browser may show
    // the object in place.
    QTest::addColumn<QByteArray>("disposition");
    QTest::newRow("PDF") << QByteArray("application/pdf") << QByteArray();
    QTest::newRow("picture") << QByteArray("image/png") << QByteArray();
    QTest::newRow("page") << QByteArray("text/html") << QByteArray("attachment");
    // SVG is XML that can contain scripts, so it is treated like a page and not like the other
    // pictures.
    QTest::newRow("drawing") << QByteArray("image/svg+xml") << QByteArray("attachment");
    QTest::newRow("bytes") << QByteArray("application/octet-stream") << QByteArray("attachment");
}

void StorageTest::onlyPdfsAndPicturesOpenInPlace()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, disposition);

    // The row's name becomes part of the object's name, as in invoices/shown-PDF.bin, so each row
    // stores a new object and needs no x-upsert.
    const QByteArray name = QByteArray("invoices/shown-") + QTest::currentDataTag() + ".bin";
    // The content is an HTML page with a script in each row, whatever type is declared, so the
    // outcome depends on the declared type alone.
    const HttpReply stored = m_client->send("POST", objectRoute + objectPath(m_alice, name),
                                            "<html><script>alert(1)</script></html>",
                                            as(m_alice, {{"Content-Type", contentType}}));
    QCOMPARE(stored.status, 200);
    const HttpReply opened =
        m_client->open(m_client->url("storage/v1" + signedLink(m_alice, name).toLatin1()));
    QCOMPARE(opened.status, 200);
    QCOMPARE(opened.header("Content-Type"), contentType);
    QCOMPARE(opened.header("Content-Disposition"), disposition);
    // nosniff keeps a browser to the declared type. Without it, the page stored here as a picture
    // might be guessed to be HTML and run in place.
    QCOMPARE(opened.header("X-Content-Type-Options"), QByteArray("nosniff"));
}

void StorageTest::signingRefusals_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("asBob");
    QTest::addColumn<int>("status");

    const QByteArray existing = "invoices/signable.pdf";
    // The lifetime has to be a whole, positive number of seconds given as a JSON number; this row
    // and the next four each break one part of that.
    QTest::newRow("no lifetime") << existing << QByteArray("{}") << false << 400;
    QTest::newRow("zero seconds") << existing << QByteArray(R"({"expiresIn":0})") << false << 400;
    QTest::newRow("seconds as text") << existing << QByteArray(R"({"expiresIn":"600"})") << false << 400;
    QTest::newRow("fraction of a second") << existing << QByteArray(R"({"expiresIn":1.5})") << false << 400;
    QTest::newRow("not JSON") << existing << QByteArray("expiresIn=600") << false << 400;
    // The body is valid from here on, so the refusal comes from the object and not from the
    // lifetime.
    QTest::newRow("missing object") << QByteArray("invoices/none.pdf") << QByteArray(R"({"expiresIn":600})")
                                    << false << 404;
    QTest::newRow("another user's object") << existing << QByteArray(R"({"expiresIn":600})") << true << 403;
}

void StorageTest::signingRefusals()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, body);
    QFETCH(bool, asBob);
    QFETCH(int, status);

    // Stored anew before each row, so the object exists and a refusal cannot be put down to its
    // absence, except in the row that names another object.
    QCOMPARE(upload(m_alice, "invoices/signable.pdf", pdfBytes("signable"), "true").status, 200);
    // Only the token changes with asBob; the path below stays in the first account's folder.
    HttpTestClient::Options options = as(asBob ? m_bob : m_alice, {{"Content-Type", "application/json"}});
    const HttpReply reply =
        m_client->send("POST", objectRoute + "sign/" + objectPath(m_alice, name), body, options);
    QCOMPARE(reply.status, status);
    // A refusal must not hand out a link alongside its error status.
    QVERIFY(!reply.json().contains(u"signedURL"_s));
}

void StorageTest::signedLinkRefusals_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QString>("message");

    // Signing with the server's own secret gives tokens whose signature holds, so a row can be
    // wrong in one single point, such as its expiry.
    const QByteArray secret = ServerDataFile(m_server->dataFile()).jwtSecret();
    QVERIFY(!secret.isEmpty());
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QByteArray key = objectPath(m_alice, "invoices/linked.pdf");
    // Builds the payload of a link token: the object's path with its bucket, and the times of
    // issue and expiry in seconds since the epoch.
    const auto claims = [](const QByteArray& url, qint64 issued, qint64 expires) {
        return QJsonDocument(
                   QJsonObject{{u"url"_s, QString::fromLatin1(url)}, {u"iat"_s, issued}, {u"exp"_s, expires}})
            .toJson(QJsonDocument::Compact);
    };
    const QByteArray valid = signToken(claims(key, now, now + 600), secret);
    // Splits the valid token into header, claims and signature, so that the rows can exchange one
    // part and keep the others.
    const QList<QByteArray> parts = valid.split('.');
    const QByteArray otherKey = objectPath(m_alice, "invoices/other.pdf");
    // Encoded as tokens require, in URL-safe base64 without padding, so the swapped part is well
    // formed and only the signature no longer matches it.
    const QByteArray otherClaims =
        claims(otherKey, now, now + 600)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);

    // Issued 700 seconds ago and expired 100 seconds ago, with a correct signature. This is the
    // one row that fixes the message; an empty message leaves the wording open.
    QTest::newRow("expired") << signToken(claims(key, now - 700, now - 100), secret) << u"jwt expired"_s;
    QTest::newRow("claims swapped for another object")
        << parts[0] + '.' + otherClaims + '.' + parts[2] << QString();
    // The change is made inside the signature because the last base64 character may hold unused
    // bits, and altering those could decode to the same bytes.
    QByteArray changedSignature = parts[2];
    // Picking B when the character is already A makes sure that the signature really differs.
    changedSignature[10] = changedSignature[10] == 'A' ? 'B' : 'A';
    QTest::newRow("signature changed") << parts[0] + '.' + parts[1] + '.' + changedSignature << QString();
    QTest::newRow("signed with another secret")
        << signToken(claims(key, now, now + 600), "another secret") << QString();
    // The signature is right here, so the server has to compare the path in the claims with the
    // object being opened.
    QTest::newRow("signed for another object")
        << signToken(claims(otherKey, now, now + 600), secret) << QString();
    // The owner's session token must not work as a link token, even for the owner's own object.
    QTest::newRow("an access token") << m_alice.bearer() << QString();
    QTest::newRow("no token") << QByteArray() << QString();
}

void StorageTest::signedLinkRefusals()
{
    QFETCH(QByteArray, token);
    QFETCH(QString, message);

    // Both objects exist before each row, so no refusal can stem from a missing object.
    QCOMPARE(upload(m_alice, "invoices/linked.pdf", pdfBytes("linked"), "true").status, 200);
    QCOMPARE(upload(m_alice, "invoices/other.pdf", pdfBytes("other"), "true").status, 200);
    // Without a token the whole query is left out, so that row opens the bare path.
    const QByteArray query = token.isEmpty() ? QByteArray() : "?token=" + token;
    const HttpReply reply = m_client->open(
        m_client->url(objectRoute + "sign/" + objectPath(m_alice, "invoices/linked.pdf") + query));
    QCOMPARE(reply.status, 400);
    // "linked" is the marker inside the file. It is also part of the object's name, so an error
    // text that repeated the name would fail here as well.
    QVERIFY(!reply.body.contains("linked"));
    if (!message.isEmpty()) {
        QCOMPARE(reply.json().value(u"message"_s).toString(), message);
    }
}

// The moc output follows the class because Q_OBJECT is used in a .cpp file, and its definitions
// have to be compiled along with it.
VORNELO_TEST_GUILESS_MAIN(StorageTest)
#include "tst_storage.moc"
