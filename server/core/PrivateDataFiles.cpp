#include "PrivateDataFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace {

// What the owner may do is kept; everyone else may do nothing.
constexpr mode_t privateDataOthersAccess = S_IRWXG | S_IRWXO;

QString privateDataModeText(mode_t mode)
{
    return QStringLiteral("%1").arg(uint(mode & 07777), 4, 8, QLatin1Char('0'));
}

// The file's status; none when it does not exist.
std::optional<struct stat> privateDataStatus(const QString& path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
        return status;
    }
    if (errno == ENOENT) {
        return std::nullopt;
    }
    throw PrivateDataFiles::Failure(
        path,
        QStringLiteral("cannot look at %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
}

// Takes away what others may do with the file; a line saying so when they could.
std::optional<QString> privateDataRestrict(const QString& path, const struct stat& status)
{
    if ((status.st_mode & privateDataOthersAccess) == 0) {
        return std::nullopt;
    }
    const mode_t restricted = status.st_mode & ~privateDataOthersAccess & 07777;
    if (::chmod(QFile::encodeName(path).constData(), restricted) != 0) {
        throw PrivateDataFiles::Failure(path, QStringLiteral("cannot make %1 private to its user: %2")
                                                  .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    return QStringLiteral("%1 was open to other users of this machine (%2); it is now its user's alone (%3)")
        .arg(path, privateDataModeText(status.st_mode), privateDataModeText(restricted));
}

} // namespace

namespace PrivateDataFiles {

Secured secure(const QString& dataFile)
{
    ::umask(privateDataOthersAccess);
    const QFileInfo file(dataFile);
    const QDir folder = file.absoluteDir();
    const QString name = file.fileName();
    const QStringList ownNames{name, name + QStringLiteral("-wal"), name + QStringLiteral("-shm"),
                               name + QStringLiteral("-journal"), name + QStringLiteral(".lock")};
    Secured secured;
    QStringList& said = secured.said;
    for (const QString& own : ownNames) {
        const QString path = folder.filePath(own);
        if (const std::optional<struct stat> status = privateDataStatus(path)) {
            if (std::optional<QString> line = privateDataRestrict(path, *status)) {
                said.append(*line);
                secured.filesWereOpen = true;
            }
        }
    }
    const QString folderPath = folder.absolutePath();
    const std::optional<struct stat> folderStatus = privateDataStatus(folderPath);
    if (!folderStatus || (folderStatus->st_mode & privateDataOthersAccess) == 0) {
        return secured; // a missing folder is for the database to report
    }
    const QStringList held =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const bool ownFolder =
        std::all_of(held.begin(), held.end(), [&](const QString& entry) { return ownNames.contains(entry); });
    if (ownFolder && (folderStatus->st_mode & S_ISVTX) == 0) {
        if (std::optional<QString> line = privateDataRestrict(folderPath, *folderStatus)) {
            said.append(*line);
        }
    } else {
        said.append(QStringLiteral("%1 is open to other users of this machine (%2) but is not the data "
                                   "file's own folder (it holds other files, or is shared), so it is left as "
                                   "it is; the data files in it are their user's alone")
                        .arg(folderPath, privateDataModeText(folderStatus->st_mode)));
    }
    return secured;
}

} // namespace PrivateDataFiles
