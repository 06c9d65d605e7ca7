#include "invoices/archive/InvoicePdfFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace InvoicePdfFiles {

namespace {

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
    return u"factuur-"_s + (safe.isEmpty() ? u"draft"_s : safe) + u".pdf"_s;
}

QString withPdfExtension(const QString& path)
{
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
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace InvoicePdfFiles
