#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The update manifest published beside the releases: the newest release's
// version, build number, tarball address and checksum, with the notes of
// earlier releases. It is only read, never written.
struct UpdateManifest
{
    // One published release and what it brought.
    struct Change
    {
        QString version;
        qint64 build = 0;
        QString notes;

        bool operator==(const Change&) const = default;
    };

    QString version;
    qint64 build = 0;
    QString url;
    std::optional<QString> notes;
    std::optional<QString> sha256;
    std::optional<QList<Change>> history;

    bool operator==(const UpdateManifest&) const = default;

    // The manifest in `body`, or nothing when a required key is missing, a
    // value has the wrong type (a build as text, or with a fraction) or the
    // body is no JSON object. Optional keys may be absent or null.
    static std::optional<UpdateManifest> decode(const QByteArray& body);

    // What an update to this manifest brings to a program running `runningBuild`:
    // the history entries above that build, highest first; else the manifest's
    // own notes as one entry; else nothing.
    QList<Change> changelog(qint64 runningBuild) const;

    // Every published release, highest build first; else the manifest's own
    // notes as one entry; else nothing.
    QList<Change> fullHistory() const;
};
