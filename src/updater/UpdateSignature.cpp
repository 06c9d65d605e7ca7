/*
 * Loads the release key, derives the signature's address and checks a manifest's signature with
 * libsodium. The key, text and signature lengths are tested first, because the libsodium call
 * receives bare pointers for key and signature and cannot check them.
 */
#include "updater/UpdateSignature.h"

#include <sodium.h>

namespace UpdateSignature {

QByteArray releaseKey()
{
    const QByteArray key = QByteArray::fromBase64(QByteArrayLiteral(VORNELO_UPDATE_PUBLIC_KEY));
    return key.size() == crypto_sign_PUBLICKEYBYTES ? key : QByteArray();
}

QUrl signatureUrl(const QUrl& manifest)
{
    QUrl signature = manifest;
    signature.setPath(manifest.path() + QStringLiteral(".sig"));
    return signature;
}

Verdict verify(const QByteArray& manifest, const QByteArray& signatureText, const QByteArray& publicKey)
{
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return Verdict::noKey;
    const QByteArray text = signatureText.trimmed();
    if (text.isEmpty())
        return Verdict::missing;
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // Strict decoding refuses stray characters instead of skipping them. sodium_init() returns 1
    // when the library is already set up, so only a negative result counts as failure and repeated
    // calls do no harm.
    if (!decoded || decoded.decoded.size() != crypto_sign_BYTES || sodium_init() < 0)
        return Verdict::invalid;
    const bool genuine =
        crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(decoded.decoded.constData()),
                                    reinterpret_cast<const unsigned char*>(manifest.constData()),
                                    static_cast<unsigned long long>(manifest.size()),
                                    reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
    return genuine ? Verdict::valid : Verdict::invalid;
}

} // namespace UpdateSignature
