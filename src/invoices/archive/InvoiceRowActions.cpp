/*
 * Builds the menus of an archived invoice and carries out what they offer. Menu entries and dialog
 * buttons start coroutines that work on their own copy of the invoice, as the store's list may
 * change while they wait. After a wait they check that this object still exists before touching
 * it. Sets and maps keyed by invoice id hold what is under way and turn away or queue a second
 * request, and the model is told so that the row can show it. A download that yields no PDF leads
 * into regeneration, which ends in a report to the user.
 */
#include "invoices/archive/InvoiceRowActions.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "invoices/archive/ArchiveWords.h"
#include "invoices/archive/InvoiceArchiveModel.h"
#include "invoices/archive/InvoicePdfFiles.h"
#include "invoices/archive/InvoiceRegeneration.h"
#include "invoices/views/InvoiceRendering.h"
#include "platform/icons/Symbols.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "ui/Theme.h"
#include "waits/SignalWait.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;
using ArchiveWords::text;

namespace {

// Draft and voided share the last text. They are listed instead of covered by a default, so that a
// compiler can warn when a status is added.
QString contextStatusTitle(InvoiceStatus status)
{
    switch (status) {
    case InvoiceStatus::sent:
        return text(u"archiveMarkSent"_s);
    case InvoiceStatus::paid:
        return text(u"archiveMarkPaid"_s);
    case InvoiceStatus::draft:
    case InvoiceStatus::voided:
        break;
    }
    return text(u"archiveMarkDraft"_s);
}

// Returns the box unopened: the caller adds the buttons and the object name and then opens it. It
// deletes itself on closing, so no caller may keep the pointer beyond that.
QMessageBox* messageBox(QWidget* host, QMessageBox::Icon icon, const QString& title, const QString& message)
{
    auto* box = new QMessageBox(host);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(icon);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(message);
    box->setTextFormat(Qt::PlainText);
    return box;
}

// A question asked before an action on an invoice, its texts by key in the
// archive's table, with Cancel beside the action.
struct Confirmation
{
    // Set on the box as its object name, by which the dialog can be found among the children of
    // the host.
    QString objectName;
    QMessageBox::Icon icon;
    QString titleKey;
    QString messageKey;
    QString actionKey;
    QMessageBox::ButtonRole actionRole;
    // Return takes the action; else it cancels. Escape always cancels.
    bool actionIsDefault;
};

// Voiding and deleting leave Cancel as the default, so that a stray Return changes nothing.
const Confirmation voidQuestion{
    u"confirmVoid"_s, QMessageBox::Warning,         u"voidTitle"_s, u"voidMessage"_s,
    u"voidAction"_s,  QMessageBox::DestructiveRole, false};
const Confirmation deleteQuestion{u"confirmDelete"_s,
                                  QMessageBox::Warning,
                                  u"deleteTitle"_s,
                                  u"deleteMessage"_s,
                                  u"deleteAction"_s,
                                  QMessageBox::DestructiveRole,
                                  false};
// Here Return goes ahead: the action makes a new PDF and does not remove the invoice.
const Confirmation regenerateQuestion{u"confirmRegenerate"_s,
                                      QMessageBox::Question,
                                      u"regenTitle"_s,
                                      u"invoiceRegenerateConfirm"_s,
                                      u"invoiceRegenerateGo"_s,
                                      QMessageBox::AcceptRole,
                                      true};

// Asks `asked` over `host` and runs `act` only when the action was chosen,
// while `context` lives.
void askFirst(QWidget* host, const Confirmation& asked, QObject* context, std::function<void()> act)
{
    QMessageBox* box = messageBox(host, asked.icon, text(asked.titleKey), text(asked.messageKey));
    box->setObjectName(asked.objectName);
    QPushButton* cancel = box->addButton(Loc::shared().t(u"common.cancel"_s), QMessageBox::RejectRole);
    QPushButton* action = box->addButton(text(asked.actionKey), asked.actionRole);
    box->setDefaultButton(asked.actionIsDefault ? action : cancel);
    box->setEscapeButton(cancel);
    // This signal comes for every way of closing the box, Escape included, so the clicked button
    // decides and not the result code. Tying the connection to the context drops the action when
    // the context is destroyed first.
    QObject::connect(box, &QMessageBox::finished, context, [box, action, act = std::move(act)] {
        if (box->clickedButton() == action)
            act();
    });
    box->open();
}

// The template the invoice was made with, else the one in use now.
std::optional<InvoiceTemplate> templateOf(const Invoice& invoice, const AppStore& store)
{
    // An id that matches no template, for example because the template was deleted, falls through
    // to the active one. That may be absent too, which the render inputs allow for.
    if (invoice.template_id) {
        for (const InvoiceTemplate& candidate : store.account().invoiceTemplates()) {
            if (candidate.id == *invoice.template_id)
                return candidate;
        }
    }
    return store.invoices().activeInvoiceTemplate();
}

} // namespace

// As a child of the host, this object is destroyed together with it, possibly while a coroutine is
// waiting. That is why the coroutines below create an Alive before their first wait.
InvoiceRowActions::InvoiceRowActions(AppStore& store, AuthStore& auth, InvoiceArchiveModel& model,
                                     QWidget* host)
    : QObject(host)
    , m_store(store)
    , m_auth(auth)
    , m_model(model)
    , m_host(host)
    , m_network(new QNetworkAccessManager(this))
{}

InvoiceRowActions::~InvoiceRowActions() = default;

// The menu is returned for the caller to show and deletes itself on closing. Its entries hold
// copies of the invoice as it was when the menu was built.
QMenu* InvoiceRowActions::actionMenu(const Invoice& invoice)
{
    auto* menu = new QMenu(m_host);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(invoice.number);
    // Read once, while building: an open menu does not follow later changes. The check in
    // regenerate() is what keeps a second run out.
    const bool regenerating = isRegenerating(invoice.id);
    QAction* regenerate =
        menu->addAction(Symbols::icon("arrow.triangle.2.circlepath"_sym, Theme::textPrimary()),
                        text(regenerating ? u"archiveRegenerating"_s : u"archiveRegenerate"_s), this,
                        [this, invoice] { requestRegenerate(invoice); });
    regenerate->setEnabled(!regenerating);
    // A voided invoice gets neither status changes nor voiding; regeneration and deletion remain.
    if (invoice.status != InvoiceStatus::voided) {
        menu->addSeparator();
        for (const InvoiceStatus target : statusActions(invoice.status)) {
            const QString title = TextFill::braces(
                text(u"archiveMark"_s), {{u"status"_s, ArchiveWords::statusName(target).toLower()}});
            menu->addAction(title, this, [this, invoice, target] { setStatus(invoice, target); });
        }
        menu->addSeparator();
        menu->addAction(Loc::shared().t(u"inv.void.action"_s), this,
                        [this, invoice] { confirmVoid(invoice); });
    }
    menu->addSeparator();
    menu->addAction(text(u"archiveDelete"_s), this, [this, invoice] { confirmDelete(invoice); });
    return menu;
}

QMenu* InvoiceRowActions::contextMenu(const Invoice& invoice)
{
    auto* menu = new QMenu(m_host);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(invoice.number);
    const QList<InvoiceStatus> targets = statusActions(invoice.status);
    for (const InvoiceStatus target : targets)
        menu->addAction(contextStatusTitle(target), this,
                        [this, invoice, target] { setStatus(invoice, target); });
    // The separator depends on the targets, so that a menu without status entries does not begin
    // with one.
    if (!targets.isEmpty())
        menu->addSeparator();
    QAction* download =
        menu->addAction(text(u"archiveDownload"_s), this, [this, invoice] { this->download(invoice); });
    // Without a stored path there is no PDF to fetch, so the entry is shown but disabled.
    download->setEnabled(invoice.pdf_path.has_value());
    // Stays enabled during a regeneration, unlike its counterpart in the action menu; a second
    // request then ends at the check in regenerate().
    menu->addAction(text(u"archiveRegenerate"_s), this, [this, invoice] { requestRegenerate(invoice); });
    menu->addSeparator();
    if (invoice.status != InvoiceStatus::voided)
        menu->addAction(Loc::shared().t(u"inv.void.action"_s), this,
                        [this, invoice] { confirmVoid(invoice); });
    menu->addAction(text(u"archiveDeleteDutch"_s), this, [this, invoice] { confirmDelete(invoice); });
    return menu;
}

QCoro::Task<void> InvoiceRowActions::setStatus(Invoice invoice, InvoiceStatus status)
{
    // A change asked for while another of the same invoice is under way follows it (the last
    // one asked for); asking again for the change under way, as a double click does, adds none.
    if (const auto underWay = m_changingStatus.constFind(invoice.id); underWay != m_changingStatus.cend()) {
        // Asking for the status under way also withdraws a queued one: with sent under way and
        // paid queued, asking for sent again leaves the invoice at sent.
        if (*underWay == status)
            m_nextStatus.remove(invoice.id);
        else
            m_nextStatus.insert(invoice.id, {invoice, status});
        co_return;
    }
    // Entered before the first wait, so that a call arriving during it finds the entry and queues
    // itself.
    m_changingStatus.insert(invoice.id, status);
    const Alive alive(this);
    co_await m_store.invoices().updateInvoiceStatus(invoice, status, m_auth);
    if (!alive)
        co_return;
    // Must go before the queued change starts, or that call would find this entry and only queue
    // itself again.
    m_changingStatus.remove(invoice.id);
    if (m_nextStatus.contains(invoice.id)) {
        auto [asked, next] = m_nextStatus.take(invoice.id);
        // The queued copy was taken before this change and still carries the earlier status. For a
        // draft marked sent and then paid, the copy says draft and is set to sent before paid is
        // asked for.
        asked.status = status;
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its Task object.
        setStatus(asked, next);
    }
}

void InvoiceRowActions::confirmVoid(const Invoice& invoice)
{
    // Goes through setStatus(), so a void confirmed during another status change waits its turn
    // like the rest.
    askFirst(m_host, voidQuestion, this, [this, invoice] { setStatus(invoice, InvoiceStatus::voided); });
}

void InvoiceRowActions::confirmDelete(const Invoice& invoice)
{
    askFirst(m_host, deleteQuestion, this,
             [this, invoice] { m_store.invoices().deleteInvoice(invoice, m_auth); });
}

// Changes the set and the model together: the set is what regenerate() and the action menu
// consult, the model what the row shows. Changing one alone would let them disagree.
void InvoiceRowActions::setRegenerating(const QString& invoiceId, bool on)
{
    if (on)
        m_regenerating.insert(invoiceId);
    else
        m_regenerating.remove(invoiceId);
    m_model.setRegenerating(invoiceId, on);
}

// Stays on from the request for the link until the save panel or the unreadable-file message
// closes, not just while bytes arrive. A second download of the same invoice is therefore refused
// while either dialog is open.
void InvoiceRowActions::setDownloading(const QString& invoiceId, bool on)
{
    if (on)
        m_downloading.insert(invoiceId);
    else
        m_downloading.remove(invoiceId);
    m_model.setDownloading(invoiceId, on);
}

QCoro::Task<void> InvoiceRowActions::download(Invoice invoice)
{
    if (isDownloading(invoice.id))
        co_return;
    setDownloading(invoice.id, true);
    const Alive alive(this);
    const std::optional<QUrl> link = co_await m_store.invoices().invoicePdfURL(invoice, m_auth);
    if (!alive)
        co_return;
    // Each way out from here on has to take the mark off again, or the invoice could not be
    // downloaded until this object is made anew.
    if (!link) {
        setDownloading(invoice.id, false);
        co_return;
    }
    const std::unique_ptr<QNetworkReply> reply(m_network->get(Supabase::shared().signedLinkRequest(*link)));
    SignalWait finished(reply.get(), &QNetworkReply::finished);
    // A reply that has already finished does not send its signal again, so waiting for it then
    // would never end.
    if (!reply->isFinished())
        co_await finished.next();
    if (!alive)
        co_return;
    // Qt numbers connection and proxy errors below ContentAccessDenied, which is 201. Host not
    // found (3) therefore ends the download here, while a 404 answer (203) goes on: its body is no
    // PDF, and the user is offered a new one.
    const bool transportFailed =
        reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied;
    const QByteArray bytes = reply->readAll();
    if (transportFailed) {
        setDownloading(invoice.id, false);
        co_return;
    }
    if (InvoiceRendering::isValidPDF(bytes))
        offerToSave(invoice, bytes);
    else
        offerToRegenerate(invoice);
}

void InvoiceRowActions::offerToSave(const Invoice& invoice, const QByteArray& pdf)
{
    QFileDialog* dialog =
        InvoicePdfFiles::offerToSave(m_host, text(u"archiveDownload"_s), invoice.number, pdf);
    dialog->setObjectName(u"savePdf"_s);
    // The panel is already open, but its signals come from the event loop, so connecting now
    // misses none. The signal follows saving and cancelling alike, and only then may the invoice
    // be downloaded again.
    connect(dialog, &QFileDialog::finished, this, [this, id = invoice.id] { setDownloading(id, false); });
}

void InvoiceRowActions::offerToRegenerate(const Invoice& invoice)
{
    QMessageBox* box =
        messageBox(m_host, QMessageBox::Warning, text(u"unreadableTitle"_s), text(u"unreadableText"_s));
    box->setObjectName(u"unreadablePdf"_s);
    QPushButton* again = box->addButton(text(u"unreadableRegenerate"_s), QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(text(u"unreadableCancel"_s), QMessageBox::RejectRole);
    box->setDefaultButton(again);
    box->setEscapeButton(cancel);
    // The download ends whichever button was chosen. Regeneration starts without the confirmation
    // of requestRegenerate(), since the user has just chosen it in this message.
    connect(box, &QMessageBox::finished, this, [this, box, again, invoice] {
        setDownloading(invoice.id, false);
        if (box->clickedButton() == again)
            regenerate(invoice);
    });
    box->open();
}

// The entry point for the menus: the question comes before any work starts, and cancelling it
// leaves no mark to clear.
void InvoiceRowActions::requestRegenerate(const Invoice& invoice)
{
    if (!invoice.replacingPDFNeedsConfirmation()) {
        regenerate(invoice);
        return;
    }
    askFirst(m_host, regenerateQuestion, this, [this, invoice] { regenerate(invoice); });
}

void InvoiceRowActions::explainUnfinished()
{
    QMessageBox* box = messageBox(m_host, QMessageBox::Information, text(u"unfinishedRegenTitle"_s),
                                  text(u"unfinishedRegenText"_s));
    box->setObjectName(u"regenerateUnfinished"_s);
    box->addButton(QMessageBox::Ok);
    box->open();
}

QCoro::Task<void> InvoiceRowActions::regenerate(Invoice invoice)
{
    if (isRegenerating(invoice.id))
        co_return;
    // Its lines may be missing: a PDF made from them would disagree with the
    // row, and storing it would make the invoice look finished.
    if (InvoiceArchiveModel::isUnfinished(invoice)) {
        explainUnfinished();
        co_return;
    }
    // Set after the refusals above, which then have nothing to undo, and before the first wait, so
    // that a second call meets the check at the top.
    setRegenerating(invoice.id, true);
    const Alive alive(this);
    const QList<InvoiceLine> lines = co_await m_store.invoices().loadInvoiceLines(invoice, m_auth);
    if (!alive)
        co_return;
    QHash<QString, double> percents;
    // Without lines there are no percents to look up, so neither the token nor the extra read is
    // needed. Without a token the map likewise stays empty.
    if (!lines.isEmpty()) {
        const std::optional<QString> token = co_await m_auth.validToken(30);
        if (!alive)
            co_return;
        try {
            if (token)
                percents =
                    co_await InvoiceRegeneration::lineVatPercents(*token, invoice.id, m_store.pageSize());
        } catch (...) {
            // Without the percents the one rate is inferred from the stored amounts.
        }
        // Placed after the try block so that it covers both outcomes, a finished read and a thrown
        // one.
        if (!alive)
            co_return;
    }
    // Template, profile and projects are read from the store only now, after the waits, so the PDF
    // is made from what the store holds at this moment.
    const InvoiceRenderInputs inputs =
        InvoiceRegeneration::inputsFor(invoice, lines, percents, templateOf(invoice, m_store),
                                       m_store.profile(), m_store.account().projects());
    const InvoiceRendering::FinalDocument document = co_await InvoiceRendering::finalDocument(inputs);
    if (!alive)
        co_return;
    const QByteArray& pdf = document.pdf;
    // Checked before anything is written, so a failed rendering touches neither the Downloads
    // folder nor the stored PDF.
    if (!InvoiceRendering::isValidPDF(pdf)) {
        setRegenerating(invoice.id, false);
        QMessageBox* box = messageBox(m_host, QMessageBox::Critical, text(u"regenFailedTitle"_s),
                                      text(u"regenFailedText"_s));
        box->setObjectName(u"regenerateFailed"_s);
        box->addButton(QMessageBox::Ok);
        box->open();
        co_return;
    }
    // The fixed name means that regenerating an invoice again replaces the earlier file in the
    // folder instead of adding another beside it.
    const QString path =
        QDir(InvoicePdfFiles::downloadsFolder()).filePath(InvoicePdfFiles::fileName(invoice.number));
    // The two results are independent: the stored PDF is replaced even when the local file could
    // not be written, and the report receives both.
    const bool written = InvoicePdfFiles::write(path, pdf);
    const bool replaced = co_await m_store.invoices().replaceInvoicePDF(invoice, pdf, m_auth);
    if (!alive)
        co_return;
    // Cleared before the report opens, so the invoice can be regenerated again while the message
    // is still showing.
    setRegenerating(invoice.id, false);
    reportRegenerated(path, written, replaced, document.plainPage);
}

void InvoiceRowActions::reportRegenerated(const QString& path, bool written, bool replaced, bool plainPage)
{
    // A failed local write is reported by itself, with the path that was tried, and no offer to
    // open the folder follows.
    if (!written) {
        QMessageBox* box = messageBox(m_host, QMessageBox::Warning, text(u"writeFailedTitle"_s),
                                      TextFill::braces(text(u"writeFailedText"_s), {{u"path"_s, path}}));
        box->setObjectName(u"regenerateNotWritten"_s);
        box->addButton(QMessageBox::Ok);
        box->open();
        return;
    }
    const QString fileName = QFileInfo(path).fileName();
    // Joined from up to three texts: the file name, what became of the archived copy, and a note
    // when the plain page was used. With replaced false and plainPage true, the upload failure and
    // the plain page are both told after the file name.
    const QString message = TextFill::braces(text(u"readyText"_s), {{u"file"_s, fileName}}) +
                            text(replaced ? u"readyArchived"_s : u"readyUploadFailed"_s) +
                            (plainPage ? text(u"readyPlainPage"_s) : QString());
    QMessageBox* box = messageBox(m_host, QMessageBox::Information, text(u"readyTitle"_s), message);
    box->setObjectName(u"regenerateReady"_s);
    QPushButton* reveal = box->addButton(text(u"readyReveal"_s), QMessageBox::ActionRole);
    box->addButton(text(u"readyClose"_s), QMessageBox::RejectRole);
    // The path is captured by value because the box closes long after this method has returned.
    // The button opens the folder that holds the file, not the PDF itself.
    connect(box, &QMessageBox::finished, this, [box, reveal, path] {
        if (box->clickedButton() == reveal)
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    });
    box->open();
}

#include "moc_InvoiceRowActions.cpp"
