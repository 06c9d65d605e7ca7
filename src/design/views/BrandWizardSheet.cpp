#include "design/views/BrandWizardSheet.h"

#include "design/BrandDesign.h"
#include "design/views/CurrentStyleCard.h"
#include "design/views/DesignTexts.h"
#include "design/views/DesignWidgets.h"
#include "design/views/RouteTile.h"
#include "design/views/TemplateManagementList.h"
#include "design/views/UploadPane.h"
#include "design/views/WebsitePane.h"
#include "store/AppStore.h"
#include "ui/ButtonStyles.h"
#include "ui/SheetChrome.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace DesignWidgets;
using namespace SymbolLiterals;
using Route = BrandDesignRules::Route;

BrandWizardSheet::BrandWizardSheet(AppStore& store, AuthStore& auth, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_auth(auth)
    , m_column(new QVBoxLayout(this))
    , m_back(new QPushButton(DesignTexts::sheetBack.toString()))
    , m_close(new QPushButton(DesignTexts::sheetClose.toString()))
    , m_pickScroll(new QScrollArea)
    , m_title(plainLabel(QString(), 22, QFont::Black, Theme::textPrimary, true))
    , m_subtitle(plainLabel(QString(), 12, QFont::Normal, Theme::textMuted, true))
    , m_card(new CurrentStyleCard(CurrentStyleCard::Host::sheet))
    , m_uploadTile(new RouteTile({Route::pdfUpload, DesignTexts::tileUploadTitle.toString(),
                                  DesignTexts::sheetUploadBody.toString(), "tray.and.arrow.down.fill"_sym,
                                  DesignTexts::badgeRecommended.toString()}))
    , m_websiteTile(new RouteTile({Route::websiteScan, DesignTexts::tileWebsiteTitle.toString(),
                                   DesignTexts::sheetWebsiteBody.toString(), "link"_sym,
                                   DesignTexts::badgeAI.toString()}))
    , m_tiles(new QWidget)
    , m_manageList(new TemplateManagementList(store, auth))
{
    setWindowTitle(DesignTexts::sheetTitle.toString());
    setWindowModality(Qt::WindowModal);
    setMinimumSize(minimumSheetWidth, minimumSheetHeight);
    resize(1000, 680);

    auto* bar = SheetChrome::bar();
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(18, 14, 18, 14);
    barRow->addWidget(new SymbolView("wand.and.rays"_sym, 16, Theme::primary));
    barRow->addWidget(plainLabel(DesignTexts::sheetTitle.toString(), 15, QFont::Black, Theme::textPrimary));
    barRow->addStretch(1);
    GhostButtonStyle::apply(m_back);
    GhostButtonStyle::apply(m_close);
    m_back->setIcon(Symbols::icon("chevron.left"_sym, Theme::primaryDeep()));
    m_back->setAccessibleName(DesignTexts::sheetBack.toString());
    m_close->setAccessibleName(DesignTexts::sheetClose.toString());
    m_close->setAutoDefault(false);
    m_back->setAutoDefault(false);
    barRow->addWidget(m_back);
    barRow->addWidget(m_close);
    connect(m_back, &QPushButton::clicked, this, [this] { setStep(Step::pick); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    m_pickScroll->setWidget(makePickPane());
    m_pickScroll->setWidgetResizable(true);
    m_pickScroll->setFrameShape(QFrame::NoFrame);
    m_pickScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(bar);
    m_column->addWidget(m_pickScroll, 1);
    m_back->hide();
    followAppearance(this, [this] {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, Theme::background());
        setPalette(colours);
        setAutoFillBackground(true);
        m_back->setIcon(Symbols::icon("chevron.left"_sym, Theme::primaryDeep()));
    });

    connect(m_uploadTile, &RouteTile::clicked, this, [this] { setStep(Step::upload); });
    connect(m_websiteTile, &RouteTile::clicked, this, [this] { setStep(Step::website); });
    connect(&m_store.account(), &AccountData::invoiceTemplatesChanged, this, &BrandWizardSheet::refresh);
    refresh();
}

QWidget* BrandWizardSheet::makePickPane()
{
    auto* pane = new QWidget;
    m_title->setAlignment(Qt::AlignHCenter);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    m_subtitle->setFixedWidth(480);

    auto* hero = new QVBoxLayout;
    hero->setContentsMargins(0, 26, 0, 0);
    hero->setSpacing(8);
    hero->addWidget(caption(DesignTexts::eyebrow.toString(), 10, 1.8), 0, Qt::AlignHCenter);
    hero->addWidget(m_title);
    hero->addWidget(m_subtitle, 0, Qt::AlignHCenter);

    auto* cardRow = new QHBoxLayout;
    cardRow->setContentsMargins(24, 0, 24, 0);
    cardRow->addWidget(m_card);

    QWidget* tilesBox = m_tiles;
    tilesBox->setMaximumWidth(640);
    auto* tiles = new QHBoxLayout(tilesBox);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(14);
    tiles->addWidget(m_uploadTile, 1, Qt::AlignTop);
    tiles->addWidget(m_websiteTile, 1, Qt::AlignTop);
    auto* tilesRow = new QHBoxLayout;
    tilesRow->setContentsMargins(32, 0, 32, 0);
    tilesRow->addWidget(tilesBox);

    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(24, 0, 24, 28);
    column->setSpacing(22);
    column->addLayout(hero);
    column->addLayout(cardRow);
    column->addLayout(tilesRow);
    column->addWidget(m_manageList);
    column->setAlignment(m_manageList, Qt::AlignHCenter);
    column->addStretch(1);
    column->addSpacing(20);
    return pane;
}

void BrandWizardSheet::setStep(Step step)
{
    if (m_routePane) {
        m_routePane->hide();
        m_column->removeWidget(m_routePane);
        m_routePane->deleteLater();
    }
    m_step = step;
    const auto closeSheet = [this] { accept(); };
    if (step == Step::upload)
        m_routePane = new UploadPane(m_store, m_auth, closeSheet);
    else if (step == Step::website)
        m_routePane = new WebsitePane(m_store, m_auth, closeSheet);
    if (m_routePane) {
        m_column->addWidget(m_routePane, 1);
        m_routePane->show();
        m_routePane->setFocus();
    }
    m_back->setVisible(step != Step::pick);
    m_pickScroll->setVisible(step == Step::pick);
}

void BrandWizardSheet::refresh()
{
    const std::optional<InvoiceTemplate> current = m_store.invoices().activeInvoiceTemplate();
    m_title->setText((current ? DesignTexts::titleAgain : DesignTexts::titleFirst).toString());
    m_subtitle->setText((current ? DesignTexts::subtitleAgain : DesignTexts::subtitleFirst).toString());
    m_card->setVisible(current.has_value());
    if (current)
        m_card->setTemplate(*current);
    const std::optional<Route> saved =
        current ? std::optional(BrandDesignRules::routeOf(*current)) : std::nullopt;
    m_uploadTile->setCurrent(saved == Route::pdfUpload);
    m_websiteTile->setCurrent(saved == Route::websiteScan);
    // At the maximum no route can save: the list to make room takes their place.
    const bool atLimit = BrandDesignRules::atTemplateLimit(m_store.account().invoiceTemplates());
    m_tiles->setVisible(!atLimit);
    m_manageList->setVisible(atLimit);
}
