#include "calendar/CalendarImporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <algorithm>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

QString& chosenReadingProgram()
{
    static QString program;
    return program;
}

// The files left out after their reading took too long or ended its process,
// until the program starts again; the kind says which.
QHash<QString, CalendarFileProblem::Kind>& leftOutFiles()
{
    static QHash<QString, CalendarFileProblem::Kind> files;
    return files;
}

// The name a file left out is shown by: its desktop name, else its file's.
QString leftOutName(const CalendarFolders::CalendarFile& file)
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
    m_stopTimer.setSingleShot(true);
    m_stopTimer.setInterval(stopWait);
    connect(&m_fileTimer, &QTimer::timeout, this,
            [this] { lose(CalendarFileProblem::Kind::tookTooLong, u"no answer in time"_s); });
    connect(&m_stopTimer, &QTimer::timeout, this, [this] {
        // The read did not stop at once: its process goes, and another reads the day wanted.
        endProcess();
        endRequest();
        if (m_wanted)
            startReading();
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
    startReading();
}

void CalendarImporter::startReading()
{
    const QDate day = *m_wanted;
    m_wanted.reset();
    CalendarReadingWire::Request request;
    request.from = day.startOfDay(m_zone);
    request.to = day.addDays(1).startOfDay(m_zone);
    if (!request.to.isValid())
        request.to = request.from;
    request.zone = m_zone;
    m_listed = m_files();
    for (const CalendarFolders::CalendarFile& file : std::as_const(m_listed)) {
        if (!leftOutFiles().contains(file.path))
            request.files.append(file);
    }
    m_request = request;
    m_requestDay = day;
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
    m_onFile = -1;
    m_fileTimer.stop();
    m_stopTimer.stop();
    m_stopWanted = false;
    m_stopSignalled = false;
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
        if (!message) {
            lose(CalendarFileProblem::Kind::readingFailed,
                 u"the calendar reading process answered nonsense"_s);
            return;
        }
        handle(*message);
    }
    if (process == m_process && m_output.broken())
        lose(CalendarFileProblem::Kind::readingFailed, u"the calendar reading process answered nonsense"_s);
}

void CalendarImporter::handle(const Message& message)
{
    switch (message.kind) {
    case Message::Kind::onFile:
        m_onFile = message.file;
        m_fileTimer.start(m_fileTimeLimit);
        if (m_stopWanted)
            signalStop();
        return;
    case Message::Kind::failed:
        endRequest();
        // The process cannot read: a later load starts another.
        endProcess();
        fail(message.error);
        return;
    case Message::Kind::stopped:
    case Message::Kind::day:
        endRequest();
        if (m_wanted)
            startReading();
        else if (message.kind == Message::Kind::day)
            publish(message);
        else
            setLoading(false);
        return;
    }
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
    const std::optional<CalendarReadingWire::Request> request = m_request;
    const int onFile = m_onFile;
    endProcess();
    endRequest();
    // A process that ends between reads is started again when next needed.
    if (!request)
        return;
    if (onFile < 0) {
        m_wanted.reset();
        fail(reason);
        return;
    }
    leftOutFiles().insert(request->files.at(onFile).path, kind);
    if (!m_wanted)
        m_wanted = m_requestDay;
    startReading();
}

void CalendarImporter::publish(const Message& answer)
{
    m_events = answer.day.events.first(std::min(answer.day.events.size(), shownEventLimit));
    m_moreEvents = answer.total - m_events.size();
    m_problems = answer.day.problems;
    for (const CalendarFolders::CalendarFile& file : std::as_const(m_listed)) {
        const auto left = leftOutFiles().constFind(file.path);
        if (left != leftOutFiles().cend())
            m_problems.append({leftOutName(file), *left, {}, {}});
    }
    m_readerError.clear();
    emit eventsChanged();
    setLoading(false);
}

void CalendarImporter::fail(const QString& error)
{
    m_readerError = error;
    m_events.clear();
    m_problems.clear();
    m_moreEvents = 0;
    emit eventsChanged();
    setLoading(false);
}

void CalendarImporter::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

#include "moc_CalendarImporter.cpp"
