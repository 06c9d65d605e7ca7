/*
 * Hosts the composer and an archive page given from outside under a header and two tabs, and puts
 * a design pane in their place while the user has no template. At most one composer exists at a
 * time: setMode() deletes it on the way to the archive, and makeComposer() builds another on the
 * way back with the handlers the window keeps. Showing the window starts load(), whose results
 * arrive through the store's change signals. The template signal updates both the header's chip
 * and the choice between design pane and tabs.
 */
#include "composer/views/InvoiceWindow.h"

#include "accounts/AuthStore.h"
#include "composer/ComposerBrand.h"
#include "composer/views/BrandCard.h"
#include "composer/views/ComposerView.h"
#include "composer/views/ComposerWidgets.h"
#include "design/views/BrandWizardPane.h"
#include "design/views/BrandWizardSheet.h"
#include "platform/icons/Symbols.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "ui/ButtonStyles.h"
#include "ui/PillButton.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace ComposerWidgets;
using namespace SymbolLiterals;

namespace {

// The selector names the holder, so the background and the border don't spread to the labels and
// buttons inside it. The holder takes over the layout and its widgets.
QWidget* band(QLayout* content)
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("band"));
    holder->setAttribute(Qt::WA_StyledBackground);
    holder->setLayout(content);
    followAppearance(holder, [holder] {
        holder->setStyleSheet(QStringLiteral("#band { background: %1; border-bottom: 1px solid %2; }")
                                  .arg(Theme::surface().name(), Theme::divider().name()));
    });
    return holder;
}

} // namespace

InvoiceWindow::InvoiceWindow(AppStore& store, AuthStore& auth, QWidget* parent, bool preview)
    : QWidget(parent, Qt::Window)
    , m_store(store)
    , m_auth(auth)
    , m_previewShown(preview)
    , m_chipBox(new QWidget)
    , m_chipDot(new QLabel)
    , m_chip(label(QString(), 11, QFont::DemiBold, Theme::textPrimary))
    , m_composerTab(new PillButton(text("invoiceCreateBtn"), true))
    , m_archiveTab(new PillButton(text("invoiceArchiveTitle")))
    , m_close(new QPushButton(general("common.close")))
    , m_templates(new QPushButton(text("templatesTitle")))
    , m_tabBand(nullptr)
    , m_pages(new QStackedWidget)
{
    setWindowTitle(general("sheet.invoice"));
    setMinimumSize(minimumWidth, minimumHeight);
    resize(1240, 820);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(18, 14, 18, 14);
    header->setSpacing(10);
    header->addWidget(new SymbolView("doc.text.fill"_sym, 16, Theme::primary));
    header->addWidget(label(general("sheet.invoice"), 14, QFont::DemiBold, Theme::textPrimary));
    m_chipDot->setFixedSize(8, 8);
    m_chipBox->setObjectName(QStringLiteral("chip"));
    m_chipBox->setAttribute(Qt::WA_StyledBackground);
    auto* chipRow = new QHBoxLayout(m_chipBox);
    chipRow->setContentsMargins(8, 4, 8, 4);
    chipRow->setSpacing(6);
    chipRow->addWidget(m_chipDot);
    chipRow->addWidget(m_chip);
    header->addWidget(m_chipBox);
    header->addStretch(1);
    GhostButtonStyle::apply(m_templates);
    m_templates->setAccessibleName(text("templatesTitle"));
    connect(m_templates, &QPushButton::clicked, this, &InvoiceWindow::openTemplates);
    header->addWidget(m_templates);
    GhostButtonStyle::apply(m_close);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    header->addWidget(m_close);

    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(18, 12, 18, 8);
    tabs->setSpacing(0);
    tabs->addWidget(m_composerTab);
    tabs->addWidget(m_archiveTab);
    tabs->addStretch(1);
    // Stays hidden until setArchivePage() brings a page to switch to.
    m_archiveTab->hide();
    connect(m_composerTab, &QPushButton::clicked, this, [this] { setMode(Mode::composer); });
    connect(m_archiveTab, &QPushButton::clicked, this, [this] { setMode(Mode::archive); });
    // The header's icons and chip are drawn with the colours of the moment, so they are made again
    // along with the palette.
    followAppearance(this, [this] {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, Theme::background());
        setPalette(colours);
        setAutoFillBackground(true);
        refreshHeader();
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(band(header));
    m_tabBand = band(tabs);
    column->addWidget(m_tabBand);
    column->addWidget(m_pages, 1);

    connect(&m_store.account(), &AccountData::invoiceTemplatesChanged, this, &InvoiceWindow::refreshHeader);
    connect(&m_store.account(), &AccountData::invoiceTemplatesChanged, this, &InvoiceWindow::showHubOrTabs);
    connect(&m_store.account(), &AccountData::invoicesChanged, this, &InvoiceWindow::refreshHeader);
    // No handlers are set yet at this point; setSaveHandler() and setExportHandler() pass theirs
    // on to this composer later.
    makeComposer();
    refreshHeader();
    showHubOrTabs();
}

InvoiceWindow::~InvoiceWindow() = default;

// Runs on each change of the templates and acts on the pane just when the list turns empty or
// stops being so. The composer is hidden behind the pane, not deleted.
void InvoiceWindow::showHubOrTabs()
{
    const bool noTemplate = m_store.account().invoiceTemplates().isEmpty();
    if (noTemplate && !m_hub) {
        m_hub = new BrandWizardPane(m_store, m_auth);
        static_cast<QVBoxLayout*>(layout())->addWidget(m_hub, 1);
        m_hub->show();
    } else if (!noTemplate && m_hub) {
        // The hub's pane may still be ending the save that made the template.
        m_hub->hide();
        layout()->removeWidget(m_hub);
        m_hub->deleteLater();
        // Cleared at once, as the pane itself lives until the event loop runs again; if the last
        // template goes later, a new pane is made.
        m_hub = nullptr;
    }
    m_tabBand->setVisible(!noTemplate);
    m_pages->setVisible(!noTemplate);
    m_templates->setVisible(!noTemplate);
}

BrandWizardPane* InvoiceWindow::designHub() const
{
    return m_hub;
}

BrandWizardSheet* InvoiceWindow::templatesSheet() const
{
    return m_sheet;
}

void InvoiceWindow::openTemplates()
{
    // A second click raises the open sheet. This test relies on m_sheet turning null once the
    // closed sheet has deleted itself.
    if (m_sheet) {
        m_sheet->raise();
        return;
    }
    m_sheet = new BrandWizardSheet(m_store, m_auth, this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->show();
}

void InvoiceWindow::makeComposer()
{
    auto* composer = new ComposerView(m_store, m_auth, m_previewShown);
    connect(composer->brandCard(), &BrandCard::newStyleRequested, this, &InvoiceWindow::openTemplates);
    // The composer gets copies and the window keeps its own, so the next composer can be given the
    // same handlers.
    composer->setSaveHandler(m_saveHandler);
    composer->setExportHandler(m_exportHandler);
    m_composer = composer;
    m_pages->addWidget(composer);
    m_pages->setCurrentWidget(composer);
}

void InvoiceWindow::startFresh()
{
    // In archive mode setMode() has deleted the composer already.
    if (m_mode == Mode::composer)
        delete m_composer;
    // Set before setMode() is called, which then sees no change of mode and just updates the tabs;
    // otherwise it would make a second composer.
    m_mode = Mode::composer;
    makeComposer();
    setMode(Mode::composer);
}

void InvoiceWindow::startSession()
{
    // In archive mode the archive stays in front, and switching back makes a new composer anyway.
    if (m_mode == Mode::composer)
        startFresh();
    refreshHeader();
    // A hidden window loads when it is shown, through showEvent().
    if (isVisible())
        load();
}

// The page must be a new one and not null: the earlier page is deleted before this one is added,
// and the stack becomes its parent.
void InvoiceWindow::setArchivePage(QWidget* page)
{
    if (m_archive)
        delete m_archive;
    m_archive = page;
    m_pages->addWidget(page);
    m_archiveTab->show();
    // Deleting the shown page lets the stack fall back to another, so the new page has to be
    // brought to the front.
    if (m_mode == Mode::archive)
        m_pages->setCurrentWidget(page);
    refreshHeader();
}

void InvoiceWindow::setSaveHandler(ComposerSaveHandler handler)
{
    m_saveHandler = std::move(handler);
    if (m_composer)
        m_composer->setSaveHandler(m_saveHandler);
}

void InvoiceWindow::setExportHandler(ComposerExportHandler handler)
{
    m_exportHandler = std::move(handler);
    if (m_composer)
        m_composer->setExportHandler(m_exportHandler);
}

void InvoiceWindow::setMode(Mode mode)
{
    // Without a page the call changes nothing, not even the selected tab.
    if (mode == Mode::archive && !m_archive)
        return;
    if (mode != m_mode) {
        m_mode = mode;
        if (mode == Mode::archive) {
            // The archive comes to the front before the composer is deleted, so the stack never
            // has to choose a page by itself.
            m_pages->setCurrentWidget(m_archive);
            delete m_composer;
        } else {
            makeComposer();
        }
    }
    // Runs for an unchanged mode too, which startFresh() needs to set the tabs right.
    m_composerTab->setSelected(mode == Mode::composer);
    m_archiveTab->setSelected(mode == Mode::archive);
    refreshHeader();
    update();
}

void InvoiceWindow::refreshHeader()
{
    const std::optional<InvoiceTemplate> active = m_store.invoices().activeInvoiceTemplate();
    m_chipBox->setVisible(active.has_value());
    if (!active) {
        m_chip->clear();
        m_chip->setAccessibleName(QString());
    } else {
        m_chip->setText(ComposerBrand::entryLabel(*active));
        m_chip->setAccessibleName(m_chip->text());
        const InvoiceTemplate chosen = *active;
        const QString accent = ComposerBrand::accentColour(&chosen).value_or(Theme::primary().name());
        // The dot and the capsule are shapes of their own beside the text, never under it.
        m_chipDot->setStyleSheet(
            QStringLiteral("QLabel { background: %1; border-radius: 4px; }").arg(accent));
        // The radius is half the height the chip asks for with its new text, so a height of 24
        // gives 12 and round ends.
        m_chipBox->setStyleSheet(QStringLiteral("#chip { background: %1; border-radius: %2px; }")
                                     .arg(Theme::highlight().name())
                                     .arg(m_chipBox->sizeHint().height() / 2));
    }
    const qsizetype count = m_store.account().invoices().size();
    const QString title = text("invoiceArchiveTitle");
    // With 3 invoices the tab shows the title and a 3, with none the title alone. The accessible
    // name leaves the count out.
    m_archiveTab->setText(count >= 1 ? title + QStringLiteral("  ") + QString::number(count) : title);
    m_archiveTab->setAccessibleName(title);
    // The icon's colour depends on the selected tab, so a change of mode has to come through here.
    m_composerTab->setIcon(Symbols::icon("square.and.pencil"_sym,
                                         m_mode == Mode::composer ? QColor(Qt::white) : Theme::textMuted()));
    m_archiveTab->setIcon(
        Symbols::icon("tray.full"_sym, m_mode == Mode::archive ? QColor(Qt::white) : Theme::textMuted()));
    m_templates->setIcon(Symbols::icon("wand.and.rays"_sym, Theme::primaryDeep()));
}

void InvoiceWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    load();
}

QCoro::Task<void> InvoiceWindow::load()
{
    // The window, the auth store or the app store may be gone after a wait, so this is checked
    // before m_store and m_auth are used again.
    const Alive alive(this, &m_auth, &m_store);
    // Templates come first, because they decide between the design pane and the tabs.
    co_await m_store.account().loadInvoiceTemplates(m_auth);
    if (!alive)
        co_return;
    // Nothing is touched after this last wait, so it needs no further check.
    co_await m_store.account().loadInvoices(m_auth);
}

ComposerView* InvoiceWindow::composer() const
{
    return m_composer;
}

#include "moc_InvoiceWindow.cpp"
