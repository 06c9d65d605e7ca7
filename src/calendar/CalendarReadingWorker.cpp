#include "calendar/CalendarReadingWorker.h"

#include <QProcess>

#include <algorithm>
#include <csignal>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// The processor time the process `pid` has used; none once it is gone.
std::optional<std::chrono::nanoseconds> processorTimeOf(qint64 pid)
{
    clockid_t clock = 0;
    timespec used = {};
    if (pid <= 0 || clock_getcpuclockid(pid_t(pid), &clock) != 0 || clock_gettime(clock, &used) != 0)
        return std::nullopt;
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

} // namespace

std::chrono::milliseconds CalendarReadingWorker::fileLimitFor(std::chrono::milliseconds limit,
                                                              qint64 parseBytes)
{
    return limit + limit * parseBytes / parseBytesPerFileTimeLimit;
}

CalendarReadingWorker::CalendarReadingWorker(QString program, QObject* parent)
    : QObject(parent), m_program(std::move(program))
{
    m_fileTimer.setSingleShot(true);
    m_workTimer.setInterval(workCheckInterval);
    m_namingTimer.setSingleShot(true);
    m_namingTimer.setInterval(namingDelay);
    m_stopTimer.setSingleShot(true);
    m_stopTimer.setInterval(stopWait);
    connect(&m_workTimer, &QTimer::timeout, this, &CalendarReadingWorker::checkWork);
    connect(&m_fileTimer, &QTimer::timeout, this,
            [this] { lose(CalendarFileProblem::Kind::tookTooLong, u"no answer in time"_s); });
    connect(&m_namingTimer, &QTimer::timeout, this, [this] {
        if (m_request && m_onFile >= 0)
            emit stillReading(m_tags.at(m_onFile));
    });
    connect(&m_stopTimer, &QTimer::timeout, this, [this] {
        // The read did not stop at once: its process goes, and another reads what is wanted next.
        end();
        emit finished();
    });
}

CalendarReadingWorker::~CalendarReadingWorker()
{
    end();
}

void CalendarReadingWorker::read(const CalendarReadingWire::Request& request, const QList<int>& tags,
                                 std::chrono::milliseconds fileLimit)
{
    m_request = request;
    m_tags = tags;
    m_parted.clear();
    m_fileLimit = fileLimit;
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
    m_fileTimer.start(std::max(fileLimit, startLimit));
}

std::optional<int> CalendarReadingWorker::fileOn() const
{
    if (!m_request || m_onFile < 0)
        return std::nullopt;
    return m_tags.at(m_onFile);
}

qint64 CalendarReadingWorker::processId() const
{
    return m_process ? m_process->processId() : 0;
}

void CalendarReadingWorker::startProcess()
{
    m_process = new QProcess(this);
    m_output = {};
    m_process->setProgram(m_program);
    m_process->setStandardErrorFile(QProcess::nullDevice());
    QProcess* const process = m_process;
    connect(process, &QProcess::readyReadStandardOutput, this, &CalendarReadingWorker::readOutput);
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

void CalendarReadingWorker::end()
{
    endRequest();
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

void CalendarReadingWorker::endRequest()
{
    m_request.reset();
    m_tags.clear();
    m_parted.clear();
    m_onFile = -1;
    m_fileTimer.stop();
    m_workTimer.stop();
    m_namingTimer.stop();
    m_stopTimer.stop();
    m_stopWanted = false;
    m_stopSignalled = false;
}

void CalendarReadingWorker::readOutput()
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

bool CalendarReadingWorker::handle(const Message& message)
{
    switch (message.kind) {
    case Message::Kind::onFile:
        // One file at a time, each once.
        if (m_onFile >= 0 || m_parted.contains(message.file))
            return false;
        m_onFile = message.file;
        m_workLimit = fileLimitFor(m_fileLimit, message.parseBytes);
        m_workAtStart = processorTimeOf(processId()).value_or(std::chrono::nanoseconds(0));
        m_workTimer.start();
        m_fileTimer.start(m_workLimit * clockTimeFactor);
        m_namingTimer.start();
        if (m_stopWanted)
            signalStop();
        emit fileStarted(m_tags.at(message.file));
        return true;
    case Message::Kind::part:
        if (message.file != m_onFile)
            return false;
        m_onFile = -1;
        m_parted.insert(message.file);
        m_workTimer.stop();
        m_namingTimer.stop();
        emit partRead(m_tags.at(message.file), message.day, message.total);
        return true;
    case Message::Kind::failed: {
        const QString error = message.error;
        end();
        emit failed(error);
        return true;
    }
    case Message::Kind::done:
        if (m_onFile >= 0 || m_parted.size() != m_request->files.size())
            return false;
        [[fallthrough]];
    case Message::Kind::stopped:
        endRequest();
        emit finished();
        return true;
    }
    return false;
}

void CalendarReadingWorker::askStop()
{
    if (!m_request)
        return;
    m_stopWanted = true;
    // Its signal stops it once it is reading; before, it may not be ready for one.
    if (m_onFile >= 0)
        signalStop();
}

void CalendarReadingWorker::signalStop()
{
    if (m_stopSignalled || !m_process || m_process->processId() <= 0)
        return;
    m_stopSignalled = true;
    ::kill(pid_t(m_process->processId()), SIGUSR1);
    m_stopTimer.start();
}

void CalendarReadingWorker::lose(CalendarFileProblem::Kind kind, const QString& reason)
{
    const bool reading = m_request.has_value();
    const std::optional<int> onFile = fileOn();
    end();
    // A process that ends between requests is started again when next needed.
    if (reading)
        emit lost(kind, onFile, reason);
}

void CalendarReadingWorker::checkWork()
{
    const std::optional<std::chrono::nanoseconds> used = processorTimeOf(processId());
    if (m_onFile >= 0 && used && *used - m_workAtStart > m_workLimit)
        lose(CalendarFileProblem::Kind::tookTooLong, u"worked past its limit"_s);
}

#include "moc_CalendarReadingWorker.cpp"
