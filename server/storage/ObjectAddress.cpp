/*
 * Turns request text into a checked bucket and object name, and gives them back as a key, a folder
 * or an encoded path. parse() makes all its checks before it constructs the address, so the
 * accessors check nothing again.
 */
#include "ObjectAddress.h"

#include "StorageFailure.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype longestKey = 1024;

[[noreturn]] void refuse(const QString& why)
{
    throw StorageFailure(400, u"InvalidKey"_s, u"Invalid key: %1"_s.arg(why));
}

bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

} // namespace

ObjectAddress ObjectAddress::parse(const QString& text)
{
    if (text.size() > longestKey) {
        refuse(u"longer than %1 characters"_s.arg(longestKey));
    }
    if (text.contains(u'\\') || hasControlCharacter(text)) {
        refuse(u"backslashes and control characters are not allowed"_s);
    }
    const QStringList segments = text.split(u'/');
    if (segments.size() < 2) {
        refuse(u"a bucket and an object name are needed"_s);
    }
    for (const QString& segment : segments) {
        // A leading, trailing or doubled slash shows up here as an empty segment.
        if (segment.isEmpty() || segment == u"."_s || segment == u".."_s) {
            refuse(u"empty, \".\" and \"..\" path segments are not allowed"_s);
        }
    }
    // "a/b/c" becomes bucket "a" and name "b/c".
    return ObjectAddress(segments.first(), segments.mid(1).join(u'/'));
}

QString ObjectAddress::folder() const
{
    return m_name.section(u'/', 0, 0);
}

QString ObjectAddress::encodedKey() const
{
    QStringList encoded;
    // Encoding the key as a whole would turn its slashes into %2F as well.
    for (const QString& segment : key().split(u'/')) {
        encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    }
    return encoded.join(u'/');
}
