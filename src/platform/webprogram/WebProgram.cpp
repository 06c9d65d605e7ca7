/*
 * Runs a helper program as a child process and returns the one framed answer it writes to standard
 * output. run() is a coroutine: it starts the child, gathers output through a signal handler,
 * waits for the end and hands the bytes to unframe(). The handler, the context's destruction and
 * the time-out can each kill the child, and all of these end in an empty answer.
 */
#include "platform/webprogram/WebProgram.h"

#include "waits/ProcessWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString& chosenPath()
{
    static QString path;
    return path;
}

// How long the child may take to start, and to end once killed.
constexpr std::chrono::seconds webChildStartLimit{30};
constexpr std::chrono::seconds webChildKillLimit{5};

// The process may end inside one of its own signals: deleted later.
struct LaterDeleter
{
    void operator()(QObject* object) const { object->deleteLater(); }
};

} // namespace

namespace WebProgram {

QString path()
{
    if (!chosenPath().isEmpty())
        return chosenPath();
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"vornelo-web"_s);
}

void setPath(const QString& program)
{
    chosenPath() = program;
}

QByteArray frame(const QByteArray& payload)
{
    return QByteArray::number(payload.size()) + '\n' + payload;
}

std::optional<QByteArray> unframe(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\n');
    // At most 19 digits: a qint64 without a sign.
    if (end <= 0 || end > 19)
        return std::nullopt;
    const QByteArray digits = bytes.left(end);
    // Checked by hand because toLongLong would also take a sign or surrounding spaces.
    for (const char digit : digits) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
    }
    bool ok = false;
    // Nineteen digits can still overflow, as 9999999999999999999 does; `ok` is then false.
    const qint64 length = digits.toLongLong(&ok);
    // For "5\nhello", 7 - 1 - 1 = 5 matches the head; a missing or extra byte does not.
    if (!ok || length != bytes.size() - end - 1)
        return std::nullopt;
    return bytes.mid(end + 1);
}

QCoro::Task<std::optional<QByteArray>> run(QStringList arguments, Limits limits, QObject* context)
{
    const bool hasContext = context != nullptr;
    // Turns null when the context is destroyed; `hasContext` tells that from a call without one.
    const QPointer<QObject> owner(context);
    const std::unique_ptr<QProcess, LaterDeleter> process(new QProcess);
    process->setProgram(path());
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    // The answer is gathered as it comes; past its limit the child is stopped.
    const auto answer = std::make_shared<QByteArray>();
    // Shared with the handler, since the process is deleted later and may outlive this coroutine's
    // locals.
    const auto tooLong = std::make_shared<bool>(false);
    // The frame's head (up to 20 bytes) comes on top of the payload.
    const qint64 maxBytes = limits.maxAnswerBytes + 20;
    QProcess* const child = process.get();
    QObject::connect(child, &QProcess::readyReadStandardOutput, child, [child, answer, tooLong, maxBytes] {
        answer->append(child->readAllStandardOutput());
        if (answer->size() > maxBytes) {
            *tooLong = true;
            answer->clear();
            child->kill();
        }
    });

    if (hasContext)
        QObject::connect(context, &QObject::destroyed, child, [child] { child->kill(); });
    const auto contextGone = [hasContext, &owner] { return hasContext && !owner; };

    child->start();
    if (!co_await ProcessWait::started(child, QDeadlineTimer(webChildStartLimit)))
        co_return std::nullopt;
    bool endedInTime = true;
    // The context may have gone during the start; the wait is then skipped and the child killed
    // below.
    if (!contextGone())
        endedInTime = co_await ProcessWait::finished(child, QDeadlineTimer(limits.timeout));
    if (contextGone() || !endedInTime) {
        child->kill();
        co_await ProcessWait::finished(child, QDeadlineTimer(webChildKillLimit));
        co_return std::nullopt;
    }
    // Fetches what the handler has not read yet, so the size is tested again below.
    if (!*tooLong)
        answer->append(child->readAllStandardOutput());
    if (*tooLong || answer->size() > maxBytes || child->exitStatus() != QProcess::NormalExit ||
        child->exitCode() != 0)
        co_return std::nullopt;
    const std::optional<QByteArray> payload = unframe(*answer);
    // With a limit of 100, "115\n" and 115 bytes pass the raw limit of 120 but fail here.
    if (!payload || payload->size() > limits.maxAnswerBytes)
        co_return std::nullopt;
    co_return payload;
}

} // namespace WebProgram
