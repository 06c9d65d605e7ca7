#pragma once

#include <QByteArray>
#include <QString>

// The file of an upload sent as "multipart/form-data", as common clients of
// the storage service send a file: the first part whose Content-Disposition
// names a file name is the object; other parts (cacheControl, metadata) are
// form fields and are not stored.
struct MultipartUpload
{
    QString contentType; // the file part's declared type, or empty
    QByteArray data;

    static bool isMultipart(const QByteArray& contentTypeHeader);
    // Throws StorageFailure 400 for a body that is not well-formed
    // multipart or that carries no file part.
    static MultipartUpload parse(const QByteArray& contentTypeHeader, const QByteArray& body);
};
