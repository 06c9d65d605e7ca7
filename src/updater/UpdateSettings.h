#pragma once

#include <QByteArray>
#include <QUrl>

// The updater's preferences: where the manifest is published, and the last
// manifest received, kept as its raw bytes.
namespace UpdateSettings {

inline constexpr auto manifestUrlKey = "vornelo.updates.manifestUrl";
inline constexpr auto lastManifestKey = "vornelo.updates.lastManifest";

// The manifest's address: the setting when it holds one, else the one the
// build was configured with (Config::updatesManifestURL()); empty for none.
QUrl manifestUrl();

// The last manifest body that decoded, exactly as received; empty when none.
QByteArray lastManifest();
void setLastManifest(const QByteArray& body);

// Whether updates may be fetched from `url`: HTTPS, or plain HTTP to this
// machine's loopback address only.
bool isTrustedSource(const QUrl& url);

} // namespace UpdateSettings
