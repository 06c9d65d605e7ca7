#pragma once

#include "composer/Composition.h"
#include "invoices/BrandProfile.h"
#include "invoices/InvoiceLayout.h"
#include "invoices/InvoiceMetadata.h"
#include "pricing/Vat.h"
#include "records/Invoice.h"
#include "records/InvoiceTemplate.h"
#include "records/Project.h"
#include "store/InvoiceDraft.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// What the composer hands to the save step: its values at the moment the
// user pressed a save button, and the inputs of the final rendering (the same
// as the live preview's, so the saved PDF shows what the preview showed).
struct ComposerSnapshot
{
    Composition::Result composition; // lines, tasks, built, tripIds
    std::optional<Project> selectedProject;
    std::optional<QString> selectedTemplateId;
    std::optional<QString> selectedClientId; // read after the client was stored
    QString invoiceNumber;
    // True while the number is the composer's proposal, untouched by the
    // user: the save step then takes the backend's next number instead.
    bool numberProposed = false;
    bool dueEnabled = true;
    QDateTime due;
    QString currency;
    QString clientName;
    QString clientEmail;
    QString clientAddress;
    QString notes;
    Earnings::VatResult vat;
    // The percents the VAT was computed with: the typed override, and the
    // chosen template's rate that lines without a rate of their own take.
    std::optional<double> vatOverridePercent;
    std::optional<double> vatDefaultPercent;

    // The rendering's inputs.
    InvoiceDraft draft;
    std::optional<InvoiceStyle> style;
    BrandProfile brand;
    InvoiceLayout layout = InvoiceLayout::lightMinimalAccent;
    std::optional<QString> customHTML;
    InvoiceMetadata metadata;
};

// What the save step answers: the stored invoice, or the message of a save
// that stored nothing; and a notice on what was stored (the invoice's design
// could not be printed and it holds the plain page).
struct ComposerSaveOutcome
{
    std::optional<Invoice> invoice;
    std::optional<QString> error;
    std::optional<QString> notice;
};

// The save step behind the composer's two save buttons.
using ComposerSaveHandler = std::function<QCoro::Task<ComposerSaveOutcome>(ComposerSnapshot, InvoiceStatus)>;
// Shows a notice on an export in the composer.
using ComposerNotice = std::function<void(QString)>;
// The local PDF export behind "Download PDF only".
using ComposerExportHandler = std::function<void(ComposerSnapshot, ComposerNotice)>;
