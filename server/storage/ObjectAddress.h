#pragma once

#include <QString>

// Where an object lives: its bucket and its name inside the bucket
// ("<user id>/invoices/<id>.pdf"). Only parse() makes one, so a name never
// holds an empty, "." or ".." segment, a backslash or a control character.
class ObjectAddress
{
public:
    // Reads "<bucket>/<name>" as it follows the route word of a request;
    // throws StorageFailure 400 "InvalidKey" for anything else.
    static ObjectAddress parse(const QString& text);

    const QString& bucket() const { return m_bucket; }
    const QString& name() const { return m_name; }
    // The first segment of the name: the owner's folder.
    QString folder() const;
    // "<bucket>/<name>", as answers and link tokens name the object.
    QString key() const { return m_bucket + u'/' + m_name; }
    // The key with each segment percent-encoded, for use in a URL path.
    QString encodedKey() const;

private:
    ObjectAddress(QString bucket, QString name) : m_bucket(std::move(bucket)), m_name(std::move(name)) {}

    QString m_bucket;
    QString m_name;
};
