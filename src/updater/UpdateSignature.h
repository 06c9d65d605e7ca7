#pragma once

#include <QByteArray>
#include <QUrl>

// The release manifest is signed: beside it, at its address with ".sig"
// added, lies the Base64 text of a detached Ed25519 signature of its exact
// bytes. The manifest names the tarball's SHA-256, so the signature covers
// the release as well. It is checked against the release key built into the
// program (the CMake setting VORNELO_UPDATE_PUBLIC_KEY).
namespace UpdateSignature {

enum class Verdict {
    // Signed by the release key.
    valid,
    // No signature was published.
    missing,
    // A signature that is not the release key's signature of this manifest.
    invalid,
    // This program was built without a release key and trusts no release.
    noKey,
};

// The release key this program was built with: 32 bytes, or empty.
QByteArray releaseKey();

// Where the signature of the manifest at `manifest` lies.
QUrl signatureUrl(const QUrl& manifest);

// The verdict on `signatureText` (Base64 of 64 bytes, blanks around it
// ignored; empty when none was published) for `manifest` under `publicKey`.
Verdict verify(const QByteArray& manifest, const QByteArray& signatureText, const QByteArray& publicKey);

} // namespace UpdateSignature
