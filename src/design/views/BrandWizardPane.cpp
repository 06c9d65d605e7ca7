#include "design/views/BrandWizardPane.h"

#include "design/views/CurrentStyleCard.h"
#include "design/views/DesignTexts.h"
#include "design/views/DesignWidgets.h"
#include "design/views/RouteTile.h"
#include "design/views/TemplateManagementList.h"
#include "design/views/UploadPane.h"
#include "design/views/WebsitePane.h"
#include "store/AppStore.h"
#include "ui/Painting.h"
#include "ui/PointerCursor.h"
#include "ui/SheetChrome.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace DesignWidgets;
using namespace SymbolLiterals;
using Route = BrandDesignRules::Route;

QString BrandWizardPane::toRaw(Step step)
{
    switch (step) {
    case Step::pick:
        return QStringLiteral("pick");
    case Step::upload:
        return QStringLiteral("upload");
    case Step::website:
        return QStringLiteral("website");
    }
    return {};
}

std::optional<BrandWizardPane::Step> BrandWizardPane::stepFromRaw(const QString& raw)
{
    for (const Step step : {Step::pick, Step::upload, Step::website}) {
        if (toRaw(step) == raw)
            return step;
    }
    return std::nullopt;
}

BrandWizardPane::BrandWizardPane(AppStore& store, AuthStore& auth, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_auth(auth)
    , m_column(new QVBoxLayout(this))
    , m_backBar(SheetChrome::bar())
    , m_back(new QPushButton(DesignTexts::backToRoutes.toString()))
    , m_pickScroll(new QScrollArea)
    , m_title(plainLabel(QString(), 22, QFont::Black, Theme::textPrimary, true))
    , m_subtitle(plainLabel(QString(), 12, QFont::Normal, Theme::textMuted, true))
    , m_counter(new TemplateCounter)
    , m_card(new CurrentStyleCard(CurrentStyleCard::Host::hub))
    , m_tiles(new QWidget)
    , m_uploadTile(new RouteTile({Route::pdfUpload, DesignTexts::tileUploadTitle.toString(),
                                  DesignTexts::hubUploadBody.toString(), "tray.and.arrow.down.fill"_sym,
                                  DesignTexts::badgeRecommended.toString()}))
    , m_websiteTile(new RouteTile({Route::websiteScan, DesignTexts::tileWebsiteTitle.toString(),
                                   DesignTexts::hubWebsiteBody.toString(), "link"_sym,
                                   DesignTexts::badgeAI.toString()}))
    , m_manageList(new TemplateManagementList(store, auth))
{
    m_back->setFlat(true);
    m_back->setAccessibleName(DesignTexts::backToRoutes.toString());
    m_back->setFont(Theme::systemFont(12, QFont::DemiBold));
    m_back->setIcon(Symbols::icon("chevron.left"_sym, Theme::primaryDeep()));
    pointerCursor(m_back);
    followAppearance(m_back, [this] {
        m_back->setIcon(Symbols::icon("chevron.left"_sym, Theme::primaryDeep()));
        m_back->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0; }")
                                  .arg(Theme::primaryDeep().name()));
    });
    connect(m_back, &QPushButton::clicked, this, [this] { setStep(Step::pick); });
    auto* backRow = new QHBoxLayout(m_backBar);
    backRow->setContentsMargins(18, 10, 18, 10);
    backRow->addWidget(m_back);
    backRow->addStretch(1);

    m_pickScroll->setWidget(makePickPane());
    m_pickScroll->setWidgetResizable(true);
    m_pickScroll->setFrameShape(QFrame::NoFrame);
    m_pickScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pickScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(m_backBar);
    m_column->addWidget(m_pickScroll, 1);
    m_backBar->hide();

    connect(m_uploadTile, &RouteTile::clicked, this, [this] { setStep(Step::upload); });
    connect(m_websiteTile, &RouteTile::clicked, this, [this] { setStep(Step::website); });
    connect(&m_store.account(), &AccountData::invoiceTemplatesChanged, this, &BrandWizardPane::refresh);
    refresh();
}

QWidget* BrandWizardPane::makePickPane()
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("pickPane"));
    pane->setAutoFillBackground(false);
    m_title->setAlignment(Qt::AlignHCenter);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    m_subtitle->setFixedWidth(520);

    auto* hero = new QVBoxLayout;
    hero->setSpacing(8);
    hero->addWidget(caption(DesignTexts::eyebrow.toString(), 10, 1.8), 0, Qt::AlignHCenter);
    hero->addWidget(m_title);
    hero->addWidget(m_subtitle, 0, Qt::AlignHCenter);

    auto* tiles = new QHBoxLayout(m_tiles);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(14);
    tiles->addWidget(m_uploadTile, 1, Qt::AlignTop);
    tiles->addWidget(m_websiteTile, 1, Qt::AlignTop);
    m_tiles->setMaximumWidth(720);
    m_card->setMaximumWidth(720);

    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(36, 32, 36, 32);
    column->setSpacing(26);
    column->addLayout(hero);
    column->addWidget(m_counter, 0, Qt::AlignHCenter);
    column->addWidget(m_card);
    column->setAlignment(m_card, Qt::AlignHCenter);
    column->addWidget(m_tiles);
    column->setAlignment(m_tiles, Qt::AlignHCenter);
    column->addWidget(m_manageList);
    column->setAlignment(m_manageList, Qt::AlignHCenter);
    column->addStretch(1);
    return pane;
}

void BrandWizardPane::setStep(Step step)
{
    // A pane may end itself from its own save; it goes once that has returned.
    if (m_routePane) {
        m_routePane->hide();
        m_column->removeWidget(m_routePane);
        m_routePane->deleteLater();
    }
    m_step = step;
    const auto backToPick = [this] { setStep(Step::pick); };
    if (step == Step::upload)
        m_routePane = new UploadPane(m_store, m_auth, backToPick);
    else if (step == Step::website)
        m_routePane = new WebsitePane(m_store, m_auth, backToPick);
    if (m_routePane) {
        m_column->addWidget(m_routePane, 1);
        m_routePane->show();
    }
    m_backBar->setVisible(step != Step::pick);
    m_pickScroll->setVisible(step == Step::pick);
    if (m_routePane)
        m_routePane->setFocus();
}

void BrandWizardPane::refresh()
{
    const QList<InvoiceTemplate>& templates = m_store.account().invoiceTemplates();
    const std::optional<InvoiceTemplate> current = m_store.invoices().activeInvoiceTemplate();
    m_title->setText((current ? DesignTexts::titleAgain : DesignTexts::titleFirst).toString());
    m_subtitle->setText((current ? DesignTexts::subtitleAgain : DesignTexts::subtitleFirst).toString());
    m_counter->setCount(templates.size());
    m_card->setVisible(current.has_value());
    if (current)
        m_card->setTemplate(*current);
    const std::optional<Route> saved =
        current ? std::optional(BrandDesignRules::routeOf(*current)) : std::nullopt;
    m_uploadTile->setCurrent(saved == Route::pdfUpload);
    m_websiteTile->setCurrent(saved == Route::websiteScan);
    const bool atLimit = BrandDesignRules::atTemplateLimit(templates);
    m_tiles->setVisible(!atLimit);
    m_manageList->setVisible(atLimit);
}

TemplateCounter::TemplateCounter(QWidget* parent)
    : QWidget(parent)
    , m_label(plainLabel(QString(), 11, QFont::DemiBold, Theme::textMuted))
    , m_symbol(new QWidget)
{
    auto* symbols = new QHBoxLayout(m_symbol);
    symbols->setContentsMargins(0, 0, 0, 0);
    symbols->addWidget(new SymbolView("checkmark.seal.fill"_sym, 11, Theme::success));
    symbols->addWidget(new SymbolView("exclamationmark.triangle.fill"_sym, 11, Theme::danger));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    row->addWidget(m_symbol);
    row->addWidget(m_label);
    followAppearance(this, [this] { setCount(m_count); });
}

void TemplateCounter::setCount(qsizetype count)
{
    m_count = count;
    m_atLimit = count >= BrandDesignRules::templateMaximum;
    m_label->setText(QString::number(count) + DesignTexts::counterMiddle.toString() +
                     QString::number(BrandDesignRules::templateMaximum) + DesignTexts::counterEnd.toString());
    setAccessibleName(m_label->text());
    QPalette colours = m_label->palette();
    colours.setColor(QPalette::WindowText, m_atLimit ? Theme::danger() : Theme::textMuted());
    m_label->setPalette(colours);
    m_symbol->layout()->itemAt(0)->widget()->setVisible(!m_atLimit);
    m_symbol->layout()->itemAt(1)->widget()->setVisible(m_atLimit);
    update();
}

void TemplateCounter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Painting::continuousRoundedRect(QRectF(rect()), height() / 2.0),
                     m_atLimit ? Theme::dangerSoft() : Theme::surfaceWarm());
}
