#include "invoices/print/InvoiceDocumentFile.h"

using namespace Qt::StringLiterals;

InvoiceDocumentFile::InvoiceDocumentFile(const QString& html)
{
    if (!m_folder.isValid()) {
        m_error = m_folder.errorString();
        return;
    }
    const QString name = u"invoice.html"_s;
    // The byte order mark makes the engine read UTF-8 whatever the document declares.
    m_error = m_folder.write(name, "\xEF\xBB\xBF" + html.toUtf8());
    if (m_error.isEmpty())
        m_url = QUrl::fromLocalFile(m_folder.filePath(name));
}
