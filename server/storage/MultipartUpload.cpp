/*
 * Finds the first file part in a multipart/form-data body and returns its bytes with its declared
 * media type. parse() takes the boundary from the Content-Type header, then walks from delimiter
 * to delimiter, reading each part's headers with parseHead() and stepping over parts that name no
 * file. What does not fit the format ends in a StorageFailure with status 400.
 */
#include "MultipartUpload.h"

#include "StorageFailure.h"

#include <QList>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

StorageFailure malformed(const QString& why)
{
    return StorageFailure(400, u"InvalidRequest"_s, u"The multipart upload is malformed: %1"_s.arg(why));
}

QByteArray mediaType(const QByteArray& header)
{
    return header.split(';').constFirst().trimmed().toLower();
}

// A parameter of a header value such as `form-data; name="file"; filename="a.pdf"`.
std::optional<QByteArray> parameter(const QByteArray& header, const QByteArray& name)
{
    // The name has to be passed in lower case, as only the header's side is folded. Part 0 is the
    // main value, such as form-data, so the search starts at 1.
    const QList<QByteArray> parts = header.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts.at(i).trimmed();
        const qsizetype equals = part.indexOf('=');
        if (equals < 0 || part.first(equals).trimmed().toLower() != name) {
            continue;
        }
        QByteArray value = part.sliced(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
            value = value.sliced(1, value.size() - 2);
        }
        return value;
    }
    return std::nullopt;
}

struct PartHead
{
    QByteArray disposition;
    QByteArray contentType;
};

PartHead parseHead(QByteArrayView head)
{
    PartHead parsed;
    // Splitting at the line feed and trimming also removes the carriage return. When a header is
    // repeated, the last one counts.
    for (const QByteArray& line : head.toByteArray().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        const qsizetype colon = trimmed.indexOf(':');
        if (trimmed.isEmpty()) {
            continue;
        }
        if (colon <= 0) {
            throw malformed(u"a part header has no name"_s);
        }
        const QByteArray name = trimmed.first(colon).trimmed().toLower();
        const QByteArray value = trimmed.sliced(colon + 1).trimmed();
        if (name == "content-disposition") {
            parsed.disposition = value;
        } else if (name == "content-type") {
            parsed.contentType = value;
        }
    }
    return parsed;
}

bool namesAFile(const QByteArray& disposition)
{
    // Only the parameter's presence matters, so an empty file name still marks a file. The starred
    // form is the one that carries an encoded name.
    return parameter(disposition, "filename").has_value() || parameter(disposition, "filename*").has_value();
}

} // namespace

bool MultipartUpload::isMultipart(const QByteArray& contentTypeHeader)
{
    return mediaType(contentTypeHeader) == "multipart/form-data";
}

MultipartUpload MultipartUpload::parse(const QByteArray& contentTypeHeader, const QByteArray& body)
{
    // Bytes above 127 become Latin-1 characters outside this set, so they make the boundary
    // invalid too.
    static const QRegularExpression boundaryForm(u"^[0-9A-Za-z'()+_,\\-./:=? ]{1,70}$"_s);
    const std::optional<QByteArray> boundary = parameter(contentTypeHeader, "boundary");
    if (!boundary || !boundaryForm.match(QString::fromLatin1(*boundary)).hasMatch()) {
        throw malformed(u"the Content-Type names no valid boundary"_s);
    }
    const QByteArray delimiter = "--" + *boundary;
    // The line break before a delimiter belongs to the delimiter, not to the data, so it is
    // searched for along with it and cut off.
    const QByteArray separator = "\r\n" + delimiter;
    // Only the first delimiter may open the body without a line break before it. Text ahead of it
    // is skipped.
    qsizetype position = body.startsWith(delimiter) ? 0 : body.indexOf(separator);
    if (position < 0) {
        throw malformed(u"the boundary does not occur in the body"_s);
    }
    position += body.startsWith(delimiter) ? delimiter.size() : separator.size();
    while (true) {
        if (body.sliced(position).startsWith("--")) {
            break; // the closing delimiter
        }
        // The delimiter line ends; the part's headers follow up to an empty
        // line (at once, for a part without headers), then its data.
        const qsizetype lineEnd = body.indexOf("\r\n", position);
        const qsizetype headEnd = lineEnd < 0 ? -1 : body.indexOf("\r\n\r\n", lineEnd);
        if (headEnd < 0) {
            throw malformed(u"a part is cut off"_s);
        }
        // With boundary b, a part whose only header is "Content-Type: x" and whose data is "DATA"
        // has lineEnd 3, headEnd 20, start 24 and end 28, so 4 bytes of data. The next position is
        // 33, just after the second delimiter. An empty file has start equal to end.
        const qsizetype start = headEnd + 4;
        const qsizetype end = body.indexOf(separator, start);
        if (end < 0) {
            throw malformed(u"the closing boundary is missing"_s);
        }
        const PartHead head = parseHead(QByteArrayView(body).sliced(lineEnd, headEnd - lineEnd));
        if (namesAFile(head.disposition)) {
            return {QString::fromLatin1(mediaType(head.contentType)), body.sliced(start, end - start)};
        }
        position = end + separator.size();
    }
    throw StorageFailure(400, u"InvalidRequest"_s, u"The multipart upload carries no file part"_s);
}
