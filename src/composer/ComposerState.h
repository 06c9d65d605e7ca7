#pragma once

#include "composer/ComposerSnapshot.h"
#include "composer/Composition.h"
#include "records/Client.h"
#include "records/Invoice.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class AppStore;
class AuthStore;

// The values the user edits in the invoice composer.
struct ComposerFields
{
    std::optional<QString> selectedProjectId;
    QDateTime from;
    QDateTime to;
    bool working = false; // a reload runs
    QSet<QString> selectedTaskIds;
    // The projects the composer was asked to bill: the first automatic
    // choice ticks only their work; empty when it ticks every offered task.
    QSet<QString> requestedProjectIds;
    QSet<QString> collapsedProjectIds;
    QSet<QString> rebillUnitKeys;
    QSet<QString> skipTravel; // project ids whose travel is left off
    std::optional<QString> saveError;
    std::optional<QString> selectedTemplateId;
    bool templateChosen = false; // the user picked the template (or none)
    QString invoiceNumber;
    QString proposedNumber; // what the composer put into the number field
    QDateTime due;
    bool dueEnabled = true;
    QString clientName;
    QString clientEmail;
    QString clientAddress;
    QString notes;
    double vatPercent = 21.0;
    bool vatOverride = false;
    bool vatInvalid = false;
    bool saving = false;
    std::optional<QString> savedToast;
    // What the last save should tell beside its success, until the user
    // closes it or saves again.
    std::optional<QString> saveNotice;
    // What the last export should tell beside its success.
    std::optional<QString> printNotice;
    std::optional<QString> selectedClientId;
    bool autoSaveClient = true;
};

// The invoice composer without its widgets: the user's values, what they
// compose into with the store's data, and the composer's operations (start,
// reload, period presets, the client to link and the save). Every figure is
// computed afresh from the values and the store when it is read.
class ComposerState : public QObject
{
    Q_OBJECT

public:
    ComposerState(AppStore& store, AuthStore& auth, QObject* parent = nullptr);

    AppStore& store() const { return m_store; }
    const ComposerFields& fields() const { return m_fields; }
    // Changes values; emits changed() once.
    void edit(const std::function<void(ComposerFields&)>& change);

    Composition::Choices choices() const;
    Composition::Result composition() const;
    InvoiceDraft liveDraft(const Composition::Result& composition) const;
    Earnings::VatResult vat(const Composition::Result& composition) const;
    InvoiceMetadata pdfMetadata(const Composition::Result& composition) const;
    const InvoiceTemplate* selectedTemplate() const;
    const Project* selectedProject() const;
    bool billingStateReady() const;
    std::optional<QString> billingStateError() const;
    // The values and the rendering's inputs as they are now.
    ComposerSnapshot snapshot() const;

    // Applies the main window's pending request, picks the project, proposes
    // the number the backend will most likely give the next invoice, picks
    // the template and reloads. The number field stays empty while the
    // backend is asked, and when it cannot answer (the store reports it).
    QCoro::Task<void> startUp();
    // Reloads the store and the billed sets; ticks every offered task when
    // none is ticked, or only the work of the projects asked for first.
    QCoro::Task<void> regenerate();
    void setPeriodDaysBack(int days);
    void setPeriodMonth(int offset);
    void setPeriodQuarter();

    // --- The task tree's choices
    void toggleTask(const QString& taskId);
    // Ticks all of the group's tasks, or unticks them when all are ticked.
    void toggleGroup(const QSet<QString>& groupTaskIds);
    // Ticks exactly the shown tasks, or none when all of them are ticked.
    void selectAllOrNone(const QSet<QString>& shownTaskIds);
    void toggleCollapsed(const QString& projectId);
    void setRebill(const QString& unitKey, bool on);
    void setChargeTravel(const QString& projectId, bool on);

    // The user's choice of template; none is the built-in layout.
    void chooseTemplate(const std::optional<QString>& templateId);
    // Follows the store's active template while the user has chosen none.
    void followActiveTemplate();

    void useClient(const Client& client);
    void clearClient();
    // On: starts from the template's VAT rate, else 21.
    void setVatOverride(bool on);

    // The id of the client to link: the picked one, else a typed client
    // stored now when asked for; none otherwise and on failure (banner).
    QCoro::Task<std::optional<QString>> ensureClientId();

    void setSaveHandler(ComposerSaveHandler handler) { m_saveHandler = std::move(handler); }
    // The save button's action: refused while not ready, while saving and
    // without lines. `saving` is set before anything else, so a second press
    // saves nothing.
    QCoro::Task<void> save(InvoiceStatus status);
    // Shown under the actions until the next save or export.
    void setPrintNotice(std::optional<QString> notice);
    bool savingDisabled() const;
    bool vatBlocked() const;
    // Whether the number typed is on another of the user's invoices (a
    // proposed number is taken afresh at save); the message says so.
    bool numberTaken() const;
    std::optional<QString> numberTakenMessage() const;

    // How long the saved notice shows.
    static constexpr int toastMilliseconds = 3000;

signals:
    void changed();

private:
    // Asks the backend for the next number without using it up: opening a
    // composer uses up no number; the save step allocates the real one.
    QCoro::Task<void> proposeNumber();
    void startRegenerate();

    AppStore& m_store;
    AuthStore& m_auth;
    ComposerFields m_fields;
    ComposerSaveHandler m_saveHandler;
};
