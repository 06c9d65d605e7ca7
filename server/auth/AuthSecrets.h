#pragma once

#include <QString>

// Password hashes, random tokens and their stored digests.
namespace AuthSecrets {

// An Argon2id hash string of the password (libsodium's crypto_pwhash_str).
QString hashPassword(const QString& password);
// True when the password matches a hash made by hashPassword().
bool verifyPassword(const QString& hash, const QString& password);
// Spends the time of one verification, so that an unknown account answers
// as slowly as a wrong password.
void verifyAgainstNothing(const QString& password);

// 32 random bytes as unpadded base64url text: refresh tokens, mail and sign-in codes.
QString randomToken();
// The form in which a token is stored: SHA-256 as hex text.
QString tokenDigest(const QString& token);
// A random (version 4) UUID as lower-case text without braces.
QString newUuid();
// The S256 code challenge of a PKCE verifier: base64url(SHA-256(verifier)) without padding.
QString s256Challenge(const QString& verifier);

} // namespace AuthSecrets
