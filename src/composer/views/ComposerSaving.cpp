/*
 * Turns a snapshot of the composer into a save request or a PDF, in coroutines that own their copy
 * of it, so later edits don't reach a run already started. The handlers hold the saver and the
 * window through QPointer, as either may be gone by the time they are needed. Saving passes the
 * saver a render function and not a finished PDF, because the number to print comes from the
 * saver; exporting renders first and then opens the dialog.
 */
#include "composer/views/ComposerSaving.h"

#include "invoices/archive/InvoicePdfFiles.h"
#include "invoices/views/InvoiceRendering.h"
#include "store/InvoiceSaver.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"

#include <QFileDialog>
#include <QPointer>

#include <memory>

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

// The final PDF, noting in `plainPage` whether it is the natively drawn page.
QCoro::Task<QByteArray> renderNotingPlainPage(InvoiceRenderInputs inputs, std::shared_ptr<bool> plainPage)
{
    const InvoiceRendering::FinalDocument document =
        co_await InvoiceRendering::finalDocument(std::move(inputs));
    *plainPage = document.plainPage;
    co_return document.pdf;
}

QCoro::Task<ComposerSaveOutcome> save(QPointer<InvoiceSaver> saver, AuthStore& auth,
                                      ComposerSnapshot snapshot, InvoiceStatus status)
{
    // The saver goes with its owner, so a handler called after that answers with a default
    // outcome.
    if (!saver)
        co_return ComposerSaveOutcome{};
    const InvoiceRenderInputs inputs = renderInputs(snapshot);
    // The render function returns nothing but the bytes, so the plain page flag travels beside
    // them. Shared ownership keeps it valid for both coroutines, whichever ends last.
    const auto plainPage = std::make_shared<bool>(false);
    const InvoicePdfRender render = [inputs, plainPage](QString number) -> QCoro::Task<QByteArray> {
        InvoiceRenderInputs numbered = inputs;
        numbered.metadata.number = number;
        // The lambda is not a coroutine itself: it passes its values to one, whose frame then owns
        // them, so a suspended render never reads the lambda's captures.
        return renderNotingPlainPage(numbered, plainPage);
    };
    // `auth` stays a reference across this wait, so it must outlive the save.
    const InvoiceSaveOutcome outcome = co_await saver->save(request(snapshot, status), render, auth);
    ComposerSaveOutcome answer{outcome.invoice, outcome.message, std::nullopt};
    // A failed save gets no notice, even if a plain page was rendered on the way.
    if (outcome.invoice && *plainPage)
        answer.notice = composerText(u"macPlainPageSaved"_s, Loc::currentCode());
    co_return answer;
}

QCoro::Task<void> exportPDF(QPointer<QWidget> parent, ComposerSnapshot snapshot, ComposerNotice notice)
{
    const InvoiceRendering::FinalDocument document =
        co_await InvoiceRendering::finalDocument(renderInputs(snapshot));
    // The window may have closed during the rendering; without it there is neither a place for the
    // notice nor a parent for the dialog.
    if (!parent)
        co_return;
    if (document.plainPage)
        notice(composerText(u"macPlainPageExported"_s, Loc::currentCode()));
    QFileDialog* dialog =
        InvoicePdfFiles::offerToSave(parent, invoiceArchiveText(u"archiveDownload"_s, Loc::currentCode()),
                                     snapshot.invoiceNumber, document.pdf);
    dialog->setObjectName(u"exportPdf"_s);
}

} // namespace

// Without a selected project, or with the due date switched off, the request keeps its default for
// that field.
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
    return [parent = QPointer<QWidget>(parent)](ComposerSnapshot snapshot, ComposerNotice notice) {
        // Runs to its end on its own; it checks the window is still there.
        exportPDF(parent, std::move(snapshot), std::move(notice));
    };
}

} // namespace ComposerSaving
