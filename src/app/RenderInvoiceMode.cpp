/*
 * Prints invoice HTML to PDF, either once or in a loop fed by standard input. Both routes use
 * printInvoiceFile() and differ in the permissions of the files made. In the loop, readInput()
 * collects bytes, next() takes one whole line while nothing is printing, and the finished print
 * answers and calls next() again. Diagnostics go to standard error, which keeps them out of the
 * answers on standard output.
 */
#include "app/RenderInvoiceMode.h"

#include "invoices/PrintFolder.h"
#include "invoices/print/InvoiceHTMLRenderer.h"
#include "invoices/print/InvoiceWebView.h"
#include "invoices/print/PdfPages.h"
#include "invoices/views/InvoiceRenderProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSocketNotifier>
#include <QStringDecoder>

#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Decoding is all or nothing: one invalid UTF-8 sequence discards the whole text instead of
// putting replacement characters into an invoice.
QString readHtml(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(file.readAll());
    return decoder.hasError() ? QString() : text;
}

constexpr QFile::Permissions printedAnyoneMayRead = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                    QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
// What the render process writes goes into the application's print folder.
constexpr QFile::Permissions printedOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// Replaces the file's content, a new file made with `permissions` (less the
// umask); an empty text when it was written, else the reason.
QString writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions)
{
    QFile file(path);
    // Success needs the full byte count, a good flush and no error from close(), since a full disk
    // may show only at a later step.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate, permissions) &&
        file.write(bytes) == bytes.size() && file.flush()) {
        file.close();
        if (file.error() == QFileDevice::NoError)
            return QString();
    }
    return u"cannot write %1: %2"_s.arg(QDir::toNativeSeparators(path), file.errorString());
}

// The printed PDF's pages drawn `width` pixels wide beside it; how many were written.
int writePages(const QString& pdfPath, int width)
{
    QFile pdf(pdfPath);
    if (width <= 0 || !pdf.open(QIODevice::ReadOnly))
        return 0;
    const QList<QImage> pages = PdfPages::draw(
        pdf.readAll(), std::min(width, InvoiceRenderProcess::maxPageWidth), InvoiceRenderProcess::maxPages);
    int written = 0;
    // Files are numbered from 1 and the first failure ends the loop, so a result of 2 stands for
    // pages 1 and 2 without a gap.
    for (const QImage& page : pages) {
        QFile file(InvoiceRenderProcess::pageFile(pdfPath, written + 1));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, printedOwnerOnly))
            break;
        // Light compression: the picture is read once, next door, and written quickly.
        QImageWriter writer(&file, "PNG");
        writer.setQuality(80);
        if (!writer.write(page))
            break;
        ++written;
    }
    return written;
}

// The paths are taken by value because the coroutine suspends while it prints, and a reference
// could dangle by then.
QCoro::Task<int> printInvoiceFile(QString inputPath, QString outputPath, QFile::Permissions permissions)
{
    const QString html = readHtml(inputPath);
    InvoiceHTMLRenderer::Result printed;
    {
        // The view must outlive the awaited print; the block then destroys it before the PDF is
        // written.
        const InvoiceWebView view;
        printed = co_await InvoiceHTMLRenderer::print(html, view.page());
    }
    const QString writeError = printed.pdf ? writeFile(outputPath, *printed.pdf, permissions) : QString();
    std::fprintf(stderr, "render-invoice bytes=%lld\n",
                 printed.pdf ? static_cast<long long>(printed.pdf->size()) : 0LL);
    if (!printed.pdf)
        std::fprintf(stderr, "render-invoice: cannot print: %s\n", printed.failure.toUtf8().constData());
    if (!writeError.isEmpty())
        std::fprintf(stderr, "render-invoice: %s\n", writeError.toUtf8().constData());
    co_return printed.pdf&& writeError.isEmpty() ? 0 : 1;
}

} // namespace

QCoro::Task<int> renderInvoiceFile(QString inputPath, QString outputPath)
{
    return printInvoiceFile(std::move(inputPath), std::move(outputPath), printedAnyoneMayRead);
}

namespace {

// Reads the requests from standard input and prints them one after the other.
class RenderRequests : public QObject
{
public:
    explicit RenderRequests(QObject* parent)
        : QObject(parent)
        , m_warm(std::make_unique<InvoiceWebView>())
        , m_notifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &RenderRequests::readInput);
    }

private:
    void readInput()
    {
        char chunk[4096];
        const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // End of input and a read error are treated alike. The notifier is switched off because a
        // descriptor at its end stays readable and would fire again and again.
        if (count <= 0) {
            m_notifier.setEnabled(false);
            m_ended = true;
            next();
            return;
        }
        // A read can stop in the middle of a request or bring several, so bytes wait here until a
        // newline completes a line.
        m_pending.append(chunk, count);
        next();
    }

    void next()
    {
        if (m_busy)
            return;
        const qsizetype end = m_pending.indexOf('\n');
        if (end < 0) {
            // Reached with nothing printing and no complete line left, so requests queued before
            // the end of input are still answered. The spare view is destroyed while the
            // application object is alive.
            if (m_ended) {
                m_warm.reset();
                QCoreApplication::exit(0);
            }
            return;
        }
        const QList<QByteArray> fields = m_pending.left(end).split('\t');
        m_pending.remove(0, end + 1);
        m_busy = true;
        // A malformed line still goes through the print, with empty paths, so it is answered too
        // and the answers stay in step with the requests.
        const bool wellFormed = fields.size() == 2 || fields.size() == 3;
        const QString input = wellFormed ? QString::fromUtf8(fields.at(0)) : QString();
        const QString output = wellFormed ? QString::fromUtf8(fields.at(1)) : QString();
        const int pageWidth = fields.size() == 3 ? fields.at(2).toInt() : 0;
        // m_busy stays set until this runs, which keeps the answers in order. Two pages drawn give
        // "done 0 2"; a failed print gives "done 1 0".
        printInvoiceFile(input, output, printedOwnerOnly).then([this, output, pageWidth](int exitCode) {
            const int pages = exitCode == 0 ? writePages(output, pageWidth) : 0;
            std::printf("done %d %d\n", exitCode, pages);
            // Output to a pipe is buffered in blocks, so without the flush the reader could wait
            // for an answer already given.
            std::fflush(stdout);
            m_busy = false;
            next();
        });
    }

    std::unique_ptr<InvoiceWebView> m_warm; // starts the engine before the first request
    QSocketNotifier m_notifier;
    QByteArray m_pending;
    bool m_busy = false;
    bool m_ended = false;
};

} // namespace

void serveRenderRequests()
{
    // Print folders of render processes that were ended before their print was.
    PrintFolder::clearLeftovers();
    new RenderRequests(QCoreApplication::instance());
}
