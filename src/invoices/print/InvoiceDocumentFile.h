#pragma once

#include "invoices/PrintFolder.h"

#include <QString>
#include <QUrl>

// An invoice's HTML written to a file of its own in a print folder (this
// user's alone, PrintFolder), so that the web engine loads it by address: a
// document handed over inline travels as a data address, which the engine
// cuts off at 2 MB. The folder and the file are removed with the object.
class InvoiceDocumentFile
{
public:
    explicit InvoiceDocumentFile(const QString& html);

    InvoiceDocumentFile(const InvoiceDocumentFile&) = delete;
    InvoiceDocumentFile& operator=(const InvoiceDocumentFile&) = delete;

    // The file's address; empty when it could not be written.
    QUrl url() const { return m_url; }
    // Why it could not be written; empty when it was.
    QString error() const { return m_error; }

private:
    PrintFolder m_folder;
    QUrl m_url;
    QString m_error;
};
