/*
 * Reads one day of calendar files through several worker processes and merges their answers into
 * one sorted, capped list. load() notes the day wanted, startDay() lists the files, and
 * readRemainingFiles() hands them out again each time a worker is free, until none is busy.
 * m_parts, m_underWay, m_readForLong and the workers all refer to a file by its index in m_listed,
 * so that list may be replaced only while no worker is busy. While m_wanted is set, arriving
 * answers belong to a day that is being replaced and are not shown.
 */
#include "calendar/CalendarImporter.h"

#include "calendar/CalendarReadingWorker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString& chosenReadingProgram()
{
    static QString program;
    return program;
}

// The files on which a reading process ended (a crash, its memory spent), left out until the program
// starts again.
QSet<QString>& failedFiles()
{
    static QSet<QString> files;
    return files;
}

// The name a calendar is shown by before it is read: its desktop name, else its file's.
QString shownName(const CalendarFolders::CalendarFile& file)
{
    if (!file.known.name.isEmpty())
        return file.known.name;
    const QFileInfo info(file.path);
    // GNOME's calendars are all called calendar.ics: their folder names them.
    if (info.fileName() == u"calendar.ics"_s)
        return info.dir().dirName();
    // Only the last suffix is cut: "work.team.ics" is shown as "work.team".
    return info.completeBaseName();
}

} // namespace

CalendarImporter::CalendarImporter(FileSource files, QTimeZone zone, QObject* parent)
    : QObject(parent), m_files(std::move(files)), m_zone(std::move(zone))
{}

CalendarImporter::~CalendarImporter()
{
    endAll();
}

QString CalendarImporter::readingProgram()
{
    if (!chosenReadingProgram().isEmpty())
        return chosenReadingProgram();
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"vornelo-calendar"_s);
}

void CalendarImporter::setReadingProgram(const QString& program)
{
    chosenReadingProgram() = program;
}

// A process now on the file comes before the one that keeps it parsed; the id is 0 when neither
// exists.
qint64 CalendarImporter::readingProcessOf(const QString& path) const
{
    for (const CalendarReadingWorker* worker : m_workers) {
        const std::optional<int> on = worker->fileOn();
        if (on && m_listed.at(*on).path == path)
            return worker->processId();
    }
    const CalendarReadingWorker* keeper = m_keptBy.value(path);
    return keeper ? keeper->processId() : 0;
}

QStringList CalendarImporter::filesBeingRead() const
{
    QStringList paths;
    for (const CalendarReadingWorker* worker : m_workers) {
        if (const std::optional<int> on = worker->fileOn())
            paths.append(m_listed.at(*on).path);
    }
    return paths;
}

void CalendarImporter::refreshStatus()
{
    const QList<CalendarFolders::CalendarFile> files = m_files();
    const bool anyReadable =
        std::any_of(files.cbegin(), files.cend(), [](const CalendarFolders::CalendarFile& file) {
            return QFileInfo(file.path).isReadable();
        });
    m_authState = files.isEmpty() || anyReadable ? Auth::granted : Auth::denied;
    emit authStateChanged();
}

void CalendarImporter::load(QDate day)
{
    refreshStatus();
    if (m_authState != Auth::granted)
        return;
    m_wanted = day;
    setLoading(true);
    // The busy workers still hold indexes into the present list, so the new day cannot start yet.
    // onWorkerFree() or onLost() starts it when the last of them is done; a further load meanwhile
    // just overwrites m_wanted.
    if (anyBusy()) {
        for (CalendarReadingWorker* worker : std::as_const(m_workers))
            worker->askStop();
        return;
    }
    startDay();
}

// Needs m_wanted set and no worker busy. Resetting m_wanted lets answers through again.
void CalendarImporter::startDay()
{
    m_day = *m_wanted;
    m_wanted.reset();
    m_listed = m_files();
    // One empty slot for each listed file; a slot that stays empty means the file is still to be
    // read or is left out.
    m_parts = QList<std::optional<FilePart>>(m_listed.size());
    m_underWay.clear();
    // Cleared before the naming below, which would otherwise look up old indexes in the new list.
    m_readForLong.clear();
    nameStillBeingRead();
    // Must be empty before the first request, because send() takes any text here as a failed
    // start.
    m_readerError.clear();
    // The processes forget the files no longer listed.
    QSet<QString> listed;
    for (const CalendarFolders::CalendarFile& file : std::as_const(m_listed))
        listed.insert(file.path);
    m_keptBy.removeIf([&listed](const auto& entry) { return !listed.contains(entry.key()); });
    // Sent before publish(), so that listeners drop what they hold of the old day before its
    // successor's events arrive.
    emit dayStarted();
    publish();
    readRemainingFiles(true);
}

CalendarReadingWorker* CalendarImporter::addWorker()
{
    auto* worker = new CalendarReadingWorker(readingProgram(), this);
    m_workers.append(worker);
    connect(worker, &CalendarReadingWorker::stillReading, this, [this](int listed) {
        if (m_wanted)
            return;
        m_readForLong.append(listed);
        nameStillBeingRead();
        // New files may now go to a spare process.
        readRemainingFiles();
    });
    connect(worker, &CalendarReadingWorker::partRead, this,
            [this, worker](int listed, const CalendarDay& day, qsizetype total) {
                onPart(worker, listed, day, total);
            });
    connect(worker, &CalendarReadingWorker::finished, this, [this, worker] { onWorkerFree(worker); });
    connect(worker, &CalendarReadingWorker::lost, this,
            [this, worker](CalendarFileProblem::Kind kind, std::optional<int> listed, const QString& reason) {
                onLost(worker, kind, listed, reason);
            });
    connect(worker, &CalendarReadingWorker::failed, this, [this](const QString& error) {
        // The reader cannot be opened: a later load starts other processes.
        endAll();
        m_wanted.reset();
        fail(error);
    });
    return worker;
}

// Works out what is left from the present state at each call, so it can be called after any
// answer, loss or delay. With five new files and no process yet, three processes get one file each
// and the other two files wait for the first one free.
void CalendarImporter::readRemainingFiles(bool firstOfDay)
{
    if (m_wanted)
        return;
    QList<int> fresh;
    QList<int> kept;
    for (qsizetype index = 0; index < m_listed.size(); ++index) {
        if (m_parts.at(index) || m_underWay.contains(int(index)) || leftOut(m_listed.at(index)))
            continue;
        (m_keptBy.contains(m_listed.at(index).path) ? kept : fresh).append(int(index));
    }
    // New files the smallest first, so that the quick ones show soonest.
    QHash<int, qint64> sizes;
    // Sizes are read once before sorting: a file that grows meanwhile would give the comparison
    // contradictory answers.
    for (const int index : std::as_const(fresh))
        sizes.insert(index, QFileInfo(m_listed.at(index).path).size());
    std::stable_sort(fresh.begin(), fresh.end(),
                     [&sizes](int a, int b) { return sizes.value(a) < sizes.value(b); });

    bool sent = false;
    // Walks a copy, because a failed send() ends all workers and empties m_workers; the loop then
    // returns at once.
    for (CalendarReadingWorker* worker : QList<CalendarReadingWorker*>(m_workers)) {
        if (worker->busy())
            continue;
        QList<int> files;
        for (const int index : std::as_const(kept)) {
            // A kept file waits for its own process even if another is free, as that one would
            // have to parse it anew.
            if (m_keptBy.value(m_listed.at(index).path) == worker)
                files.append(index);
        }
        // One new file at a time, so that a slow one does not hold up other new files behind it in
        // the same request.
        if (!fresh.isEmpty())
            files.append(fresh.takeFirst());
        if (files.isEmpty())
            continue;
        sent = true;
        if (!send(worker, files))
            return;
    }
    while (!fresh.isEmpty() && m_workers.size() < readingProcessLimit) {
        sent = true;
        if (!send(addWorker(), {fresh.takeFirst()}))
            return;
    }
    // With three processes all on long reads and a new file waiting, a fourth is started. The
    // limit of four rules out a fifth, even if that one becomes slow too.
    if (!fresh.isEmpty() && m_workers.size() < readingProcessLimitWithSpare && allOnLongReads()) {
        sent = true;
        if (!send(addWorker(), {fresh.takeFirst()}))
            return;
    }
    // A day without files to read still learns that the reader can be started.
    if (firstOfDay && !sent) {
        const auto idle = std::find_if(m_workers.cbegin(), m_workers.cend(),
                                       [](const CalendarReadingWorker* worker) { return !worker->busy(); });
        if (!send(idle != m_workers.cend() ? *idle : addWorker(), {}))
            return;
    }
    // Files still waiting imply a busy worker, so with none busy the day is complete.
    if (!anyBusy())
        finishDay();
}

bool CalendarImporter::send(CalendarReadingWorker* worker, const QList<int>& files)
{
    CalendarReadingWire::Request request;
    // From one local midnight to the next rather than 24 hours on: a day on which the clocks
    // change can last 23 or 25 hours.
    request.from = m_day.startOfDay(m_zone);
    request.to = m_day.addDays(1).startOfDay(m_zone);
    // Past the last date there is no next day; the range then becomes empty instead of invalid.
    if (!request.to.isValid())
        request.to = request.from;
    request.zone = m_zone;
    QSet<QString> asked;
    for (const int index : files) {
        request.files.append(m_listed.at(index));
        asked.insert(m_listed.at(index).path);
        // Noted before the request goes out, since the worker may report a failure from within
        // read().
        m_underWay.insert(index, worker);
    }
    // Files this worker holds parsed but is not asked for now. Those startDay() removed from
    // m_keptBy are missing here, which is how the process learns to drop them.
    for (auto it = m_keptBy.cbegin(); it != m_keptBy.cend(); ++it) {
        if (it.value() == worker && !asked.contains(it.key()))
            request.keep.append(it.key());
    }
    worker->read(request, files, m_fileTimeLimit);
    // A process that cannot be started fails the day at once.
    return m_readerError.isEmpty();
}

void CalendarImporter::onPart(CalendarReadingWorker* worker, int listed, const CalendarDay& day,
                              qsizetype total)
{
    m_underWay.remove(listed);
    m_readForLong.removeAll(listed);
    nameStillBeingRead();
    // Noted even for a day no longer wanted: the parsed file serves the next day as well.
    m_keptBy.insert(m_listed.at(listed).path, worker);
    // A day no longer wanted is never shown.
    if (m_wanted)
        return;
    m_parts[listed] = FilePart{day.events, total, day.problems};
    publish();
}

void CalendarImporter::onWorkerFree(CalendarReadingWorker* worker)
{
    // Comes first, so that files asked for but not read count as unread again when the rest is
    // handed out.
    forgetUnderWay(worker);
    // With four workers the one now free is let go, whichever it is, which brings the number back
    // to three. Files it kept count as new from then on.
    if (m_workers.size() > readingProcessLimit)
        retire(worker);
    if (m_wanted) {
        if (!anyBusy())
            startDay();
        return;
    }
    readRemainingFiles();
}

void CalendarImporter::forgetUnderWay(CalendarReadingWorker* worker)
{
    m_underWay.removeIf([worker](const auto& entry) { return entry.value() == worker; });
    // Relies on the removal above: a long read is forgotten once its file is no longer under way.
    m_readForLong.removeIf([this](int index) { return !m_underWay.contains(index); });
    nameStillBeingRead();
}

void CalendarImporter::onLost(CalendarReadingWorker* worker, CalendarFileProblem::Kind kind,
                              std::optional<int> listed, const QString& reason)
{
    // What it kept went with its process; what it had yet to read goes to the processes left.
    m_keptBy.removeIf([worker](const auto& entry) { return entry.value() == worker; });
    forgetUnderWay(worker);
    if (!listed) {
        // It never came to a file: the reader cannot be started.
        endAll();
        m_wanted.reset();
        fail(reason);
        return;
    }
    if (m_workers.size() > readingProcessLimit)
        retire(worker);
    // Taken before startDay() can replace the list this index belongs to. The path must also be
    // recorded as left out before the rest is handed out, or the same file would be sent again.
    const QString path = m_listed.at(*listed).path;
    if (kind == CalendarFileProblem::Kind::tookTooLong)
        m_tookTooLong.insert(path);
    else
        failedFiles().insert(path);
    if (m_wanted) {
        if (!anyBusy())
            startDay();
        return;
    }
    // The files read so far stay; the processes left read the rest.
    publish();
    readRemainingFiles();
}

bool CalendarImporter::anyBusy() const
{
    return std::any_of(m_workers.cbegin(), m_workers.cend(),
                       [](const CalendarReadingWorker* worker) { return worker->busy(); });
}

bool CalendarImporter::allOnLongReads() const
{
    // Would be true with no workers at all, but the caller asks only once the normal number of
    // processes is reached.
    return std::all_of(m_workers.cbegin(), m_workers.cend(), [this](const CalendarReadingWorker* worker) {
        const std::optional<int> on = worker->fileOn();
        return worker->busy() && on && m_readForLong.contains(*on);
    });
}

void CalendarImporter::retire(CalendarReadingWorker* worker)
{
    m_keptBy.removeIf([worker](const auto& entry) { return entry.value() == worker; });
    m_workers.removeAll(worker);
    // Cut off before it is ended, so that its end does not come back as a lost or failed read.
    // deleteLater() is needed because this can run inside one of the worker's own signals.
    disconnect(worker, nullptr, this, nullptr);
    worker->end();
    worker->deleteLater();
}

void CalendarImporter::endAll()
{
    // Gone with their processes: the next read starts others (of the reading program as it is then).
    for (CalendarReadingWorker* worker : std::as_const(m_workers)) {
        disconnect(worker, nullptr, this, nullptr);
        worker->end();
        worker->deleteLater();
    }
    m_workers.clear();
    m_keptBy.clear();
    m_underWay.clear();
    m_readForLong.clear();
    nameStillBeingRead();
}

void CalendarImporter::finishDay()
{
    m_readForLong.clear();
    nameStillBeingRead();
    setLoading(false);
}
std::optional<CalendarFileProblem::Kind>
CalendarImporter::leftOut(const CalendarFolders::CalendarFile& file) const
{
    // A file in both sets is reported as failed, the reason that outlasts this importer.
    if (failedFiles().contains(file.path))
        return CalendarFileProblem::Kind::readingFailed;
    if (m_tookTooLong.contains(file.path))
        return CalendarFileProblem::Kind::tookTooLong;
    return std::nullopt;
}

// Builds the whole list anew from the parts, in the order the files are listed. The order in which
// files were read therefore does not affect events that start together.
void CalendarImporter::publish()
{
    QList<CalendarEventDraft> events;
    qsizetype total = 0;
    QList<CalendarFileProblem> problems;
    for (qsizetype index = 0; index < m_listed.size(); ++index) {
        if (const std::optional<FilePart>& part = m_parts.at(index)) {
            events.append(part->events);
            total += part->total;
            problems.append(part->problems);
        } else if (const std::optional<CalendarFileProblem::Kind> kind = leftOut(m_listed.at(index))) {
            problems.append({shownName(m_listed.at(index)), *kind, {}, {}});
        }
    }
    // Events that start together keep the order of their calendars.
    std::stable_sort(
        events.begin(), events.end(),
        [](const CalendarEventDraft& a, const CalendarEventDraft& b) { return a.start < b.start; });
    m_events = events.first(std::min(events.size(), shownEventLimit));
    // Counts what the processes left unsent as well. With 100 events sent of 130 from one file and
    // 20 of 20 from another, 100 of the 120 are shown and 150 - 100 = 50 remain.
    m_moreEvents = total - m_events.size();
    m_problems = problems.first(std::min(problems.size(), CalendarReadingWire::sentProblemLimit));
    emit eventsChanged();
}

void CalendarImporter::fail(const QString& error)
{
    // Set before the signals, so listeners find the reason beside the emptied list; send() also
    // reads it to tell its caller to stop.
    m_readerError = error;
    m_events.clear();
    m_problems.clear();
    m_moreEvents = 0;
    emit eventsChanged();
    finishDay();
}

void CalendarImporter::setLoading(bool loading)
{
    // A day that replaces another while loading sends no second signal.
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void CalendarImporter::nameStillBeingRead()
{
    // The first index is the read longest under notice; when it finishes, the name moves on to the
    // next or becomes empty.
    const QString name = m_readForLong.isEmpty() ? QString() : shownName(m_listed.at(m_readForLong.first()));
    if (m_stillBeingRead == name)
        return;
    m_stillBeingRead = name;
    emit stillBeingReadChanged();
}

#include "moc_CalendarImporter.cpp"
