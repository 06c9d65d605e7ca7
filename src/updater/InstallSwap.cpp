/*
 * Swaps folders with the error_code overloads of std::filesystem::rename, so a failure comes back
 * as text instead of an exception. Both paths are made absolute first, which keeps the renames
 * independent of the working directory.
 */
#include "updater/InstallSwap.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace InstallSwap {

std::optional<QString> replace(const QString& root, const QString& fresh)
{
    const QFileInfo rootInfo(root);
    // For "/opt/app" this gives "/opt/.app.old-<uuid>": hidden, in the same parent, and unlikely
    // to clash with a folder left by an earlier run.
    const QString aside = rootInfo.absolutePath() + u"/."_s + rootInfo.fileName() + u".old-"_s +
                          QUuid::createUuid().toString(QUuid::WithoutBraces);
    const std::filesystem::path rootPath(QFile::encodeName(rootInfo.absoluteFilePath()).toStdString());
    const std::filesystem::path freshPath(
        QFile::encodeName(QFileInfo(fresh).absoluteFilePath()).toStdString());
    const std::filesystem::path asidePath(QFile::encodeName(aside).toStdString());

    std::error_code error;
    std::filesystem::rename(rootPath, asidePath, error);
    if (error)
        return QString::fromLocal8Bit(error.message());
    std::filesystem::rename(freshPath, rootPath, error);
    if (error) {
        const QString reason = QString::fromLocal8Bit(error.message());
        // The way back has its own error code, and the caller gets the reason the new folder could
        // not be moved in.
        std::error_code back;
        std::filesystem::rename(asidePath, rootPath, back);
        return reason;
    }
    // The running program keeps its open files; the old folder is no longer needed.
    QDir(aside).removeRecursively();
    // The new folder is in place by now, so a leftover of the old one does not turn the result
    // into a failure.
    return std::nullopt;
}

} // namespace InstallSwap
