#include "app/RenderInvoiceMode.h"

#include "invoices/InvoiceHTMLRenderer.h"
#include "invoices/views/InvoiceWebView.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QString readHtml(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(file.readAll());
    return decoder.hasError() ? QString() : text;
}

// Replaces the file's content; an empty text when it was written, else the reason.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
        file.flush()) {
        file.close();
        if (file.error() == QFileDevice::NoError)
            return QString();
    }
    return u"cannot write %1: %2"_s.arg(QDir::toNativeSeparators(path), file.errorString());
}

} // namespace

QCoro::Task<int> renderInvoiceFile(QString inputPath, QString outputPath)
{
    const QString html = readHtml(inputPath);
    std::optional<QByteArray> pdf;
    {
        const InvoiceWebView view;
        pdf = co_await InvoiceHTMLRenderer::loadAndPrint(html, view.page());
    }
    const QString writeError = pdf ? writeFile(outputPath, *pdf) : QString();
    std::fprintf(stderr, "render-invoice bytes=%lld\n", pdf ? static_cast<long long>(pdf->size()) : 0LL);
    if (!writeError.isEmpty())
        std::fprintf(stderr, "render-invoice: %s\n", writeError.toUtf8().constData());
    co_return pdf&& writeError.isEmpty() ? 0 : 1;
}
