#include "AuthSecrets.h"

#include <QCryptographicHash>
#include <QUuid>

#include <sodium.h>
#include <stdexcept>

namespace AuthSecrets {

namespace {

// Argon2id with the interactive time cost and 8 MiB of memory instead of the
// interactive 64 MiB: the server answers on one thread, and tests sign up
// many accounts. Verification reads the cost from the stored string.
constexpr unsigned long long passwordOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t passwordMemLimit = 8u * 1024u * 1024u;

constexpr auto base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

} // namespace

QString hashPassword(const QString& password)
{
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          passwordOpsLimit, passwordMemLimit) != 0) {
        throw std::runtime_error("password hashing ran out of memory");
    }
    return QString::fromLatin1(hash);
}

bool verifyPassword(const QString& hash, const QString& password)
{
    const QByteArray hashText = hash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hashText.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

void verifyAgainstNothing(const QString& password)
{
    static const QString decoy = hashPassword(randomToken());
    verifyPassword(decoy, password);
}

QString randomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    return QString::fromLatin1(bytes.toBase64(base64Url));
}

QString tokenDigest(const QString& token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString newUuid()
{
    QByteArray bytes(16, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    bytes[6] = char((bytes[6] & 0x0f) | 0x40); // version 4
    bytes[8] = char((bytes[8] & 0x3f) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}

QString s256Challenge(const QString& verifier)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256).toBase64(base64Url));
}

} // namespace AuthSecrets
