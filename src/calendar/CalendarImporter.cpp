#include "calendar/CalendarImporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <ctime>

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

// The processor time the process `pid` has used; none once it is gone.
std::optional<std::chrono::nanoseconds> processorTimeOf(qint64 pid)
{
    clockid_t clock = 0;
    timespec used = {};
    if (pid <= 0 || clock_getcpuclockid(pid_t(pid), &clock) != 0 || clock_gettime(clock, &used) != 0)
        return std::nullopt;
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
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
    return info.completeBaseName();
}

} // namespace

CalendarImporter::CalendarImporter(FileSource files, QTimeZone zone, QObject* parent)
    : QObject(parent), m_files(std::move(files)), m_zone(std::move(zone))
{
    m_fileTimer.setSingleShot(true);
    m_workTimer.setInterval(workCheckInterval);
    connect(&m_workTimer, &QTimer::timeout, this, &CalendarImporter::checkWork);
    m_namingTimer.setSingleShot(true);
    m_namingTimer.setInterval(namingDelay);
    m_stopTimer.setSingleShot(true);
    m_stopTimer.setInterval(stopWait);
    connect(&m_fileTimer, &QTimer::timeout, this,
            [this] { lose(CalendarFileProblem::Kind::tookTooLong, u"no answer in time"_s); });
    connect(&m_namingTimer, &QTimer::timeout, this, [this] {
        if (m_request && m_onFile >= 0)
            setStillBeingRead(shownName(m_request->files.at(m_onFile)));
    });
    connect(&m_stopTimer, &QTimer::timeout, this, [this] {
        // The read did not stop at once: its process goes, and another reads the day wanted.
        endProcess();
        endRequest();
        if (m_wanted)
            startDay();
    });
}

CalendarImporter::~CalendarImporter()
{
    endProcess();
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

std::chrono::milliseconds CalendarImporter::fileLimitFor(qint64 parseBytes) const
{
    return m_fileTimeLimit + m_fileTimeLimit * parseBytes / parseBytesPerFileTimeLimit;
}

qint64 CalendarImporter::readingProcessId() const
{
    return m_process ? m_process->processId() : 0;
}

QString CalendarImporter::fileBeingRead() const
{
    if (!m_request || m_onFile < 0)
        return QString();
    return m_request->files.at(m_onFile).path;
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
    if (m_request) {
        askStop();
        return;
    }
    startDay();
}

void CalendarImporter::startDay()
{
    m_day = *m_wanted;
    m_wanted.reset();
    m_listed = m_files();
    m_parts = QList<std::optional<FilePart>>(m_listed.size());
    m_readerError.clear();
    emit dayStarted();
    publish();
    readRemainingFiles(true);
}

void CalendarImporter::readRemainingFiles(bool firstOfDay)
{
    CalendarReadingWire::Request request;
    request.from = m_day.startOfDay(m_zone);
    request.to = m_day.addDays(1).startOfDay(m_zone);
    if (!request.to.isValid())
        request.to = request.from;
    request.zone = m_zone;
    m_requested.clear();
    for (qsizetype index = 0; index < m_listed.size(); ++index) {
        if (!m_parts.at(index) && !leftOut(m_listed.at(index))) {
            request.files.append(m_listed.at(index));
            m_requested.append(int(index));
        }
    }
    if (request.files.isEmpty() && !firstOfDay) {
        finishDay();
        return;
    }
    m_request = request;
    m_onFile = -1;
    m_stopWanted = false;
    m_stopSignalled = false;
    if (!m_process)
        startProcess();
    // It may have failed to start at once.
    if (!m_process)
        return;
    m_process->write(CalendarReadingWire::frame(CalendarReadingWire::encode(request)));
    // Until it names its first file, a process may still be starting.
    m_fileTimer.start(std::max(m_fileTimeLimit, startLimit));
}

void CalendarImporter::startProcess()
{
    m_process = new QProcess(this);
    m_output = {};
    m_process->setProgram(readingProgram());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    QProcess* const process = m_process;
    connect(process, &QProcess::readyReadStandardOutput, this, &CalendarImporter::readOutput);
    connect(process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        lose(CalendarFileProblem::Kind::readingFailed,
             status == QProcess::CrashExit
                 ? u"the calendar reading process crashed"_s
                 : u"the calendar reading process ended with exit code %1"_s.arg(exitCode));
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            lose(CalendarFileProblem::Kind::readingFailed,
                 process->program() + u": "_s + process->errorString());
    });
    m_process->start();
}

void CalendarImporter::endProcess()
{
    if (!m_process)
        return;
    QProcess* const process = m_process;
    m_process = nullptr;
    disconnect(process, nullptr, this, nullptr);
    // Never waited for here: it goes once the event loop has seen the killed process end.
    process->setParent(nullptr);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->kill();
}

void CalendarImporter::endRequest()
{
    m_request.reset();
    m_requested.clear();
    m_onFile = -1;
    m_fileTimer.stop();
    m_workTimer.stop();
    m_namingTimer.stop();
    m_stopTimer.stop();
    m_stopWanted = false;
    m_stopSignalled = false;
    setStillBeingRead({});
}

void CalendarImporter::readOutput()
{
    QProcess* const process = m_process;
    m_output.append(process->readAllStandardOutput());
    while (process == m_process) {
        const std::optional<QByteArray> payload = m_output.next();
        if (!payload)
            break;
        const std::optional<Message> message =
            m_request ? CalendarReadingWire::decodeMessage(*payload, *m_request) : std::nullopt;
        if (!message || !handle(*message)) {
            lose(CalendarFileProblem::Kind::readingFailed,
                 u"the calendar reading process answered nonsense"_s);
            return;
        }
    }
    if (process == m_process && m_output.broken())
        lose(CalendarFileProblem::Kind::readingFailed, u"the calendar reading process answered nonsense"_s);
}

bool CalendarImporter::handle(const Message& message)
{
    switch (message.kind) {
    case Message::Kind::onFile:
        // One file at a time, each once.
        if (m_onFile >= 0 || m_parts.at(m_requested.at(message.file)))
            return false;
        m_onFile = message.file;
        m_workLimit = fileLimitFor(message.parseBytes);
        m_workAtStart = processorTimeOf(readingProcessId()).value_or(std::chrono::nanoseconds(0));
        m_workTimer.start();
        m_fileTimer.start(m_workLimit * clockTimeFactor);
        m_namingTimer.start();
        if (m_stopWanted)
            signalStop();
        return true;
    case Message::Kind::part:
        if (message.file != m_onFile)
            return false;
        m_onFile = -1;
        m_workTimer.stop();
        m_namingTimer.stop();
        setStillBeingRead({});
        // A day no longer wanted is never shown.
        if (m_wanted)
            return true;
        m_parts[m_requested.at(message.file)] =
            FilePart{message.day.events, message.total, message.day.problems};
        publish();
        return true;
    case Message::Kind::failed:
        endRequest();
        // The process cannot read: a later load starts another.
        endProcess();
        fail(message.error);
        return true;
    case Message::Kind::done:
        // Every file had its part, unless another day is wanted and the parts were not kept.
        if (m_onFile >= 0 || (!m_wanted && std::any_of(m_requested.cbegin(), m_requested.cend(),
                                                       [this](int listed) { return !m_parts.at(listed); })))
            return false;
        [[fallthrough]];
    case Message::Kind::stopped:
        endRequest();
        if (m_wanted)
            startDay();
        else
            finishDay();
        return true;
    }
    return false;
}

void CalendarImporter::askStop()
{
    m_stopWanted = true;
    // Its signal stops it once it is reading; before, it may not be ready for one.
    if (m_onFile >= 0)
        signalStop();
}

void CalendarImporter::signalStop()
{
    if (m_stopSignalled || !m_process || m_process->processId() <= 0)
        return;
    m_stopSignalled = true;
    ::kill(pid_t(m_process->processId()), SIGUSR1);
    m_stopTimer.start();
}

void CalendarImporter::lose(CalendarFileProblem::Kind kind, const QString& reason)
{
    const bool reading = m_request.has_value();
    const std::optional<CalendarFolders::CalendarFile> onFile =
        reading && m_onFile >= 0 ? std::optional(m_request->files.at(m_onFile)) : std::nullopt;
    endProcess();
    endRequest();
    // A process that ends between reads is started again when next needed.
    if (!reading)
        return;
    if (!onFile) {
        m_wanted.reset();
        fail(reason);
        return;
    }
    if (kind == CalendarFileProblem::Kind::tookTooLong)
        m_tookTooLong.insert(onFile->path);
    else
        failedFiles().insert(onFile->path);
    if (m_wanted) {
        startDay();
        return;
    }
    // The files read so far stay; another process reads the rest.
    publish();
    readRemainingFiles(false);
}

void CalendarImporter::checkWork()
{
    const std::optional<std::chrono::nanoseconds> used = processorTimeOf(readingProcessId());
    if (m_onFile >= 0 && used && *used - m_workAtStart > m_workLimit)
        lose(CalendarFileProblem::Kind::tookTooLong, u"worked past its limit"_s);
}

void CalendarImporter::finishDay()
{
    setStillBeingRead({});
    setLoading(false);
}

std::optional<CalendarFileProblem::Kind>
CalendarImporter::leftOut(const CalendarFolders::CalendarFile& file) const
{
    if (failedFiles().contains(file.path))
        return CalendarFileProblem::Kind::readingFailed;
    if (m_tookTooLong.contains(file.path))
        return CalendarFileProblem::Kind::tookTooLong;
    return std::nullopt;
}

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
    m_moreEvents = total - m_events.size();
    m_problems = problems.first(std::min(problems.size(), CalendarReadingWire::sentProblemLimit));
    emit eventsChanged();
}

void CalendarImporter::fail(const QString& error)
{
    m_readerError = error;
    m_events.clear();
    m_problems.clear();
    m_moreEvents = 0;
    emit eventsChanged();
    finishDay();
}

void CalendarImporter::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void CalendarImporter::setStillBeingRead(const QString& name)
{
    if (m_stillBeingRead == name)
        return;
    m_stillBeingRead = name;
    emit stillBeingReadChanged();
}

#include "moc_CalendarImporter.cpp"
