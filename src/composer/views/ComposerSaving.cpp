#include "composer/views/ComposerSaving.h"

#include "invoices/archive/InvoicePdfFiles.h"
#include "invoices/views/InvoiceRendering.h"
#include "store/InvoiceSaver.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"

#include <QFileDialog>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace ComposerSaving {

namespace {

InvoiceRenderInputs renderInputs(const ComposerSnapshot& snapshot)
{
    InvoiceRenderInputs inputs;
    inputs.draft = snapshot.draft;
    inputs.style = snapshot.style;
    inputs.brand = snapshot.brand;
    inputs.layout = snapshot.layout;
    inputs.customHTML = snapshot.customHTML;
    inputs.currency = snapshot.currency;
    inputs.metadata = snapshot.metadata;
    return inputs;
}

QCoro::Task<ComposerSaveOutcome> save(QPointer<InvoiceSaver> saver, AuthStore& auth,
                                      ComposerSnapshot snapshot, InvoiceStatus status)
{
    if (!saver)
        co_return ComposerSaveOutcome{};
    const InvoiceRenderInputs inputs = renderInputs(snapshot);
    const InvoicePdfRender render = [inputs](QString number) -> QCoro::Task<QByteArray> {
        InvoiceRenderInputs numbered = inputs;
        numbered.metadata.number = number;
        return InvoiceRendering::finalPDF(numbered);
    };
    const InvoiceSaveOutcome outcome = co_await saver->save(request(snapshot, status), render, auth);
    co_return ComposerSaveOutcome{outcome.invoice, outcome.message};
}

QCoro::Task<void> exportPDF(QPointer<QWidget> parent, ComposerSnapshot snapshot)
{
    const QByteArray pdf = co_await InvoiceRendering::finalPDF(renderInputs(snapshot));
    if (!parent)
        co_return;
    QFileDialog* dialog = InvoicePdfFiles::offerToSave(
        parent, invoiceArchiveText(u"archiveDownload"_s, Loc::currentCode()), snapshot.invoiceNumber, pdf);
    dialog->setObjectName(u"exportPdf"_s);
}

} // namespace

InvoiceSaveRequest request(const ComposerSnapshot& snapshot, InvoiceStatus status)
{
    InvoiceSaveRequest made;
    if (snapshot.selectedProject)
        made.projectId = snapshot.selectedProject->id;
    made.templateId = snapshot.selectedTemplateId;
    made.clientId = snapshot.selectedClientId;
    // The composer has stored a typed client already.
    made.saveAsClient = false;
    made.invoiceNumber = snapshot.invoiceNumber;
    made.numberSuggested = snapshot.numberProposed;
    if (snapshot.dueEnabled)
        made.due = snapshot.due.date();
    made.periodFrom = snapshot.draft.from;
    made.periodTo = snapshot.draft.to;
    made.currency = snapshot.currency;
    made.clientName = snapshot.clientName;
    made.clientEmail = snapshot.clientEmail;
    made.clientAddress = snapshot.clientAddress;
    made.notes = snapshot.notes;
    made.prose = snapshot.draft.prose;
    made.built = snapshot.composition.built;
    made.lines = snapshot.composition.lines();
    made.tasks = snapshot.composition.tasks;
    made.tripIds = snapshot.composition.tripIds();
    made.vat = snapshot.vat;
    made.vatOverridePercent = snapshot.vatOverridePercent;
    made.vatDefaultPercent = snapshot.vatDefaultPercent;
    made.status = status;
    return made;
}

ComposerSaveHandler saveHandler(AppStore& store, AuthStore& auth, QObject* owner)
{
    QPointer<InvoiceSaver> saver = new InvoiceSaver(store, owner);
    return [saver, &auth](ComposerSnapshot snapshot, InvoiceStatus status) {
        return save(saver, auth, std::move(snapshot), status);
    };
}

ComposerExportHandler exportHandler(QWidget* parent)
{
    return [parent = QPointer<QWidget>(parent)](ComposerSnapshot snapshot) {
        // Runs to its end on its own; it checks the window is still there.
        exportPDF(parent, std::move(snapshot));
    };
}

} // namespace ComposerSaving
