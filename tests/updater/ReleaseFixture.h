#pragma once

#include "ReleaseServer.h"
#include "Tarballs.h"
#include "updater/TarballUnpack.h"
#include "updater/Updater.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <qcorotask.h>

#include <memory>

// An installed Vornelo 1.0.0 (build 100) in a folder of its own beside a
// release server, and what the updater tests make and read.
namespace ReleaseFixture {

using namespace Qt::StringLiterals;

inline QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

inline QByteArray manifest(qint64 build, const QUrl& url, const std::optional<QString>& sha)
{
    QJsonObject object{{u"version"_s, u"2.0.0"_s},
                       {u"build"_s, build},
                       {u"url"_s, url.toString()},
                       {u"notes"_s, u"Faster start"_s},
                       {u"history"_s, QJsonArray{QJsonObject{{u"version"_s, u"2.0.0"_s},
                                                             {u"build"_s, build},
                                                             {u"notes"_s, u"Faster start"_s}}}}};
    if (sha)
        object.insert(u"sha256"_s, *sha);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A key pair of the tests' own, made once per run: the public key the
// updaters trust and the secret key the release server signs with.
struct KeyPair
{
    QByteArray publicKey;
    QByteArray secretKey;

    static KeyPair make()
    {
        KeyPair keys{QByteArray(crypto_sign_PUBLICKEYBYTES, Qt::Uninitialized),
                     QByteArray(crypto_sign_SECRETKEYBYTES, Qt::Uninitialized)};
        if (sodium_init() < 0)
            qFatal("libsodium did not start");
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(keys.publicKey.data()),
                            reinterpret_cast<unsigned char*>(keys.secretKey.data()));
        return keys;
    }
};

inline const KeyPair& releaseKeys()
{
    static const KeyPair keys = KeyPair::make();
    return keys;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Random bytes, which gzip cannot shrink.
inline QByteArray noise(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// An installed version 1.0.0 (build 100) in a folder of its own, with a
// release server and a folder for the downloads.
struct Installation
{
    QTemporaryDir place;
    QTemporaryDir downloads;
    ReleaseServer server;
    int quits = 0;
    // Where the updaters made by updater() look for the manifest.
    QString manifestPath = u"/updates.json"_s;
    // The key the updaters made by updater() trust.
    QByteArray releaseKey = releaseKeys().publicKey;

    Installation() { server.signingKey = releaseKeys().secretKey; }

    QString root() const { return place.filePath(u"vornelo"_s); }
    QString program() const { return root() + u"/bin/vornelo"_s; }

    bool install()
    {
        const QString tarball = place.filePath(u"first.tar.gz"_s);
        QFile file(tarball);
        if (!file.open(QIODevice::WriteOnly) || file.write(Tarballs::make(Tarballs::release(u"1.0.0"_s))) < 0)
            return false;
        file.close();
        const bool unpacked = !TarballUnpack::unpack(tarball, root());
        return QFile::remove(tarball) && unpacked;
    }

    std::unique_ptr<Updater> updater(InstallLocation location = {})
    {
        if (location.root.isEmpty())
            location = InstallLocation::of(program());
        return std::make_unique<Updater>(Updater::Setup{{u"1.0.0"_s, 100},
                                                        location,
                                                        server.url(manifestPath),
                                                        downloads.path(),
                                                        [this] { ++quits; },
                                                        releaseKey});
    }

    // Publishes a release tarball and the manifest that offers it as build 200.
    void offer(const QByteArray& tarball, const std::optional<QString>& sha,
               ReleaseServer::Answer answer = {})
    {
        answer.body = tarball;
        server.publish(u"/v2.tar.gz"_s, answer);
        server.publish(u"/updates.json"_s, {200, manifest(200, server.url(u"/v2.tar.gz"_s), sha)});
    }

    // What is beside the installation and in the downloads: nothing left behind.
    QStringList leftovers() const
    {
        return QDir(place.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) +
               QDir(downloads.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

inline void waitFor(QCoro::Task<void> task)
{
    QCoro::waitFor(std::move(task));
}

} // namespace ReleaseFixture
