/*
 * Builds a window-modal dialog with a fixed bar on top and, below it, either the scrolling pick
 * page or the pane of a chosen route. The cards, tiles and route panes come from the shared
 * RouteChoice; the code here arranges them and hands over the sheet's own wording. A chosen route
 * arrives through routeChosen and the back button asks for Step::pick, so both ways end in
 * setStep, which keeps the bar and the pick page in line with the step.
 */
#include "design/views/BrandWizardSheet.h"

#include "design/views/CurrentStyleCard.h"
#include "design/views/DesignTexts.h"
#include "design/views/DesignWidgets.h"
#include "design/views/TemplateManagementList.h"
#include "ui/ButtonStyles.h"
#include "ui/SheetChrome.h"
#include "ui/SheetReturnKey.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace DesignWidgets;
using namespace SymbolLiterals;

// The buttons and the scroll area start without a parent and get one when the body adds them to
// the dialog's layouts.
BrandWizardSheet::BrandWizardSheet(AppStore& store, AuthStore& auth, QWidget* parent)
    : QDialog(parent)
    , m_choice(new RouteChoice(store, auth,
                               {CurrentStyleCard::Host::sheet, DesignTexts::sheetUploadBody.toString(),
                                DesignTexts::sheetWebsiteBody.toString(), 480},
                               this))
    , m_column(new QVBoxLayout(this))
    , m_back(new QPushButton(DesignTexts::sheetBack.toString()))
    , m_close(new QPushButton(DesignTexts::sheetClose.toString()))
    , m_pickScroll(new QScrollArea)
{
    setWindowTitle(DesignTexts::sheetTitle.toString());
    setWindowModality(Qt::WindowModal);
    SheetReturnKey::install(this);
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
    // A push button in a QDialog is auto-default unless told otherwise, so Enter could press one
    // of these two and close the sheet or drop the route.
    m_close->setAutoDefault(false);
    m_back->setAutoDefault(false);
    barRow->addWidget(m_back);
    barRow->addWidget(m_close);
    connect(m_back, &QPushButton::clicked, this, [this] { setStep(Step::pick); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    m_pickScroll->setWidget(makePickPane());
    // The pane takes the viewport's width, so its content is laid out to the room at hand and
    // scrolls only up and down.
    m_pickScroll->setWidgetResizable(true);
    m_pickScroll->setFrameShape(QFrame::NoFrame);
    m_pickScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(bar);
    m_column->addWidget(m_pickScroll, 1);
    m_back->hide();
    // The palette holds a plain colour and the icon is drawn in one, so both are set again when
    // the appearance changes.
    followAppearance(this, [this] {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, Theme::background());
        setPalette(colours);
        setAutoFillBackground(true);
        m_back->setIcon(Symbols::icon("chevron.left"_sym, Theme::primaryDeep()));
    });

    connect(m_choice, &RouteChoice::routeChosen, this, &BrandWizardSheet::setStep);
    m_choice->refresh();
}

QWidget* BrandWizardSheet::makePickPane()
{
    auto* pane = new QWidget;
    QVBoxLayout* hero = m_choice->makeHero();
    hero->setContentsMargins(0, 26, 0, 0);

    auto* cardRow = new QHBoxLayout;
    cardRow->setContentsMargins(24, 0, 24, 0);
    cardRow->addWidget(m_choice->card());

    QWidget* tilesBox = m_choice->tiles();
    // The margins take 24 + 32 on each side: a pane 720 wide leaves the tiles 608, while one 1000
    // wide would leave 888 and the cap holds them at 640.
    tilesBox->setMaximumWidth(640);
    auto* tilesRow = new QHBoxLayout;
    tilesRow->setContentsMargins(32, 0, 32, 0);
    tilesRow->addWidget(tilesBox);

    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(24, 0, 24, 28);
    column->setSpacing(22);
    column->addLayout(hero);
    column->addLayout(cardRow);
    column->addLayout(tilesRow);
    column->addWidget(m_choice->manageList());
    // The layout can only align a widget it already holds, so this follows addWidget.
    column->setAlignment(m_choice->manageList(), Qt::AlignHCenter);
    column->addStretch(1);
    column->addSpacing(20);
    return pane;
}

void BrandWizardSheet::setStep(Step step)
{
    // The callback ends the dialog as accepted, while the close button rejects it, so the opener
    // can tell the two apart.
    m_choice->show(step, m_column, [this] { accept(); });
    m_back->setVisible(step != Step::pick);
    m_pickScroll->setVisible(step == Step::pick);
}

#include "moc_BrandWizardSheet.cpp"
