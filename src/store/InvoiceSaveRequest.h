#pragma once

#include "pricing/InvoiceLines.h"
#include "pricing/Vat.h"
#include "records/Invoice.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the composer hands over when the user saves: its form, the composed
// lines with the work and trips they bill, and the VAT over those lines.
struct InvoiceSaveRequest
{
    // The project chosen in the composer; the invoice belongs to the project
    // that carries most of the money, this one when no unit names a known project.
    std::optional<QString> projectId;
    std::optional<QString> templateId;
    // The client chosen from the list; none for a client typed by hand.
    std::optional<QString> clientId;
    // With no client chosen, store the typed client as a new client first.
    bool saveAsClient = false;
    // The number in the composer's field. While it still holds the number the
    // composer was shown (`numberSuggested`), the save takes the next number
    // from the backend instead, so two saves never share one; a number typed
    // by the user is stored as typed.
    QString invoiceNumber;
    bool numberSuggested = true;
    std::optional<QDate> due; // none when the due date is switched off
    // The period the invoice bills, as printed; kept on the invoice so that a
    // PDF made again prints it too. Invalid: none.
    QDateTime periodFrom;
    QDateTime periodTo;
    QString currency = QStringLiteral("EUR");
    QString clientName;
    QString clientEmail;
    QString clientAddress;
    QString notes;
    QString prose; // the cover note, sent even when empty
    Earnings::BuildResult built;
    // The built lines followed by the travel lines, in their printed order.
    QList<Earnings::BuiltLine> lines;
    QList<Earnings::ComposerTask> tasks;
    QStringList tripIds; // of the travel lines, in order; repeats allowed
    // The VAT over `lines`, and the percents it was computed with
    // (Earnings::computeVat): each line keeps the percent it was taxed at, so
    // the invoice can be printed again with its VAT groups.
    Earnings::VatResult vat;
    std::optional<double> vatOverridePercent;
    std::optional<double> vatDefaultPercent;
    InvoiceStatus status = InvoiceStatus::draft;
};

// Renders the final PDF of the request's invoice with the number it is
// saved under.
using InvoicePdfRender = std::function<QCoro::Task<QByteArray>(QString invoiceNumber)>;

// How a save ended: the stored invoice, or the message shown instead (none
// when the save was not started or nobody is signed in).
struct InvoiceSaveOutcome
{
    std::optional<Invoice> invoice;
    std::optional<QString> message;
};
