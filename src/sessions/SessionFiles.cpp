#include "sessions/SessionFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The head of a log whose hash tells a log that grew from one written anew.
constexpr qint64 headBytes = 4096;

struct CacheEntry
{
    QDateTime modified;
    qint64 size = 0;
    QByteArray headHash;
    qint64 headLength = 0;
    std::shared_ptr<const SessionLogState> state;
    qint64 idleGap = 0;
    std::optional<ParsedSession> session;
};

QMutex& cacheLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, CacheEntry>& cache()
{
    static QHash<QString, CacheEntry> entries;
    return entries;
}

std::atomic<qint64>& readCounter()
{
    static std::atomic<qint64> counter{0};
    return counter;
}

QByteArray readCounted(QFile& file, qint64 count)
{
    QByteArray bytes = file.read(count);
    readCounter() += bytes.size();
    return bytes;
}

QByteArray hashOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

// Reads what is new of the log into a copy of `previous`: from where the last
// read stopped when the log only grew (its head unchanged and not shorter),
// else from the start. None when the log cannot be read.
std::optional<CacheEntry> readLog(const QString& path, const QFileInfo& info, const CacheEntry* previous)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    CacheEntry entry;
    entry.modified = info.lastModified();
    entry.size = info.size();
    const QByteArray head = readCounted(file, std::min(headBytes, info.size()));
    entry.headHash = hashOf(head);
    entry.headLength = head.size();
    const bool grew = previous && previous->state && info.size() >= previous->size &&
                      previous->headLength <= head.size() &&
                      hashOf(head.left(previous->headLength)) == previous->headHash;
    auto state = std::make_shared<SessionLogState>();
    if (grew)
        *state = *previous->state;
    const qint64 from = state->consumedBytes();
    if (!file.seek(from))
        return std::nullopt;
    const bool read = state->read(file);
    readCounter() += file.pos() - from;
    if (!read || file.error() != QFileDevice::NoError)
        return std::nullopt;
    entry.state = std::move(state);
    return entry;
}

// Of two logs of one session (a copied or linked folder), whether `a` gives
// more of it than `b`: it reaches further, or holds more lines to the same end.
bool givesMore(const ParsedSession& a, const ParsedSession& b)
{
    if (a.endedAt != b.endedAt)
        return a.endedAt > b.endedAt;
    return a.timestampsMs.size() > b.timestampsMs.size();
}

} // namespace

namespace SessionFiles {

QString projectsDir()
{
    return QDir::homePath() + "/.claude/projects"_L1;
}

QList<ParsedSession> enumerateSessions(const QString& projectsDir, qint64 idleGap, const QDateTime& cutoff)
{
    const QDir root(projectsDir);
    if (!root.exists())
        return {};
    QSet<QString> seen;
    QList<ParsedSession> sessions;
    // A session is one session wherever its log lies: its place in `sessions`.
    QHash<QString, qsizetype> placeOf;
    const auto add = [&sessions, &placeOf](const ParsedSession& session) {
        const auto found = placeOf.constFind(session.sessionId);
        if (found == placeOf.cend()) {
            placeOf.insert(session.sessionId, sessions.size());
            sessions.append(session);
        } else if (givesMore(session, sessions[*found])) {
            sessions[*found] = session;
        }
    };
    // A folder reached twice (a link to another) is read once.
    QSet<QString> foldersRead;
    const QStringList folders = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& folderName : folders) {
        const QDir folder(root.filePath(folderName));
        const QString canonical = folder.canonicalPath();
        if (canonical.isEmpty() || foldersRead.contains(canonical))
            continue;
        foldersRead.insert(canonical);
        const QStringList names = folder.entryList({u"*.jsonl"_s}, QDir::Files | QDir::Hidden);
        for (const QString& name : names) {
            const QString path = projectsDir + u'/' + folderName + u'/' + name;
            const QFileInfo info(path);
            const QDateTime modified = info.lastModified();
            if (!modified.isValid() || modified < cutoff)
                continue;
            seen.insert(path);
            std::optional<CacheEntry> previous;
            {
                const QMutexLocker locked(&cacheLock());
                const auto found = cache().constFind(path);
                if (found != cache().cend())
                    previous = *found;
            }
            const QString sessionId = name.chopped(6);
            CacheEntry entry;
            if (previous && previous->modified == modified && previous->size == info.size()) {
                if (previous->idleGap == idleGap) {
                    if (previous->session)
                        add(*previous->session);
                    continue;
                }
                entry = *previous;
            } else {
                std::optional<CacheEntry> read = readLog(path, info, previous ? &*previous : nullptr);
                if (!read)
                    continue;
                entry = std::move(*read);
            }
            entry.idleGap = idleGap;
            entry.session = entry.state->session(sessionId, idleGap);
            if (entry.session)
                add(*entry.session);
            const QMutexLocker locked(&cacheLock());
            cache().insert(path, entry);
        }
    }
    const QMutexLocker locked(&cacheLock());
    cache().removeIf(
        [&seen](const QHash<QString, CacheEntry>::iterator& it) { return !seen.contains(it.key()); });
    return sessions;
}

qint64 bytesRead()
{
    return readCounter();
}

} // namespace SessionFiles
