#include "design/PdfReader.h"

#include "platform/webprogram/WebProgram.h"
#include "store/Alive.h"
#include "waits/ProcessWait.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString& programPath()
{
    static QString path;
    return path;
}

// How long the child may take to start, and to end once killed.
constexpr std::chrono::seconds pdfChildStartLimit{30};
constexpr std::chrono::seconds pdfChildKillLimit{5};

// The process may end inside one of its own signals: deleted later.
struct LaterDeleter
{
    void operator()(QObject* object) const { object->deleteLater(); }
};

} // namespace

QString PdfReader::program()
{
    return programPath().isEmpty() ? WebProgram::path() : programPath();
}

void PdfReader::setProgram(const QString& path)
{
    programPath() = path;
}

QString PdfReader::modeSwitch()
{
    return u"--read-pdf"_s;
}

PdfReader::PdfReader(QObject* parent) : PdfReader(Limits{}, parent) {}

PdfReader::PdfReader(Limits limits, QObject* parent) : QObject(parent), m_limits(limits) {}

PdfReader::~PdfReader()
{
    cancel();
}

QCoro::Task<std::optional<QString>> PdfReader::textOf(QByteArray bytes)
{
    PdfReader reader;
    const Outcome outcome = co_await reader.read(std::move(bytes));
    if (!outcome.reading || outcome.reading->text.isEmpty())
        co_return std::nullopt;
    const QString text = outcome.reading->text;
    co_return text;
}

void PdfReader::cancel()
{
    ++m_generation;
    if (m_running)
        m_running->kill();
}

QCoro::Task<PdfReader::Outcome> PdfReader::read(QByteArray bytes)
{
    cancel();
    if (bytes.size() > m_limits.maxFileBytes)
        co_return Outcome{std::nullopt, PdfProblem::tooLarge};
    if (!bytes.startsWith("%PDF"))
        co_return Outcome{std::nullopt, PdfProblem::notPDF};

    // The child reads the file; it is removed when the reading ends.
    QTemporaryFile file;
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        co_return Outcome{std::nullopt, PdfProblem::unreadable};
    file.close();
    co_return co_await readInChild(file.fileName());
}

QCoro::Task<PdfReader::Outcome> PdfReader::readFile(QString path)
{
    cancel();
    if (QFileInfo(path).size() > m_limits.maxFileBytes)
        co_return Outcome{std::nullopt, PdfProblem::tooLarge};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        co_return Outcome{std::nullopt, PdfProblem::damaged};
    if (!file.read(4).startsWith("%PDF"))
        co_return Outcome{std::nullopt, PdfProblem::notPDF};
    file.close();
    co_return co_await readInChild(std::move(path));
}

QCoro::Task<PdfReader::Outcome> PdfReader::readInChild(QString path)
{
    const Alive alive(this);
    const quint64 generation = m_generation;
    const std::unique_ptr<QProcess, LaterDeleter> process(new QProcess);
    process->setProgram(program());
    process->setArguments({modeSwitch(), path});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    m_running = process.get();

    // The answer is gathered as it comes; past its limit the child is stopped.
    const auto answer = std::make_shared<QByteArray>();
    const qint64 maxAnswer = m_limits.maxAnswerBytes;
    QProcess* const child = process.get();
    QObject::connect(child, &QProcess::readyReadStandardOutput, child, [child, answer, maxAnswer] {
        answer->append(child->readAllStandardOutput());
        if (answer->size() > maxAnswer) {
            answer->clear();
            child->kill();
        }
    });

    child->start();
    const bool started = co_await ProcessWait::started(child, QDeadlineTimer(pdfChildStartLimit));
    if (!alive)
        co_return Outcome{std::nullopt, PdfProblem::cancelled};
    if (!started) {
        m_running = nullptr;
        co_return Outcome{std::nullopt, PdfProblem::unreadable};
    }
    const bool endedInTime = co_await ProcessWait::finished(child, QDeadlineTimer(m_limits.timeout));
    if (!endedInTime) {
        child->kill();
        co_await ProcessWait::finished(child, QDeadlineTimer(pdfChildKillLimit));
    }
    if (!alive || generation != m_generation)
        co_return Outcome{std::nullopt, PdfProblem::cancelled};
    m_running = nullptr;
    answer->append(child->readAllStandardOutput());
    if (!endedInTime || child->exitStatus() != QProcess::NormalExit || child->exitCode() != 0)
        co_return Outcome{std::nullopt, PdfProblem::unreadable};
    const PdfReadingWire::Decoded decoded = PdfReadingWire::decode(*answer);
    co_return Outcome{decoded.reading, decoded.problem};
}

#include "moc_PdfReader.cpp"
