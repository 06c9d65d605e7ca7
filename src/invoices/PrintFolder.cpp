#include "invoices/PrintFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr QFile::Permissions ownerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions ownerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;

QString printFolderSystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// This user's folder that no one else can write into, for the lock: the
// runtime folder, else the cache folder; empty when neither is such.
QString privateLockFolder()
{
    for (const QString& folder : {qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                  QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)}) {
        if (folder.isEmpty())
            continue;
        if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
            QFile::setPermissions(folder, ownerOnlyFolder);
        struct stat status = {};
        if (::stat(QFile::encodeName(folder).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
            status.st_uid == geteuid() && (status.st_mode & 022) == 0)
            return folder;
    }
    return QString();
}

// Removes the lock files that earlier versions left in the lock's folder,
// one for each temporary folder they printed in, where none holds them.
void removeEarlierLocks()
{
    const QString folder = privateLockFolder();
    if (folder.isEmpty())
        return;
    static const QRegularExpression earlier(u"^vornelo-print-[0-9a-f]{16}\\.lock$"_s);
    const int parent = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    for (const QString& name :
         QDir(folder).entryList({PrintFolder::namePrefix() + u"*.lock"_s}, QDir::Files)) {
        if (!earlier.match(name).hasMatch())
            continue;
        const QByteArray encoded = QFile::encodeName(name);
        const int lock = ::openat(parent, encoded.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat status = {};
        if (lock >= 0 && ::fstat(lock, &status) == 0 && S_ISREG(status.st_mode) &&
            status.st_uid == geteuid() && ::flock(lock, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(parent, encoded.constData(), 0);
        if (lock >= 0)
            ::close(lock);
    }
    ::close(parent);
}

// The user's lock over making and clearing print folders: a folder is made
// and held under a shared hold of it, and one that no process holds is
// removed under the only hold, so that a folder is never removed between
// being made and being held. Each hold lasts a moment.
class PrintFoldersLock
{
public:
    // LOCK_SH waits a little for a removal under way; LOCK_EX does not wait.
    explicit PrintFoldersLock(int operation)
    {
        const QByteArray path = QFile::encodeName(lockPath());
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        struct stat status = {};
        // A lock file of someone else's is not ours to hold.
        if (m_fd >= 0 &&
            (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid()))
            release();
        if (m_fd < 0)
            return;
        constexpr int attempts = 200;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (::flock(m_fd, operation | LOCK_NB) == 0) {
                m_held = true;
                return;
            }
            if (errno != EWOULDBLOCK || (operation & LOCK_EX))
                break;
            QThread::msleep(5);
        }
    }

    ~PrintFoldersLock() { release(); }

    PrintFoldersLock(const PrintFoldersLock&) = delete;
    PrintFoldersLock& operator=(const PrintFoldersLock&) = delete;

    bool isHeld() const { return m_held; }

private:
    // One lock for all of this user's temporary folders, in a folder of the
    // user's that no one else can write into; without one, in the temporary
    // folder, named with the user's id.
    static QString lockPath()
    {
        const QString folder = privateLockFolder();
        if (!folder.isEmpty())
            return folder + u"/vornelo-print.lock"_s;
        return QDir::tempPath() + u'/' + PrintFolder::namePrefix() + QString::number(geteuid()) + u".lock"_s;
    }

    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_held = false;
    }

    int m_fd = -1;
    bool m_held = false;
};

// Removes the files of a folder no process holds, and the folder; none of
// them is followed when it is a link. A folder that holds a folder stays.
bool removeLeftover(int parent, const char* name, int folder)
{
    DIR* entries = ::fdopendir(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!entries)
        return false;
    while (const dirent* entry = ::readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(entries);
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

} // namespace

QString PrintFolder::namePrefix()
{
    return u"vornelo-print-"_s;
}

PrintFolder::PrintFolder()
{
    // Made and held before a clearing can see it.
    const PrintFoldersLock making(LOCK_SH);
    m_folder.emplace(QDir::tempPath() + u'/' + namePrefix() + u"XXXXXX"_s);
    if (!m_folder->isValid()) {
        m_error = u"cannot make a temporary folder: %1"_s.arg(m_folder->errorString());
        return;
    }
    QFile::setPermissions(m_folder->path(), ownerOnlyFolder);
    m_hold = ::open(QFile::encodeName(m_folder->path()).constData(),
                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A clearing that found the folder meanwhile lets go of it at once.
    if (m_hold < 0 || ::flock(m_hold, LOCK_EX) != 0)
        m_error =
            u"cannot hold the temporary folder %1: %2"_s.arg(m_folder->path(), printFolderSystemError());
}

PrintFolder::~PrintFolder()
{
    m_folder.reset();
    if (m_hold >= 0)
        ::close(m_hold);
}

QString PrintFolder::write(const QString& name, const QByteArray& bytes) const
{
    const QString path = filePath(name);
    QFile file(path);
    if (!isValid())
        return m_error;
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnlyFile) &&
        file.setPermissions(ownerOnlyFile) && file.write(bytes) == bytes.size() && file.flush()) {
        file.close();
        if (file.error() == QFileDevice::NoError)
            return QString();
    }
    return u"cannot write %1: %2"_s.arg(QDir::toNativeSeparators(path), file.errorString());
}

int PrintFolder::clearLeftovers()
{
    removeEarlierLocks();
    const int parent =
        ::open(QFile::encodeName(QDir::tempPath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return 0;
    DIR* entries = ::fdopendir(::fcntl(parent, F_DUPFD_CLOEXEC, 0));
    if (!entries) {
        ::close(parent);
        return 0;
    }
    const QByteArray prefix = QFile::encodeName(namePrefix());
    int removed = 0;
    while (const dirent* entry = ::readdir(entries)) {
        if (std::strncmp(entry->d_name, prefix.constData(), size_t(prefix.size())) != 0)
            continue;
        const int folder = ::openat(parent, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0)
            continue;
        struct stat status = {};
        if (::fstat(folder, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
            ::flock(folder, LOCK_EX | LOCK_NB) == 0) {
            // Held by none: left behind, or made a moment ago and about to be held.
            const PrintFoldersLock clearing(LOCK_EX);
            if (clearing.isHeld() && removeLeftover(parent, entry->d_name, folder))
                ++removed;
        }
        ::close(folder);
    }
    ::closedir(entries);
    ::close(parent);
    return removed;
}
