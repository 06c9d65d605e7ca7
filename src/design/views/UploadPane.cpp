/*
 * Drives the design of an invoice template from a picked PDF, as a chain of coroutines that resume
 * in the pane. takePDF loads the bytes, runExtraction reads the invoice, and afterExtraction runs
 * the AI steps, which end in generateAITemplate; save stores the result. The steps share m_design,
 * the busy flags and the messages, and refresh derives what the widgets show from them. A step
 * that changes the design outside the form calls designChangedHere, so the form follows too. After
 * each co_await an Alive check comes before members are touched, since the pane may be gone by
 * then.
 */
#include "design/views/UploadPane.h"

#include "ai/AIConsentStore.h"
#include "ai/ClaudeBridge.h"
#include "design/BrandExtractor.h"
#include "design/BrandStyles.h"
#include "design/InvoiceBrandReader.h"
#include "design/PdfReader.h"
#include "design/TemplateDesigner.h"
#include "design/TemplateSave.h"
#include "design/views/BrandForm.h"
#include "design/views/DesignPreviewPanel.h"
#include "design/views/DesignProgressView.h"
#include "design/views/DesignTexts.h"
#include "design/views/DesignWidgets.h"
#include "design/views/InvoiceInspectorSheet.h"
#include "design/views/PDFViews.h"
#include "design/views/PdfDropTarget.h"
#include "records/WorkerPools.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

using namespace DesignWidgets;
using namespace SymbolLiterals;
using Route = BrandDesignRules::Route;

namespace {

QString choosePDF(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, DesignTexts::pickPanelTitle.toString(), QString(),
                                        DesignTexts::pdfFilter.toString());
}

} // namespace

UploadPane::UploadPane(AppStore& store, AuthStore& auth, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_auth(auth)
    , m_onDone(std::move(onDone))
    , m_chooseFile(&choosePDF)
    , m_reader(new PdfReader(this))
    , m_extractor(new BrandExtractor(AIConsentStore::shared(), ClaudeBridge::shared(), this))
    , m_left(new QStackedWidget)
    , m_drop(new PdfDropTarget)
    , m_form(new BrandForm(Route::pdfUpload))
    , m_preview(new DesignPreviewPanel(Route::pdfUpload, store))
    , m_layoutRow(new QWidget)
    , m_layoutButton(new QPushButton)
    , m_invoiceColumn(new PaneColumn(DesignTexts::yourInvoice.toString(), new PreviewPlaceholder))
    , m_previewColumn(new PaneColumn(DesignTexts::generatedInYourStyle.toString(), m_preview))
{
    connect(m_drop, &PdfDropTarget::pickRequested, this, &UploadPane::pickFile);
    connect(m_drop, &PdfDropTarget::pdfDropped, this, &UploadPane::takePDF);
    // m_aiBusy goes up when the extractor reports a request, not when aiExtract is entered;
    // aiExtract hands the flag to clearLater once its steps are through.
    connect(m_extractor, &BrandExtractor::requestStarted, this, [this] {
        m_aiBusy = true;
        m_aiError.reset();
        refresh();
    });

    // The form made this change, so the design is only taken over and not pushed back with
    // setDesign, as designChangedHere would do.
    connect(m_form, &BrandForm::designChanged, this, [this](const BrandDesign& design) {
        m_design = design;
        refresh();
    });
    // A rerun needs the bytes of a readable PDF and no AI step under way. It starts at the AI
    // steps and uses the text already read, so the PDF is not read again.
    connect(m_form, &BrandForm::rerunAIRequested, this, [this] {
        if (m_pickedData && !m_pickedData->isEmpty() && !m_aiBusy)
            afterExtraction();
    });
    connect(m_form, &BrandForm::recreateRequested, this, [this] { generateAITemplate(); });
    connect(m_form, &BrandForm::saveRequested, this, [this] { save(); });
    connect(m_form, &BrandForm::differentPDFRequested, this, [this] {
        // Taken from the form first, because forgetPDF below ends in designChangedHere, which
        // writes m_design back into the form and would replace anything the form held that
        // m_design did not.
        m_design = m_form->design();
        // A template row kept from a failed style write belongs to the old PDF.
        if (const std::optional<QString> kept = std::exchange(m_savedTemplateId, std::nullopt))
            TemplateSave::dropUnstyledUpload(m_store, m_auth, *kept);
        m_aiError.reset();
        m_generationError.reset();
        forgetPDF();
    });
    connect(&AIConsentStore::shared(), &AIConsentStore::stateChanged, this, &UploadPane::refresh);
    m_form->setDesign(m_design);

    m_left->addWidget(m_drop);
    m_left->addWidget(m_form);

    auto* left = new SurfaceColumn(false);
    left->setFixedWidth(360);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(18, 18, 18, 18);
    leftColumn->setSpacing(12);
    leftColumn->addWidget(m_left, 1);

    // The layout menu: the nine layouts by their shown names.
    m_layoutButton->setFlat(true);
    m_layoutButton->setFont(Theme::systemFont(11, QFont::DemiBold));
    m_layoutButton->setAccessibleName(DesignTexts::layoutCaption.toString());
    pointerCursor(m_layoutButton);
    auto* menu = new QMenu(m_layoutButton);
    // Each action captures its layout by value, since the loop variable is gone when the menu is
    // used. The button's own text is set in refresh from m_design.layout.
    for (const InvoiceLayout layout : InvoiceLayouts::all())
        menu->addAction(BrandDesignRules::layoutDisplayName(layout), this,
                        [this, layout] { chooseLayout(layout); });
    m_layoutButton->setMenu(menu);
    followAppearance(m_layoutButton, [this] {
        m_layoutButton->setIcon(Symbols::icon("rectangle.stack.fill"_sym, Theme::primaryDeep()));
        m_layoutButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 2px; }")
                                          .arg(Theme::primaryDeep().name()));
    });
    auto* layoutRow = new QHBoxLayout(m_layoutRow);
    layoutRow->setContentsMargins(12, 8, 12, 0);
    layoutRow->addWidget(caption(DesignTexts::layoutCaption.toString(), 10, 1.2));
    layoutRow->addStretch(1);
    layoutRow->addWidget(m_layoutButton);

    m_preview->setTitleShown(false);
    // Handed over hidden: the panel shows whichever of them its state asks for.
    auto* progress = new DesignProgressView(Route::pdfUpload);
    progress->hide();
    m_preview->setProgressView(progress);
    auto* placeholder = new PreviewPlaceholder;
    placeholder->hide();
    m_preview->setPlaceholderView(placeholder);
    connect(m_preview, &DesignPreviewPanel::titleChanged, m_previewColumn, &PaneColumn::setTitle);

    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(12, 12, 12, 12);
    columns->setSpacing(12);
    columns->addWidget(m_invoiceColumn, 1);
    columns->addWidget(m_previewColumn, 1);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(m_layoutRow);
    right->addLayout(columns, 1);

    auto* divider = new QFrame;
    divider->setFixedWidth(1);
    followAppearance(divider, [divider] {
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::divider().name()));
    });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(left);
    row->addWidget(divider);
    row->addLayout(right, 1);
    setFocusProxy(m_drop);
    refresh();
}

void UploadPane::pickFile()
{
    const QString path = m_chooseFile(this);
    if (path.isEmpty())
        return;
    // A chosen file passes through the drop target's own pickedPDF check, and nothing happens when
    // that gives no result. An empty path above means that the user cancelled.
    if (const auto picked = PdfDropTarget::pickedPDF(QUrl::fromLocalFile(path)))
        takePDF(picked->first, picked->second);
}

QCoro::Task<> UploadPane::takePDF(QString path, QString name)
{
    // Clears the previous pick before anything else, so even a file refused for its size leaves
    // the pane at the drop target with no old data behind it.
    forgetPDF();
    const Alive alive(this);
    const QFileInfo file(path);
    // The size comes from the file system, so an oversized file is never loaded into memory. A
    // file of exactly maxFileBytes still passes.
    if (file.size() > PdfReader::Limits{}.maxFileBytes) {
        // Not taken: the drop target, where it was picked, says which file and why.
        m_drop->setRefusal(file.fileName() + QStringLiteral(": ") +
                           BrandReadError(BrandReadError::Kind::tooLarge).description());
        refresh();
        co_return;
    }
    m_pickedName = name;
    // forgetPDF has already raised the counter once. From 0, a first pick thus gets number 2 and a
    // second one 4; when the first read ends, 2 differs from 4 and its bytes are dropped. A plain
    // forgetPDF outdates a running read in the same way.
    const quint64 pick = ++m_picks;
    // Runs on a pool thread, so it captures a copy of the path and touches no member of the pane.
    // A file that cannot be opened gives nullopt, which stays distinct from an empty file.
    const auto readWhole = [path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? std::optional(file.readAll()) : std::nullopt;
    };
    m_reading = true;
    QFuture<std::optional<QByteArray>> reading =
        QtConcurrent::run(WorkerPools::pool(WorkerPools::Work::fileRead), readWhole);
    const std::optional<QByteArray> bytes = co_await reading;
    if (!alive || pick != m_picks)
        co_return;
    if (!bytes) {
        m_reading = false;
        // Empty but present: refresh counts it as held and shows the form with the problem, while
        // hasPickedData is false and save returns at once.
        m_pickedData = QByteArray();
        m_pickProblem = BrandReadError(BrandReadError::Kind::damaged).description();
        refresh();
        co_return;
    }
    // Lowered before runExtraction, which can refuse and return without touching the flag; it
    // raises the flag again itself once it really reads.
    m_reading = false;
    m_pickedData = *bytes;
    refresh();
    runExtraction(path);
}

void UploadPane::forgetPDF()
{
    // Outdates a file read still running in takePDF. The design itself is kept, so edits carry
    // over to the next PDF.
    ++m_picks;
    m_drop->setRefusal(QString());
    m_generationError.reset();
    m_pickProblem.reset();
    // A cancelled read makes runExtraction return without changing any state, so m_reading has to
    // be lowered here.
    m_reader->cancel();
    m_reading = false;
    m_pickedData.reset();
    m_pagePng.clear();
    m_invoiceColumn->setContent(new PreviewPlaceholder);
    designChangedHere();
}

void UploadPane::chooseLayout(InvoiceLayout layout)
{
    m_design.useLayout(layout);
    designChangedHere();
}

QCoro::Task<> UploadPane::runExtraction(QString path)
{
    // Checked before the reader starts, against the templates the account holds now. The picked
    // bytes stay, so the form remains on show with the reason.
    if (const std::optional<BrandReadError> refusal =
            InvoiceBrandReader::refusal(m_store.account().invoiceTemplates())) {
        m_pickProblem = refusal->description();
        refresh();
        co_return;
    }
    const Alive alive(this);
    m_reading = true;
    refresh();
    const PdfReader::Outcome outcome = co_await m_reader->readFile(std::move(path));
    if (!alive || outcome.problem == PdfProblem::cancelled)
        co_return;
    m_reading = false;
    // Without a reading the outcome must carry a problem, as it is dereferenced here. A problem
    // that BrandReadError::of has no error for clears the message instead of setting one.
    if (!outcome.reading) {
        const std::optional<BrandReadError> problem = BrandReadError::of(*outcome.problem);
        m_pickProblem = problem ? std::optional(problem->description()) : std::nullopt;
        refresh();
        co_return;
    }
    const PdfReading& reading = *outcome.reading;
    m_pagePng = reading.firstPagePng;
    auto* view = new InvoicePagePicture(m_pagePng);
    view->setAccessibleName(DesignTexts::yourInvoice.toString());
    m_invoiceColumn->setContent(view);
    // Raised before the AI steps begin, so the preview goes from reading to designing without a
    // gap. afterExtraction lowers it again if no design was run.
    m_generatingTemplate = true;
    m_generationError.reset();
    m_pickedText = reading.text;
    m_design = InvoiceBrandReader::apply(reading, m_design);
    designChangedHere();
    afterExtraction();
}

QCoro::Task<> UploadPane::afterExtraction()
{
    const Alive alive(this);
    const bool designed = co_await aiExtract();
    if (!alive)
        co_return;
    // When a design did run, generateAITemplate has dealt with m_generatingTemplate itself. Only
    // the other case, such as declined consent, leaves the flag from runExtraction to be lowered
    // here.
    if (!designed) {
        m_generatingTemplate = false;
        refresh();
    }
}

QCoro::Task<bool> UploadPane::aiExtract()
{
    const Alive alive(this);
    const BrandExtractor::Result result = co_await m_extractor->fromInvoiceText(m_pickedText);
    if (!alive)
        co_return false;
    if (result.outcome == BrandExtractor::Outcome::skipped)
        co_return false;
    bool designed = false;
    // The outcome decides how far this goes: skipped ends at once, unreadable gets no template
    // design, and read fills in the identity first, so that the designer's copy of m_design below
    // already contains it. Remaining outcomes still try a design with the identity as it stands.
    if (result.outcome == BrandExtractor::Outcome::read) {
        result.answer.applyIdentity(m_design);
        designChangedHere();
    }
    if (result.outcome != BrandExtractor::Outcome::unreadable) {
        designed = co_await generateAITemplate();
        if (!alive)
            co_return designed;
    }
    clearLater(this, m_aiBusy, [this] { refresh(); });
    co_return designed;
}

QCoro::Task<bool> UploadPane::generateAITemplate()
{
    const Alive alive(this);
    // Consent may need an answer from the user, so this can suspend. A refusal returns false
    // before any flag is changed, which tells afterExtraction to clean up.
    const bool allowed = co_await AIConsentStore::shared().ensure(this);
    if (!alive || !allowed)
        co_return false;
    m_generatingTemplate = true;
    m_generationError.reset();
    refresh();
    // The source takes the design as it is now. Edits made in the form while the designer works
    // stay in m_design, as the result is applied to that member and not to this copy.
    TemplateDesigner::UploadSource source{m_pickedData.value_or(QByteArray()), m_pickedText, m_design,
                                          m_pagePng};
    const TemplateDesigner::Design design =
        co_await TemplateDesigner::designFromInvoice(ClaudeBridge::shared(), std::move(source));
    if (!alive)
        co_return true;
    if (design.html) {
        m_design.useAITemplate(*design.html);
        designChangedHere();
    } else {
        // A failed design leaves m_design as it was and only sets the message. The method still
        // answers true, because true means that the design ran, not that it succeeded.
        m_generationError = design.error;
        refresh();
    }
    clearLater(this, m_generatingTemplate, [this] { refresh(); });
    co_return true;
}

QCoro::Task<> UploadPane::save()
{
    // m_uploading is raised before the first co_await, so a second click during a save returns
    // here instead of storing the template twice.
    if (!m_pickedData || m_pickedData->isEmpty() || m_uploading)
        co_return;
    const Alive alive(this);
    m_uploading = true;
    refresh();
    TemplateSave::UploadRequest request;
    request.pdfData = *m_pickedData;
    request.pickedName = m_pickedName;
    request.pickedText = m_pickedText;
    request.company = m_design.company;
    request.customTemplateHTML = m_design.customTemplateHTML;
    request.extractedStyle = BrandStyles::currentExtractedStyle(m_design);
    // Set only after a save that ended in styleNotSaved; the retry then names the row that already
    // exists. Otherwise it is empty.
    request.templateId = m_savedTemplateId;
    const TemplateSave::Outcome outcome =
        co_await TemplateSave::saveUpload(m_store, m_auth, std::move(request));
    if (!alive)
        co_return;
    // Only a full save forgets the kept row and runs m_onDone. refused and styleNotSaved show
    // their message, the latter also keeping the row's id for a retry or for its removal when
    // another PDF is asked for; notSaved changes nothing.
    switch (outcome.kind) {
    case TemplateSave::Outcome::Kind::saved:
        m_savedTemplateId.reset();
        if (m_onDone)
            m_onDone();
        break;
    case TemplateSave::Outcome::Kind::refused:
        m_aiError = outcome.message;
        break;
    case TemplateSave::Outcome::Kind::styleNotSaved:
        m_aiError = outcome.message;
        m_savedTemplateId = outcome.templateId;
        break;
    case TemplateSave::Outcome::Kind::notSaved:
        break;
    }
    clearLater(this, m_uploading, [this] { refresh(); });
}

void UploadPane::designChangedHere()
{
    m_form->setDesign(m_design);
    refresh();
}

void UploadPane::refresh()
{
    const bool held = m_pickedData.has_value();
    // The cast gives both branches of the conditional one type, since the form and the drop target
    // are different classes.
    m_left->setCurrentWidget(held ? static_cast<QWidget*>(m_form) : m_drop);
    m_layoutRow->setVisible(held);
    m_layoutButton->setText(BrandDesignRules::layoutDisplayName(m_design.layout));

    BrandForm::Status status;
    status.aiBusy = m_aiBusy;
    status.generatingTemplate = m_generatingTemplate;
    status.saving = m_uploading;
    status.hasPickedData = held && !m_pickedData->isEmpty();
    status.hasPickedText = !m_pickedText.isEmpty();
    status.consentDeclined = AIConsentStore::shared().state() == AIConsentState::declined;
    status.pickProblem = m_pickProblem;
    status.aiError = m_aiError;
    status.generationError = m_generationError;
    m_form->setStatus(status);

    m_preview->setDesign(m_design);
    // Reading the file and designing the template count as one busy state for the preview. The
    // title is fetched after this call because the panel's state has just been set.
    m_preview->setPaneState({held, m_generatingTemplate || m_reading});
    m_previewColumn->setTitle(m_preview->title());
    emit stateChanged();
}

#include "moc_UploadPane.cpp"
