#include "invoices/views/InvoiceRenderProcess.h"

#include "invoices/PrintFolder.h"
#include "platform/webprogram/WebProgram.h"
#include "waits/SignalWait.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcRenderProcess, "com.ostrivagen.vornelo.render")

namespace {

// Wakes a waiting print when the process answers, ends or cannot start.
class Wake : public QObject
{
    Q_OBJECT

public:
    explicit Wake(QProcess* process)
    {
        connect(process, &QProcess::readyReadStandardOutput, this, &Wake::woke);
        connect(process, &QProcess::finished, this, &Wake::woke);
        connect(process, &QProcess::errorOccurred, this, &Wake::woke);
    }

signals:
    void woke();
};

// Hands what the render process writes to its error output to the
// program's log, a line at a time, within the bounds of the header.
constexpr qsizetype longestErrorLine = InvoiceRenderProcess::maxErrorLineBytes;
constexpr int mostErrorLines = InvoiceRenderProcess::maxErrorLines;

// The error output of one process as it is read.
struct RenderErrorOutput
{
    QByteArray pending; // the start of a line not ended yet
    bool cut = false;   // the line under way was logged cut short: the rest of it is dropped
    int logged = 0;

    void log(const QByteArray& line)
    {
        if (logged > mostErrorLines)
            return;
        if (++logged > mostErrorLines)
            qCWarning(lcRenderProcess, "further error output of the render process left out");
        else if (!line.trimmed().isEmpty())
            qCWarning(lcRenderProcess, "%s", QString::fromUtf8(line).toUtf8().constData());
    }

    void read(const QByteArray& bytes)
    {
        pending.append(bytes);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            if (!cut)
                log(pending.left(std::min(end, longestErrorLine)));
            cut = false;
            pending.remove(0, end + 1);
        }
        if (pending.size() > longestErrorLine || (cut && !pending.isEmpty())) {
            if (!cut)
                log(pending.left(longestErrorLine));
            cut = true;
            pending.clear();
        }
    }
};

void logErrorOutput(QProcess* process)
{
    auto output = std::make_shared<RenderErrorOutput>();
    QObject::connect(process, &QProcess::readyReadStandardError, process,
                     [process, output] { output->read(process->readAllStandardError()); });
    QObject::connect(process, &QProcess::finished, process, [process, output] {
        output->read(process->readAllStandardError());
        if (!output->cut)
            output->log(output->pending);
        output->pending.clear();
    });
}

std::optional<QByteArray> readFile(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return std::nullopt;
    return file.read(maxBytes);
}

// The answer "done <exit code> <pages>"; the page count of a print that
// succeeded, none for anything else.
std::optional<int> donePages(const QByteArray& answer)
{
    const QList<QByteArray> words = answer.split(' ');
    if (words.size() != 3 || words.at(0) != "done" || words.at(1) != "0")
        return std::nullopt;
    bool ok = false;
    const int pages = words.at(2).toInt(&ok);
    if (!ok || pages < 0 || pages > InvoiceRenderProcess::maxPages)
        return std::nullopt;
    return pages;
}

} // namespace

InvoiceRenderProcess::InvoiceRenderProcess()
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleEnd);
    connect(&m_idle, &QTimer::timeout, this, &InvoiceRenderProcess::end);
}

InvoiceRenderProcess& InvoiceRenderProcess::shared()
{
    // Never destroyed: its process ends with this one, when its input closes.
    static auto* instance = new InvoiceRenderProcess;
    return *instance;
}

QString InvoiceRenderProcess::pageFile(const QString& pdfPath, int index)
{
    return pdfPath + u".page-"_s + QString::number(index) + u".png"_s;
}

void InvoiceRenderProcess::setProgram(const QString& program)
{
    if (program == m_program)
        return;
    end();
    m_program = program;
}

QString InvoiceRenderProcess::program() const
{
    return m_program.isEmpty() ? WebProgram::path() : m_program;
}

void InvoiceRenderProcess::setIdleEnd(std::chrono::milliseconds wait)
{
    m_idle.setInterval(wait);
}

void InvoiceRenderProcess::prepare()
{
    if (m_process && m_process->state() != QProcess::NotRunning)
        return;
    if (m_process)
        m_process->deleteLater();
    m_process = new QProcess(this);
    m_process->setProgram(program());
    m_process->setArguments({u"--render-server"_s});
    logErrorOutput(m_process);
    // The prints never need a display: no window of theirs can take the keyboard or the pointer.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    m_process->setProcessEnvironment(environment);
    m_process->start();
    // A print under way holds the process: its idle time starts when the print ends.
    if (!m_busy)
        m_idle.start();
}

void InvoiceRenderProcess::end()
{
    m_idle.stop();
    if (!m_process)
        return;
    // Closing its input ends the process once its print is done; a print under way is killed.
    if (m_busy)
        m_process->kill();
    else
        m_process->closeWriteChannel();
    m_process->deleteLater();
    m_process = nullptr;
}

QCoro::Task<std::optional<InvoicePrint>> InvoiceRenderProcess::print(QString html, int pageWidth,
                                                                     std::shared_ptr<RenderStop> stop)
{
    // The shared object lives as long as the program, so the frame may touch it.
    SignalWait freed(this, &InvoiceRenderProcess::turnFreed);
    while (m_busy) {
        if (co_await freed.next() == SignalWait::End::senderGone)
            co_return std::nullopt;
    }
    if (stop && stop->isRequested())
        co_return std::nullopt;
    m_busy = true;
    m_idle.stop();
    const std::optional<InvoicePrint> printed = co_await printInTurn(std::move(html), pageWidth, stop);
    m_busy = false;
    m_idle.start();
    emit turnFreed();
    co_return printed;
}

QCoro::Task<std::optional<InvoicePrint>> InvoiceRenderProcess::printInTurn(QString html, int pageWidth,
                                                                           std::shared_ptr<RenderStop> stop)
{
    const PrintFolder folder;
    const QString input = folder.filePath(u"invoice.html"_s);
    const QString output = folder.filePath(u"invoice.pdf"_s);
    if (!folder.isValid() || !folder.write(u"invoice.html"_s, html.toUtf8()).isEmpty())
        co_return std::nullopt;
    prepare();
    const QPointer<QProcess> process = m_process;
    const int width = std::clamp(pageWidth, 0, maxPageWidth);
    process->write((input + u'\t' + output + u'\t' + QString::number(width) + u'\n').toUtf8());
    QMetaObject::Connection stopping;
    if (stop)
        stopping = connect(stop.get(), &RenderStop::requested, process.data(), &QProcess::kill);

    const QDeadlineTimer deadline(timeout);
    const Wake wake(process.data());
    SignalWait woke(&wake, &Wake::woke);
    QByteArray answer;
    while (process && process->state() != QProcess::NotRunning && !process->canReadLine() &&
           !deadline.hasExpired())
        co_await woke.next(deadline);
    if (process && process->canReadLine())
        answer = process->readLine(256).trimmed();
    disconnect(stopping);
    if (answer.isEmpty()) {
        // Killed, crashed or out of time: the next print starts a fresh process.
        if (process && process == m_process) {
            process->kill();
            end();
        }
        if (stop && stop->isRequested())
            prepare();
        co_return std::nullopt;
    }
    const std::optional<int> pages = donePages(answer);
    if (!pages)
        co_return std::nullopt;
    InvoicePrint printed;
    const std::optional<QByteArray> pdf = readFile(output, maxPdfBytes);
    if (!pdf)
        co_return std::nullopt;
    printed.pdf = *pdf;
    for (int index = 1; index <= *pages; ++index) {
        const std::optional<QByteArray> png = readFile(pageFile(output, index), maxPageBytes);
        const QImage page = png ? QImage::fromData(*png, "PNG") : QImage();
        if (page.isNull())
            break;
        printed.pages.append(page);
    }
    co_return printed;
}

#include "InvoiceRenderProcess.moc"
#include "moc_InvoiceRenderProcess.cpp"
