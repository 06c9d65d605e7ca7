#include "invoices/print/InvoiceDocumentFile.h"

#include <QFile>

using namespace Qt::StringLiterals;

InvoiceDocumentFile::InvoiceDocumentFile(const QString& html)
{
    if (!m_folder.isValid()) {
        m_error = u"cannot make a temporary folder: %1"_s.arg(m_folder.errorString());
        return;
    }
    QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString path = m_folder.filePath(u"invoice.html"_s);
    QFile file(path);
    // The byte order mark makes the engine read UTF-8 whatever the document declares.
    const QByteArray bytes = "\xEF\xBB\xBF" + html.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        m_error = u"cannot write the document to %1: %2"_s.arg(path, file.errorString());
        return;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        m_error = u"cannot write the document to %1: %2"_s.arg(path, file.errorString());
        return;
    }
    m_url = QUrl::fromLocalFile(path);
}
