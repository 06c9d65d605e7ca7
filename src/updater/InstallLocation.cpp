/*
 * Sorts an installation by the path of its program file: the folder above the program's own is the
 * root, and access rights and folder contents then decide the kind. The access test comes first,
 * so a root that holds the marker but cannot be written still counts as packageManager. A location
 * that matches neither test keeps the default, elsewhere.
 */
#include "updater/InstallLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Writable for this process, also when it runs as root: only a read-only
// mount says no then.
bool writable(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// Checks for strangers, not for completeness: a listed name may be absent, and an empty or
// nonexistent folder passes. Hidden entries count, so a stray dotfile makes it false.
bool holdsOnly(const QString& folder, const QStringList& names)
{
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (!names.contains(entry))
            return false;
    }
    return true;
}

} // namespace

bool InstallLocation::isOwnInstall(const QString& folder)
{
    const QDir root(folder);
    // The marker must be a regular file. The filter on "bin" keeps the names that lack the
    // program's prefix, so one such name is enough to refuse the folder.
    return QFileInfo(root.filePath(QString::fromLatin1(markerName))).isFile() &&
           holdsOnly(folder, {u"bin"_s, u"share"_s, QString::fromLatin1(markerName)}) &&
           holdsOnly(root.filePath(u"share"_s), {u"applications"_s, u"icons"_s}) &&
           QDir(root.filePath(u"bin"_s))
               .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
               .filter(QRegularExpression(u"^(?!vornelo)"_s))
               .isEmpty();
}

InstallLocation InstallLocation::of(const QString& programPath)
{
    const QFileInfo program(programPath);
    const QDir binFolder = program.absoluteDir();
    InstallLocation location;
    // For a program in "/opt/x/bin" this gives "/opt/x"; cleanPath resolves the ".." textually.
    location.root = QDir::cleanPath(binFolder.absoluteFilePath(u".."_s));
    location.program = u"bin/"_s + program.fileName();
    const QString parent = QFileInfo(location.root).absolutePath();
    // The parent matters as well, since replacing the root renames folders inside it.
    if (!writable(binFolder.absolutePath()) || !writable(location.root) || !writable(parent))
        location.kind = Kind::packageManager;
    else if (binFolder.dirName() == u"bin"_s && isOwnInstall(location.root))
        location.kind = Kind::ownFolder;
    return location;
}

InstallLocation InstallLocation::ofThisProgram()
{
    return of(QCoreApplication::applicationFilePath());
}
