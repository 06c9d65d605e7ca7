/*
 * Builds the shared parts of the route choice and keeps them in step with the account's templates.
 * The host lays the parts out first, then calls refresh(), which fills in the texts, the style
 * card and the tile marks and picks between the tiles and the management list. A tile click only
 * emits routeChosen(); the host answers with show(), which sets the step and builds that route's
 * pane.
 */
#include "design/views/RouteChoice.h"

#include "design/BrandDesign.h"
#include "design/views/DesignTexts.h"
#include "design/views/DesignWidgets.h"
#include "design/views/RouteTile.h"
#include "design/views/TemplateManagementList.h"
#include "design/views/UploadPane.h"
#include "design/views/WebsitePane.h"
#include "store/AppStore.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace DesignWidgets;
using namespace SymbolLiterals;
using Route = BrandDesignRules::Route;

// The parts are passed no parent, as this object is not a widget; they get one when the host puts
// them in its layout.
RouteChoice::RouteChoice(AppStore& store, AuthStore& auth, const Look& look, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_auth(auth)
    , m_title(plainLabel(QString(), 22, QFont::Black, Theme::textPrimary, true))
    , m_subtitle(plainLabel(QString(), 12, QFont::Normal, Theme::textMuted, true))
    , m_card(new CurrentStyleCard(look.host))
    , m_uploadTile(new RouteTile({Route::pdfUpload, DesignTexts::tileUploadTitle.toString(), look.uploadBody,
                                  "tray.and.arrow.down.fill"_sym, DesignTexts::badgeRecommended.toString()}))
    , m_websiteTile(new RouteTile({Route::websiteScan, DesignTexts::tileWebsiteTitle.toString(),
                                   look.websiteBody, "link"_sym, DesignTexts::badgeAI.toString()}))
    , m_tiles(new QWidget)
    , m_manageList(new TemplateManagementList(store, auth))
{
    m_title->setAlignment(Qt::AlignHCenter);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    m_subtitle->setFixedWidth(look.subtitleWidth);

    auto* tiles = new QHBoxLayout(m_tiles);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(14);
    // Equal stretch halves the width left after the gap: 514 gives two tiles of 250, if their
    // minimum widths allow. Top alignment keeps each at its own height.
    tiles->addWidget(m_uploadTile, 1, Qt::AlignTop);
    tiles->addWidget(m_websiteTile, 1, Qt::AlignTop);

    connect(m_uploadTile, &RouteTile::clicked, this, [this] { emit routeChosen(Step::upload); });
    connect(m_websiteTile, &RouteTile::clicked, this, [this] { emit routeChosen(Step::website); });
    connect(&m_store.account(), &AccountData::invoiceTemplatesChanged, this, &RouteChoice::refresh);
}

// The layout is returned without a parent, so the caller has to install it in one of its own.
QVBoxLayout* RouteChoice::makeHero() const
{
    auto* hero = new QVBoxLayout;
    hero->setSpacing(8);
    hero->addWidget(caption(DesignTexts::eyebrow.toString(), 10, 1.8), 0, Qt::AlignHCenter);
    hero->addWidget(m_title);
    hero->addWidget(m_subtitle, 0, Qt::AlignHCenter);
    return hero;
}

void RouteChoice::show(Step step, QVBoxLayout* column, const std::function<void()>& saved)
{
    // A pane may end itself from its own save; it goes once that has returned.
    if (m_routePane) {
        m_routePane->hide();
        column->removeWidget(m_routePane);
        m_routePane->deleteLater();
    }
    m_step = step;
    if (step == Step::upload)
        m_routePane = new UploadPane(m_store, m_auth, saved);
    else if (step == Step::website)
        m_routePane = new WebsitePane(m_store, m_auth, saved);
    if (m_routePane) {
        column->addWidget(m_routePane, 1);
        m_routePane->show();
        m_routePane->setFocus();
    }
}

// Needs the parts to be laid out already: setVisible(true) on a widget that has no parent opens it
// as a window of its own.
void RouteChoice::refresh()
{
    const std::optional<InvoiceTemplate> current = m_store.invoices().activeInvoiceTemplate();
    m_title->setText((current ? DesignTexts::titleAgain : DesignTexts::titleFirst).toString());
    m_subtitle->setText((current ? DesignTexts::subtitleAgain : DesignTexts::subtitleFirst).toString());
    m_card->setVisible(current.has_value());
    if (current)
        m_card->setTemplate(*current);
    const std::optional<Route> saved =
        current ? std::optional(BrandDesignRules::routeOf(*current)) : std::nullopt;
    // An empty optional equals no route, so without a current template both marks go off; with
    // one, at most one tile is marked.
    m_uploadTile->setCurrent(saved == Route::pdfUpload);
    m_websiteTile->setCurrent(saved == Route::websiteScan);
    // At the maximum no route can save: the list to make room takes their place.
    const bool atLimit = BrandDesignRules::atTemplateLimit(m_store.account().invoiceTemplates());
    m_tiles->setVisible(!atLimit);
    m_manageList->setVisible(atLimit);
}

#include "moc_RouteChoice.cpp"
