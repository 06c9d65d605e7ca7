#include "DataFileLock.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString dataFileLockError(const QString& what, const QString& path)
{
    return QStringLiteral("cannot %1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

DataFileLock::DataFileLock(const QString& dataFile) : m_path(dataFile + QStringLiteral(".lock")) {}

DataFileLock::~DataFileLock()
{
    // Removed while still held: a server that opened it meanwhile finds it
    // gone once it has the lock, and takes the new one. A lock file that is
    // not ours any more (ours was removed and another server made its own)
    // stays: removing it would let a third server serve the file beside that one.
    if (m_held && isTheFileAtItsPath())
        ::unlink(QFile::encodeName(m_path).constData());
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool DataFileLock::isTheFileAtItsPath() const
{
    struct stat open = {};
    struct stat named = {};
    return ::fstat(m_descriptor, &open) == 0 && ::lstat(QFile::encodeName(m_path).constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

DataFileLock::Outcome DataFileLock::take(std::chrono::milliseconds patience)
{
    constexpr std::chrono::milliseconds step{50};
    for (std::chrono::milliseconds waited{0};; waited += step) {
        if (m_descriptor < 0) {
            m_descriptor = ::open(QFile::encodeName(m_path).constData(),
                                  O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
            if (m_descriptor < 0) {
                m_error = dataFileLockError(QStringLiteral("open"), m_path);
                return Outcome::failed;
            }
        }
        if (::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0) {
            if (isTheFileAtItsPath())
                break;
            // Removed by the server that held it: the lock goes with the file now at the path.
            ::close(m_descriptor);
            m_descriptor = -1;
            if (waited >= patience)
                return Outcome::held;
            continue;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            m_error = dataFileLockError(QStringLiteral("lock"), m_path);
            return Outcome::failed;
        }
        if (waited >= patience)
            return Outcome::held;
        QThread::msleep(quint64(step.count()));
    }
    m_held = true;
    // Who holds it, for whoever finds it held.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(m_descriptor, 0) != 0 ||
        ::pwrite(m_descriptor, pid.constData(), size_t(pid.size()), 0) < 0)
        m_error = dataFileLockError(QStringLiteral("write"), m_path);
    return Outcome::taken;
}

qint64 DataFileLock::holder() const
{
    if (m_descriptor < 0)
        return 0;
    char text[32] = {};
    const ssize_t length = ::pread(m_descriptor, text, sizeof text - 1, 0);
    return length > 0 ? QByteArray(text, length).trimmed().toLongLong() : 0;
}
