#pragma once

#include "records/Invoice.h"
#include "records/InvoiceTemplate.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>

class AppStore;
class AuthStore;
struct InvoiceTemplateInsert;

// What the store does with saved invoices and their designs: the next
// invoice number, status changes, voiding and deleting (each followed by a
// refresh of the billed bookkeeping), the stored PDF's download link, its
// replacement and the invoice's lines; the template in use, turning an old
// PDF invoice into the default template, and deleting a template. The lists
// themselves are held by the account's rows (`store.account().invoices()`,
// `invoiceTemplates()`).
class InvoiceArea : public QObject
{
    Q_OBJECT

public:
    explicit InvoiceArea(AppStore& store);

    // The bucket of the file storage that holds template and invoice PDFs.
    static QString bucket();

    // --- Numbers and status

    // The backend's next number, as it wrote it; none on failure.
    QCoro::Task<std::optional<QString>> allocateInvoiceNumber(AuthStore& auth);
    // The number the next allocation would give, without taking it: what a
    // composer shows until it saves. None on failure.
    QCoro::Task<std::optional<QString>> peekInvoiceNumber(AuthStore& auth);
    // Moves the invoice between draft, sent and paid; a change to void voids
    // it. A void invoice never changes back: refused here when the caller's
    // copy is void, and when the backend holds it void the list is reloaded.
    QCoro::Task<void> updateInvoiceStatus(Invoice invoice, InvoiceStatus status, AuthStore& auth);
    // Asks the backend to void the invoice, then reloads the list.
    QCoro::Task<void> voidInvoice(Invoice invoice, AuthStore& auth);
    // Deletes the invoice row (its lines and links go with it) and then its stored PDF.
    QCoro::Task<void> deleteInvoice(Invoice invoice, AuthStore& auth);
    // Whether the backend refused a change because the invoice is void.
    static bool isVoidFinal(const std::exception_ptr& error);

    // --- The stored PDF and the lines

    // A link to the stored PDF, valid for ten minutes; none without a PDF.
    QCoro::Task<std::optional<QUrl>> invoicePdfURL(Invoice invoice, AuthStore& auth);
    // The invoice's lines in their order; empty on failure (see the banner).
    QCoro::Task<QList<InvoiceLine>> loadInvoiceLines(Invoice invoice, AuthStore& auth);
    // Stores the new PDF over the old one, or at the standard path (then
    // recorded in the invoice row) when the invoice has none yet.
    QCoro::Task<bool> replaceInvoicePDF(Invoice invoice, QByteArray pdfData, AuthStore& auth);
    // "<user id>/invoices/<invoice id>.pdf".
    static QString standardPdfPath(const QString& userId, const QString& invoiceId);

    // --- Templates

    // Default templates first, then the newest; none without templates.
    std::optional<InvoiceTemplate> activeInvoiceTemplate() const;
    // Reads an uploaded PDF's text; the application reads it in a process of
    // its own, never in this one.
    using PdfTextReader = std::function<QCoro::Task<std::optional<QString>>(QByteArray)>;
    static void setPdfTextReader(PdfTextReader reader);

    // Stores the PDF, makes a template of it the user's only default, and
    // puts it first; none when nothing was made. `readText` is the PDF's text
    // when the caller has read it already (the design route reads a picked
    // PDF in a process of its own); without it the store has the PDF read by
    // the reader set (without one, the template gets no text).
    QCoro::Task<std::optional<InvoiceTemplate>> uploadInvoiceTemplate(QString name, QByteArray pdfData,
                                                                      AuthStore& auth,
                                                                      std::optional<QString> readText = {});
    // Deletes the template row and then its stored file.
    QCoro::Task<void> deleteInvoiceTemplate(InvoiceTemplate invoiceTemplate, AuthStore& auth);
    // Inserts a designed template as the user's default and only then clears
    // the default flag of the user's other templates, so that a failed insert
    // leaves the old default in place; puts it first. None when nothing was
    // made: signed out, or the insert failed (the banner says why).
    QCoro::Task<std::optional<InvoiceTemplate>> insertDefaultTemplate(QString name, InvoiceStyle style,
                                                                      AuthStore& auth);
    // Writes a template's style; false when it was not written (the banner
    // says why, unless signed out).
    QCoro::Task<bool> updateTemplateStyle(QString templateId, InvoiceStyle style, AuthStore& auth);

    // Whether the bytes begin with "%PDF".
    static bool looksLikePdf(const QByteArray& data);
    // The style of a template made from a PDF's text: the accent colour, the
    // first line of more than one character as the company, and the first
    // 800 characters as the sample text.
    static InvoiceStyle uploadedTemplateStyle(const std::optional<QString>& text);

private:
    // Inserts the template as the default, then clears the default flag of
    // the user's other templates (a failure leaves them for the next reload)
    // and puts the new one first in the list. A failed insert is shown after
    // `failurePrefix`.
    QCoro::Task<std::optional<InvoiceTemplate>>
    insertAsDefault(InvoiceTemplateInsert insert, QString failurePrefix, QString token, AuthStore& auth);

    AppStore& m_store;
};
