#include "calendar/CalendarReadingService.h"

#include "calendar/CalendarReadingWire.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <unordered_map>

namespace {

std::atomic_bool stopAsked{false};
static_assert(std::atomic_bool::is_always_lock_free);

extern "C" void askStop(int)
{
    stopAsked.store(true);
}

void capResource(int resource, rlim_t value)
{
    const rlimit cap{value, value};
    setrlimit(resource, &cap);
}

// A cap the environment may lower (the tests do), never raise.
qint64 allowedMemory()
{
    constexpr qint64 megabyte = 1024 * 1024;
    bool ok = false;
    const qint64 asked = qEnvironmentVariable("VORNELO_READ_CALENDAR_MEGABYTES").toLongLong(&ok);
    return ok && asked > 0 ? std::min(asked * megabyte, CalendarReadingService::memoryLimit)
                           : CalendarReadingService::memoryLimit;
}

void prepareProcess()
{
    if (CalendarReadingService::capsMemory) {
        capResource(RLIMIT_AS, rlim_t(allowedMemory()));
        capResource(RLIMIT_DATA, rlim_t(allowedMemory()));
    }
    // Nothing to keep after a crash.
    capResource(RLIMIT_CORE, 0);
    // Never outlives the application, even in the middle of a read.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1)
        _exit(0);
    struct sigaction action = {};
    action.sa_handler = askStop;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
    // A closed pipe is an error of write(), not the end of the process.
    signal(SIGPIPE, SIG_IGN);
}

bool writeAll(const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count =
            write(STDOUT_FILENO, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}

bool send(const QByteArray& payload)
{
    return writeAll(CalendarReadingWire::frame(payload));
}

// The next request's bytes; none at the end of the input or when it is no frame.
std::optional<QByteArray> nextRequest(CalendarReadingWire::FrameReader& input, bool& broken)
{
    while (true) {
        if (std::optional<QByteArray> payload = input.next())
            return payload;
        if (input.broken()) {
            broken = true;
            return std::nullopt;
        }
        char chunk[65536];
        const ssize_t count = read(STDIN_FILENO, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return std::nullopt;
        input.append(QByteArray(chunk, count));
    }
}

// What the process knows of a file it read: the reader that keeps it parsed, the file as it was then,
// and how long its last part of a day took.
struct KeptFile
{
    std::unique_ptr<CalendarDayReader> reader;
    qint64 size = -1;
    QDateTime modified;
    qint64 lastPartMs = 0;
};

class Readers
{
public:
    // The reader that keeps the file at `path` parsed; none, with the reason, without the module.
    CalendarDayReader* of(const QString& path, QString& error)
    {
        KeptFile& kept = m_byPath[path];
        if (kept.reader)
            return kept.reader.get();
        kept.reader = CalendarDayReader::fromModule(error);
        if (!kept.reader) {
            m_byPath.erase(path);
            return nullptr;
        }
        return kept.reader.get();
    }

    // What of the file at `path` is parsed before its day is read: nothing while it is kept as it is.
    qint64 parseBytes(const QString& path) const
    {
        const QFileInfo info(path);
        const auto kept = m_byPath.find(path);
        if (kept != m_byPath.end() && kept->second.reader && kept->second.size == info.size() &&
            kept->second.modified == info.lastModified().toUTC())
            return 0;
        return info.size() > largestCalendarFileBytes ? 0 : std::max<qint64>(info.size(), 0);
    }

    // The order in which the files are read: those kept parsed first, the quickest before, then the others,
    // the smallest before; so that a slow file holds back as few others as it can.
    QList<int> readingOrder(const QList<CalendarFolders::CalendarFile>& files) const
    {
        struct Cost
        {
            bool parse = false;
            qint64 amount = 0;
        };
        QList<int> order;
        QList<Cost> costs;
        for (qsizetype index = 0; index < files.size(); ++index) {
            order.append(int(index));
            const qint64 bytes = parseBytes(files.at(index).path);
            const auto kept = m_byPath.find(files.at(index).path);
            costs.append(bytes > 0 || kept == m_byPath.end() ? Cost{true, bytes}
                                                             : Cost{false, kept->second.lastPartMs});
        }
        std::stable_sort(order.begin(), order.end(), [&costs](int a, int b) {
            return std::pair{costs.at(a).parse, costs.at(a).amount} <
                   std::pair{costs.at(b).parse, costs.at(b).amount};
        });
        return order;
    }

    // Notes a part read in full: the file as it was before it was read, and what the part took.
    void read(const QString& path, const QFileInfo& before, qint64 partMs)
    {
        KeptFile& kept = m_byPath[path];
        kept.size = before.size();
        kept.modified = before.lastModified().toUTC();
        kept.lastPartMs = partMs;
    }

    // Forgets the files no longer listed.
    void keepOnly(const QSet<QString>& paths)
    {
        std::erase_if(m_byPath, [&paths](const auto& entry) { return !paths.contains(entry.first); });
    }

private:
    // One reader a file, so that each keeps its own file whatever the others do.
    std::unordered_map<QString, KeptFile> m_byPath;
};

// Reads the day one file at a time, saying which file it is on and sending each file's part as soon as
// it is read; false when the output is gone.
bool answer(const CalendarReadingWire::Request& request, Readers& readers)
{
    const std::function<bool()> stop = [] { return stopAsked.load(); };
    QSet<QString> paths;
    for (const int index : readers.readingOrder(request.files)) {
        const CalendarFolders::CalendarFile& file = request.files.at(index);
        paths.insert(file.path);
        const QFileInfo before(file.path);
        // Opening the calendar module is no file's work.
        QString error;
        CalendarDayReader* reader = readers.of(file.path, error);
        if (!reader)
            return send(CalendarReadingWire::failed(error));
        if (!send(CalendarReadingWire::onFile(index, readers.parseBytes(file.path))))
            return false;
        QElapsedTimer took;
        took.start();
        const CalendarDay part = reader->importable({file}, request.from, request.to, request.zone, stop);
        if (stop())
            return send(CalendarReadingWire::stopped());
        readers.read(file.path, before, took.elapsed());
        if (!send(CalendarReadingWire::filePart(index, part)))
            return false;
    }
    for (const QString& kept : request.keep)
        paths.insert(kept);
    readers.keepOnly(paths);
    return send(CalendarReadingWire::done());
}

} // namespace

namespace CalendarReadingService {

int run()
{
    prepareProcess();
    Readers readers;
    CalendarReadingWire::FrameReader input;
    while (true) {
        bool broken = false;
        const std::optional<QByteArray> payload = nextRequest(input, broken);
        if (!payload)
            return broken ? 3 : 0;
        const std::optional<CalendarReadingWire::Request> request =
            CalendarReadingWire::decodeRequest(*payload);
        if (!request)
            return 3;
        // A stop asked for the day before this one is no stop of this one.
        stopAsked.store(false);
        if (!answer(*request, readers))
            return 0;
    }
}

} // namespace CalendarReadingService
