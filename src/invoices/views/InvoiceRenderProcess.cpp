#include "invoices/views/InvoiceRenderProcess.h"

#include "invoices/views/InvoiceRendering.h"

#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Passes on the process's changes of state without their arguments
// (QProcess::stateChanged is a private signal).
class StateChanges : public QObject
{
    Q_OBJECT

public:
    explicit StateChanges(QProcess* process)
    {
        connect(process, &QProcess::stateChanged, this, &StateChanges::changed);
    }

signals:
    void changed();
};

// Waits for the end of the process, at most until the deadline; false when it still runs.
QCoro::Task<bool> ended(QProcess* process, QDeadlineTimer deadline)
{
    StateChanges changes(process);
    while (process->state() != QProcess::NotRunning) {
        if (deadline.hasExpired())
            co_return false;
        co_await qCoro(&changes, &StateChanges::changed, std::chrono::milliseconds(deadline.remainingTime()));
    }
    co_return true;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

namespace InvoiceRenderProcess {

QCoro::Task<std::optional<QByteArray>> print(QString program, QString html, std::shared_ptr<RenderStop> stop)
{
    const QTemporaryDir folder;
    const QString input = folder.filePath(u"invoice.html"_s);
    const QString output = folder.filePath(u"invoice.pdf"_s);
    if (!folder.isValid() || !writeFile(input, html.toUtf8()) || (stop && stop->isRequested()))
        co_return std::nullopt;

    const auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments({u"--render-invoice"_s, input, output});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The print never needs a display: no window of it can take the keyboard or the pointer.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process->setProcessEnvironment(environment);
    if (stop)
        QObject::connect(stop.get(), &RenderStop::requested, process.get(), &QProcess::kill);
    process->start();
    const bool finished = co_await ended(process.get(), QDeadlineTimer(timeout));
    if (!finished) {
        process->kill();
        process->waitForFinished(1000);
        co_return std::nullopt;
    }
    if ((stop && stop->isRequested()) || process->exitStatus() != QProcess::NormalExit ||
        process->exitCode() != 0)
        co_return std::nullopt;
    co_return readFile(output);
}

} // namespace InvoiceRenderProcess

#include "InvoiceRenderProcess.moc"
