#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Release tarballs written for the tests, entry by entry, with any name,
// kind and link the test asks for (also the harmful ones a real release
// never holds).
namespace Tarballs {

struct Entry
{
    enum class Kind { file, folder, symlink, hardlink };

    Entry(QString name, Kind kind = Kind::file, QByteArray content = {}, int mode = 0644, QString target = {})
        : name(std::move(name))
        , kind(kind)
        , content(std::move(content))
        , mode(mode)
        , target(std::move(target))
    {}

    QString name;
    Kind kind = Kind::file;
    QByteArray content;
    int mode = 0644;
    // Where a link points.
    QString target;
};

// A gzip-compressed tar of the entries, in order.
QByteArray make(const QList<Entry>& entries);

// The installation tree of a release: the marker, and a program
// "bin/vornelo" that records its version and the process it waited for in
// the file named by $UPDATER_TEST_REPORT when it is started.
QList<Entry> release(const QString& version);

} // namespace Tarballs
