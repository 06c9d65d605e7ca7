/*
 * Switches between a pick page, which offers the routes, and the chosen route with a back bar
 * above it. Route changes inside the pane go through setStep, whether they come from a chosen
 * route, the back button or the callback handed to RouteChoice. RouteChoice supplies the parts of
 * the pick page and is given the pane's own column to show a step in. The template counter on the
 * pick page follows the account's invoiceTemplatesChanged signal.
 */
#include "design/views/BrandWizardPane.h"

#include "design/BrandDesign.h"
#include "design/views/CurrentStyleCard.h"
#include "design/views/DesignTexts.h"
#include "design/views/DesignWidgets.h"
#include "design/views/TemplateManagementList.h"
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

// The one place where the raw names are written; a value outside the enumerators gives a null
// string.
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

// Searches by way of toRaw, so the two directions cannot drift apart. The match is case-sensitive:
// "upload" gives Step::upload, "Upload" gives nullopt. A new step has to be added to this list as
// well as to the switch.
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
    , m_choice(new RouteChoice(store, auth,
                               {CurrentStyleCard::Host::hub, DesignTexts::hubUploadBody.toString(),
                                DesignTexts::hubWebsiteBody.toString(), 520},
                               this))
    , m_column(new QVBoxLayout(this))
    , m_backBar(SheetChrome::bar())
    , m_back(new QPushButton(DesignTexts::backToRoutes.toString()))
    , m_pickScroll(new QScrollArea)
    , m_counter(new TemplateCounter)
{
    m_back->setFlat(true);
    m_back->setAccessibleName(DesignTexts::backToRoutes.toString());
    m_back->setFont(Theme::systemFont(12, QFont::DemiBold));
    m_back->setIcon(Symbols::icon("chevron.left"_sym, Theme::primaryDeep()));
    pointerCursor(m_back);
    // The icon and the style sheet both carry a fixed colour, so both are made again when the
    // appearance changes.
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

    // makePickPane uses m_choice and m_counter, so both have to exist by now. Its layout gives the
    // counter its parent.
    m_pickScroll->setWidget(makePickPane());
    m_pickScroll->setWidgetResizable(true);
    m_pickScroll->setFrameShape(QFrame::NoFrame);
    m_pickScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pickScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(m_backBar);
    m_column->addWidget(m_pickScroll, 1);
    // The pane starts on the pick page without a call to setStep, so the bar is hidden by hand.
    m_backBar->hide();

    connect(m_choice, &RouteChoice::routeChosen, this, &BrandWizardPane::setStep);
    const auto count = [this] { m_counter->setCount(m_store.account().invoiceTemplates().size()); };
    connect(&m_store.account(), &AccountData::invoiceTemplatesChanged, this, count);
    // The signal reports only later changes; this call shows the number of templates there are
    // now.
    count();
    m_choice->refresh();
}

// Puts RouteChoice's parts and the counter into one centred column. The 720 cap on tiles and card
// takes effect once the pane is wider than 792 pixels, which is 720 plus a margin of 36 on each
// side.
QWidget* BrandWizardPane::makePickPane()
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("pickPane"));
    pane->setAutoFillBackground(false);
    m_choice->tiles()->setMaximumWidth(720);
    m_choice->card()->setMaximumWidth(720);

    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(36, 32, 36, 32);
    column->setSpacing(26);
    column->addLayout(m_choice->makeHero());
    column->addWidget(m_counter, 0, Qt::AlignHCenter);
    // The casts give the braced list a single element type.
    for (QWidget* part : {static_cast<QWidget*>(m_choice->card()), m_choice->tiles(),
                          static_cast<QWidget*>(m_choice->manageList())}) {
        column->addWidget(part);
        column->setAlignment(part, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return pane;
}

// The back bar and the pick page are never both switched on: one shows exactly when the other is
// hidden. The callback lets the shown step lead back to the pick page.
void BrandWizardPane::setStep(Step step)
{
    m_choice->show(step, m_column, [this] { setStep(Step::pick); });
    m_backBar->setVisible(step != Step::pick);
    m_pickScroll->setVisible(step == Step::pick);
}

TemplateCounter::TemplateCounter(QWidget* parent)
    : QWidget(parent)
    , m_label(plainLabel(QString(), 11, QFont::DemiBold, Theme::textMuted))
    , m_symbol(new QWidget)
{
    // The order matters: setCount reaches the two symbols by position, the check mark at 0 and the
    // warning triangle at 1.
    auto* symbols = new QHBoxLayout(m_symbol);
    symbols->setContentsMargins(0, 0, 0, 0);
    symbols->addWidget(new SymbolView("checkmark.seal.fill"_sym, 11, Theme::success));
    symbols->addWidget(new SymbolView("exclamationmark.triangle.fill"_sym, 11, Theme::danger));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    row->addWidget(m_symbol);
    row->addWidget(m_label);
    // The label's colour depends on the count as well as the theme, so a change of appearance runs
    // setCount again with the remembered count.
    followAppearance(this, [this] { setCount(m_count); });
}

void TemplateCounter::setCount(qsizetype count)
{
    m_count = count;
    // The limit is reached at the maximum itself, not only beyond it.
    m_atLimit = count >= BrandDesignRules::templateMaximum;
    m_label->setText(QString::number(count) + DesignTexts::counterMiddle.toString() +
                     QString::number(BrandDesignRules::templateMaximum) + DesignTexts::counterEnd.toString());
    setAccessibleName(m_label->text());
    QPalette colours = m_label->palette();
    colours.setColor(QPalette::WindowText, m_atLimit ? Theme::danger() : Theme::textMuted());
    m_label->setPalette(colours);
    m_symbol->layout()->itemAt(0)->widget()->setVisible(!m_atLimit);
    m_symbol->layout()->itemAt(1)->widget()->setVisible(m_atLimit);
    // The background depends on m_atLimit too, so it has to be painted again.
    update();
}

// A radius of half the height rounds the ends fully: a counter 28 pixels high gets a radius of 14.
// The colour is read from the theme at each painting.
void TemplateCounter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Painting::continuousRoundedRect(QRectF(rect()), height() / 2.0),
                     m_atLimit ? Theme::dangerSoft() : Theme::surfaceWarm());
}

#include "moc_BrandWizardPane.cpp"
