/*
 * Designs an invoice template from a company's homepage. fetchAndExtract checks the template limit
 * and the AI consent, then awaits scan, which fetches the page, takes its picture and lets the AI
 * read the HTML. The picture goes to generateAITemplateFromScreenshot, which runs beside the
 * extraction and may end after the scan. The coroutines write to the shared m_design, m_rawHTML,
 * m_error and busy flags, and refresh brings the widgets in line with them; save stores the
 * design.
 */
#include "design/views/WebsitePane.h"

#include "ai/AIConsentStore.h"
#include "ai/ClaudeBridge.h"
#include "ai/views/AIOffNotice.h"
#include "design/BrandExtractor.h"
#include "design/BrandStyles.h"
#include "design/DesignMessages.h"
#include "design/HomepageFetch.h"
#include "design/HomepagePicture.h"
#include "design/TemplateDesigner.h"
#include "design/TemplateSave.h"
#include "design/views/BrandForm.h"
#include "design/views/DesignPreviewPanel.h"
#include "design/views/DesignProgressView.h"
#include "design/views/DesignTexts.h"
#include "design/views/DesignWidgets.h"
#include "design/views/InvoiceInspectorSheet.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace DesignWidgets;
using namespace Qt::StringLiterals;
using namespace SymbolLiterals;
using Route = BrandDesignRules::Route;

namespace {

// Spaces and tabs trimmed, line breaks kept.
QString trimmedDomain(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Separator_Space also covers the no-break space, while a line break is a control character
    // and stays. For a space, a tab, example.com and a space, start stops at 2 and end at 13,
    // which leaves the 11 characters of the name. Text of blanks alone gives an empty string.
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

WebsitePane::WebsitePane(AppStore& store, AuthStore& auth, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_auth(auth)
    , m_onDone(std::move(onDone))
    , m_aiOff(new AIOffNotice(false, {}))
    , m_domain(new QLineEdit)
    , m_scan(new QPushButton(DesignTexts::scan.toString()))
    , m_scanSpinner(new BusySpinner(12))
    , m_errorBox(plainLabel(QString(), 11, QFont::Normal, Theme::danger, true))
    , m_form(new BrandForm(Route::websiteScan))
    , m_preview(new DesignPreviewPanel(Route::websiteScan, store))
    , m_extractor(new BrandExtractor(AIConsentStore::shared(), ClaudeBridge::shared(), this))
{
    m_domain->setPlaceholderText(DesignTexts::domainPlaceholder.toString());
    m_domain->setAccessibleName(DesignTexts::domainName.toString());
    m_domain->setFont(Theme::systemFont(13));
    QELTextFieldStyle::apply(m_domain);
    PrimaryButtonStyle::apply(m_scan);
    m_scan->setAccessibleName(DesignTexts::scan.toString());
    followAppearance(m_scan, [this] { m_scan->setIcon(Symbols::icon("wand.and.rays"_sym, Qt::white)); });
    // Each keystroke runs refresh, which enables the scan button only while the trimmed text is
    // not empty.
    connect(m_domain, &QLineEdit::textChanged, this, &WebsitePane::refresh);
    connect(m_scan, &QPushButton::clicked, this, [this] { fetchAndExtract(); });

    auto* inputRow = new QHBoxLayout;
    inputRow->addWidget(m_domain, 1);
    inputRow->addWidget(m_scanSpinner);
    inputRow->addWidget(m_scan);

    m_errorBox->setContentsMargins(8, 8, 8, 8);
    followAppearance(m_errorBox, [this] {
        m_errorBox->setStyleSheet(
            QStringLiteral("QLabel { background: %1; border-radius: 8px; }").arg(Theme::dangerSoft().name()));
    });

    connect(m_form, &BrandForm::designChanged, this, [this](const BrandDesign& design) {
        m_design = design;
        refresh();
    });
    connect(m_form, &BrandForm::saveRequested, this, [this] { save(); });
    m_form->setDesign(m_design);

    QLabel* explanation =
        plainLabel(DesignTexts::websiteExplanation.toString(), 12, QFont::Normal, Theme::textMuted, true);
    auto* left = new SurfaceColumn(true);
    left->setFixedWidth(380);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(18, 18, 18, 18);
    leftColumn->setSpacing(12);
    leftColumn->addWidget(caption(DesignTexts::websiteHeading.toString(), 10, 1.2));
    leftColumn->addWidget(explanation);
    leftColumn->addWidget(m_aiOff);
    leftColumn->addLayout(inputRow);
    leftColumn->addWidget(m_errorBox);
    leftColumn->addWidget(m_form, 1);
    // While the form is hidden the layout skips it, and this spacer takes the spare height so the
    // rows above stay at the top.
    leftColumn->addStretch(0);

    // Handed over hidden: the panel shows it while its state asks for it.
    auto* progress = new DesignProgressView(Route::websiteScan);
    progress->hide();
    m_preview->setProgressView(progress);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(12, 12, 12, 12);
    right->addWidget(m_preview, 1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(left);
    row->addLayout(right, 1);
    setFocusProxy(m_domain);

    connect(&AIConsentStore::shared(), &AIConsentStore::stateChanged, this, &WebsitePane::refresh);
    refresh();
}

QCoro::Task<> WebsitePane::fetchAndExtract()
{
    if (m_fetching)
        co_return;
    const Alive alive(this);
    // The limit is checked before consent, so the user is not asked about AI for a scan that
    // cannot go ahead.
    if (const std::optional<QString> refusal = HomepageFetch::refusal(m_store.account().invoiceTemplates())) {
        m_error = refusal;
        refresh();
        co_return;
    }
    const bool allowed = co_await AIConsentStore::shared().ensure(this);
    if (!alive || !allowed)
        co_return;
    m_fetching = true;
    m_error.reset();
    refresh();
    co_await scan();
    if (!alive)
        co_return;
    // scan leaves by several early returns that set m_error without a refresh of their own; this
    // call shows the message for all of them.
    refresh();
    clearLater(this, m_fetching, [this] { refresh(); });
}

QCoro::Task<> WebsitePane::scan()
{
    const Alive alive(this);
    const QString typed = trimmedDomain(m_domain->text());
    const std::optional<QUrl> url = HomepageFetch::addressOf(typed);
    if (!url) {
        m_error = DesignMessages::invalidAddress();
        co_return;
    }
    const HomepageFetch::Result fetched = co_await HomepageFetch::fetch(*url);
    if (!alive)
        co_return;
    if (!fetched.page) {
        m_error = fetched.error;
        co_return;
    }
    // Text in m_rawHTML is what makes refresh show the form, so the form appears here, before the
    // picture and the AI steps are done.
    m_rawHTML = fetched.page->html;
    m_design.website = fetched.page->website;
    designChangedHere();
    // The picture is taken no longer than the pane is there to show it.
    const std::optional<QByteArray> png = co_await HomepagePicture::take(*url, this);
    if (!alive)
        co_return;
    // The template design runs on after the scan; the extraction is awaited.
    if (png)
        generateAITemplateFromScreenshot(*png);
    const BrandExtractor::Result extracted = co_await m_extractor->fromHomepageHTML(m_rawHTML);
    if (!alive)
        co_return;
    if (extracted.outcome == BrandExtractor::Outcome::read) {
        // Applied to the live m_design, so edits made in the form during the wait are the base for
        // the answer.
        extracted.answer.applyAll(m_design);
        designChangedHere();
    } else if (extracted.message) {
        m_error = extracted.message;
    }
}

QCoro::Task<> WebsitePane::generateAITemplateFromScreenshot(QByteArray pngData)
{
    const Alive alive(this);
    m_generatingVision = true;
    refresh();
    TemplateDesigner::WebsiteSource source{std::move(pngData), m_rawHTML, m_design};
    const TemplateDesigner::Design design =
        co_await TemplateDesigner::runWebsiteVisionPipeline(ClaudeBridge::shared(), std::move(source));
    if (!alive)
        co_return;
    // Without a design the pane keeps what it had and shows no message. Otherwise only the HTML
    // field is replaced, because the extraction may have filled other fields of m_design
    // meanwhile.
    if (design.html) {
        // A design for a page that read as empty still brings up the form.
        if (!design.html->isEmpty() && m_rawHTML.isEmpty())
            m_rawHTML = u"ok"_s;
        m_design.customTemplateHTML = *design.html;
        designChangedHere();
    }
    clearLater(this, m_generatingVision, [this] { refresh(); });
}

QCoro::Task<> WebsitePane::save()
{
    if (m_saving)
        co_return;
    const Alive alive(this);
    // Raised before the first co_await, so a further save request during the upload ends at the
    // check above.
    m_saving = true;
    refresh();
    TemplateSave::WebsiteRequest request{m_design.company, m_design.website,
                                         BrandStyles::styleFull(m_design)};
    const TemplateSave::Outcome outcome =
        co_await TemplateSave::saveWebsite(m_store, m_auth, std::move(request));
    if (!alive)
        co_return;
    // Only a completed save runs m_onDone. Any other outcome leaves the pane open for another try
    // and replaces the error only if it brings a message.
    if (outcome.kind == TemplateSave::Outcome::Kind::saved) {
        if (m_onDone)
            m_onDone();
    } else if (outcome.message) {
        m_error = outcome.message;
    }
    clearLater(this, m_saving, [this] { refresh(); });
}

void WebsitePane::designChangedHere()
{
    m_form->setDesign(m_design);
    refresh();
}

void WebsitePane::refresh()
{
    const bool declined = AIConsentStore::shared().state() == AIConsentState::declined;
    // The notice that AI is off steps aside during a scan, where consent has just been given.
    m_aiOff->setVisible(declined && !m_fetching);
    m_scan->setEnabled(!m_fetching && !trimmedDomain(m_domain->text()).isEmpty());
    m_scanSpinner->setVisible(m_fetching);
    m_errorBox->setText(m_error.value_or(QString()));
    m_errorBox->setVisible(m_error.has_value());
    m_form->setVisible(!m_rawHTML.isEmpty());

    BrandForm::Status status;
    status.saving = m_saving;
    status.consentDeclined = declined;
    m_form->setStatus(status);
    m_preview->setDesign(m_design);
    // Either flag keeps the preview busy: m_fetching covers the scan, and m_generatingVision the
    // template design that may outlast it.
    m_preview->setPaneState({!m_rawHTML.isEmpty(), m_fetching || m_generatingVision});
    emit stateChanged();
}

#include "moc_WebsitePane.cpp"
