/*
 * Names an invoice's PDF, picks a folder for it and writes it to disk. The save panel joins these
 * steps: it proposes the cleaned name in the downloads folder, completes the chosen path with its
 * extension and hands the bytes to the writer. Nothing is kept between calls.
 */
#include "invoices/archive/InvoicePdfFiles.h"

#include "invoices/archive/ArchiveWords.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace InvoicePdfFiles {

namespace {

// Dots are compared with what was already kept, not with the input: in "F/7..b." the slash turns
// into "-", the second dot is skipped and the last one is chopped, which gives "F-7.b".
QString safeNumber(const QString& number)
{
    QString safe;
    safe.reserve(number.size());
    for (const QChar c : number) {
        const bool separator = c == u'/' || c == u'\\';
        const bool control = c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                             c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        if (separator || control)
            safe.append(u'-');
        else if (c == u'.' && safe.endsWith(u'.'))
            continue;
        else
            safe.append(c);
    }
    // ".pdf" follows: a dot at the end would make a run of two.
    while (safe.endsWith(u'.'))
        safe.chop(1);
    return safe;
}

} // namespace

QString fileName(const QString& number)
{
    const QString safe = safeNumber(number);
    // The cleaned number is tested, not the given one: "..." cleans to nothing and so also gives
    // "factuur-draft.pdf".
    return u"factuur-"_s + (safe.isEmpty() ? u"draft"_s : safe) + u".pdf"_s;
}

QString withPdfExtension(const QString& path)
{
    // Only what follows the last dot counts as extension: "factuur-12.5" has the suffix "5" and
    // becomes "factuur-12.5.pdf".
    if (QFileInfo(path).suffix().toLower() == u"pdf"_s)
        return path;
    return path + u".pdf"_s;
}

QString downloadsFolder()
{
    for (const QStandardPaths::StandardLocation location :
         {QStandardPaths::DownloadLocation, QStandardPaths::DesktopLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty())
            return folder;
    }
    return QDir::homePath() + u"/Downloads"_s;
}

bool write(const QString& path, const QByteArray& bytes)
{
    // QSaveFile does not create folders; if this fails, the open below fails too and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write counts as a failure, and cancelling leaves a file already at the path as it
    // was.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QFileDialog* offerToSave(QWidget* parent, const QString& title, const QString& number, const QByteArray& pdf)
{
    auto* dialog = new QFileDialog(parent, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setMimeTypeFilters({u"application/pdf"_s});
    dialog->setDirectory(downloadsFolder());
    dialog->selectFile(fileName(number));
    // The panel is still open when this function returns, so the handler holds its own copy of the
    // bytes.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [parent, pdf](const QString& chosen) {
        const QString path = withPdfExtension(chosen);
        if (write(path, pdf))
            return;
        const QString failed = ArchiveWords::text(u"writeFailedTitle"_s);
        auto* box = new QMessageBox(QMessageBox::Warning, failed, failed, QMessageBox::Ok, parent);
        box->setObjectName(u"pdfNotWritten"_s);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setTextFormat(Qt::PlainText);
        box->setInformativeText(path);
        box->open();
    });
    dialog->open();
    return dialog;
}

} // namespace InvoicePdfFiles
