#include "calendar/CalendarReadingService.h"

#include "calendar/CalendarReadingWire.h"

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

class Readers
{
public:
    // The reader that keeps the file at `path` parsed; none, with the reason, without the module.
    CalendarDayReader* of(const QString& path, QString& error)
    {
        if (std::unique_ptr<CalendarDayReader>& kept = m_byPath[path])
            return kept.get();
        std::unique_ptr<CalendarDayReader> reader = CalendarDayReader::fromModule(error);
        if (!reader) {
            m_byPath.erase(path);
            return nullptr;
        }
        return (m_byPath[path] = std::move(reader)).get();
    }

    // Forgets the files no longer listed.
    void keepOnly(const QSet<QString>& paths)
    {
        std::erase_if(m_byPath, [&paths](const auto& entry) { return !paths.contains(entry.first); });
    }

private:
    // One reader a file, so that each keeps its own file whatever the others do.
    std::unordered_map<QString, std::unique_ptr<CalendarDayReader>> m_byPath;
};

// Reads the day one file at a time, saying which file it is on; false when the output is gone.
bool answer(const CalendarReadingWire::Request& request, Readers& readers)
{
    const std::function<bool()> stop = [] { return stopAsked.load(); };
    CalendarDay day;
    QSet<QString> paths;
    for (qsizetype index = 0; index < request.files.size(); ++index) {
        const CalendarFolders::CalendarFile& file = request.files.at(index);
        paths.insert(file.path);
        if (!send(CalendarReadingWire::onFile(int(index))))
            return false;
        QString error;
        CalendarDayReader* reader = readers.of(file.path, error);
        if (!reader)
            return send(CalendarReadingWire::failed(error));
        CalendarDay read = reader->importable({file}, request.from, request.to, request.zone, stop);
        if (stop())
            return send(CalendarReadingWire::stopped());
        day.events.append(std::move(read.events));
        day.problems.append(std::move(read.problems));
    }
    readers.keepOnly(paths);
    // Events that start together keep the order of their calendars.
    std::stable_sort(
        day.events.begin(), day.events.end(),
        [](const CalendarEventDraft& a, const CalendarEventDraft& b) { return a.start < b.start; });
    return send(CalendarReadingWire::dayAnswer(day));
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
