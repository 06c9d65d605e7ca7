/*
 * Puts the window's tool buttons in one row, the live-sync button at the leading edge and the
 * others behind a stretch, and paints the ground and divider beneath them. Buttons for a single
 * command are bound to a QAction of MainWindowActions, while the menu buttons hold a QMenu that
 * MainWindowActions fills on aboutToShow. The sync state goes from the store's signal through
 * followSync() into the live-sync button; colours are set in one followAppearance() callback. The
 * store and the actions are kept by reference and have to outlive the toolbar.
 */
#include "shell/views/MainToolbar.h"

#include "platform/icons/Symbols.h"
#include "shell/views/MainWindowActions.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "ui/BrandMark.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

// The live-sync indicator's face: the brand mark and the status dot.
class LiveSyncButton : public QToolButton
{
public:
    explicit LiveSyncButton(QWidget* parent) : QToolButton(parent) {}

    void setConnected(bool connected)
    {
        m_connected = connected;
        update();
    }

    // The width is the mark (18), the gap (6), the dot (7) and 8 of padding on both sides: 47 in
    // all. paintEvent() places its parts with the same numbers, so the two have to change
    // together.
    QSize sizeHint() const override { return {18 + 6 + 7 + 16, 30}; }

protected:
    // Replaces QToolButton's own painting altogether, so the ground under the pointer has to be
    // drawn here too.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::surfaceRecessed());
            painter.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        // Mark and dot are centred on this line: at a height of 30 it is 15, so the mark spans 6
        // to 24 and the dot 11.5 to 18.5.
        const qreal middle = height() / 2.0;
        BrandMark::paint(painter, QRectF(8, middle - 9, 18, 18), false, Qt::white);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_connected ? Theme::success() : Theme::textFaint());
        painter.drawEllipse(QRectF(8 + 18 + 6, middle - 3.5, 7, 7));
    }

private:
    bool m_connected = false;
};

// The default action supplies text, icon and tooltip and keeps them current. The accessible name
// is copied only once, so a button whose action changes its text needs it set again.
QToolButton* actionButton(QAction* action, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(16, 16));
    // Reached with Tab but not by a click, so pressing the button leaves the keyboard focus where
    // it was.
    button->setFocusPolicy(Qt::TabFocus);
    button->setAccessibleName(action->text());
    pointerCursor(button);
    return button;
}

// The menu starts empty and is a child of the button, because setMenu() does not take ownership.
// The caller connects aboutToShow to fill it.
QToolButton* menuButton(QWidget* parent, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    button->setAccessibleName(name);
    button->setMenu(new QMenu(button));
    pointerCursor(button);
    return button;
}

} // namespace

MainToolbar::MainToolbar(AppStore& store, MainWindowActions& actions, QWidget* parent)
    : QWidget(parent), m_store(store)
{
    setAccessibleName(Loc::shared().t(u"shell.toolbar"_s));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(4);

    auto* liveSync = new LiveSyncButton(this);
    liveSync->setPopupMode(QToolButton::InstantPopup);
    liveSync->setFocusPolicy(Qt::TabFocus);
    liveSync->setAccessibleName(Loc::shared().t(u"menu.liveSync"_s));
    liveSync->setMenu(new QMenu(liveSync));
    liveSync->setStyleSheet(u"QToolButton::menu-indicator { image: none; }"_s);
    pointerCursor(liveSync);
    m_liveSync = liveSync;
    connect(m_liveSync->menu(), &QMenu::aboutToShow, this,
            [this, &actions] { actions.fillLiveSyncMenu(m_liveSync->menu()); });
    row->addWidget(m_liveSync);
    row->addStretch(1);

    m_command = actionButton(actions.commandPalette(), this);
    m_search = actionButton(actions.search(), this);
    for (QToolButton* labelled : {m_command, m_search})
        labelled->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_new = menuButton(this, Loc::shared().t(u"menu.new"_s));
    // There is no default action behind this button, so its text and tooltip are set by hand.
    m_new->setText(m_new->accessibleName());
    m_new->setToolTip(Loc::shared().t(u"tip.new"_s));
    m_new->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_new->setStyleSheet(u"QToolButton::menu-indicator { image: none; }"_s);
    connect(m_new->menu(), &QMenu::aboutToShow, this,
            [this, &actions] { actions.fillNewMenu(m_new->menu()); });
    for (QToolButton* button : {m_command, m_search, m_new})
        row->addWidget(button);

    m_recordMeeting = actionButton(actions.recordMeeting(), this);
    m_floatingTimer = actionButton(actions.showFloatingTimer(), this);
    m_appearance = actionButton(actions.cycleAppearance(), this);
    m_refresh = actionButton(actions.refresh(), this);
    m_overflow = menuButton(this, Loc::shared().t(u"menu.accountAndMore"_s));
    m_overflow->setStyleSheet(u"QToolButton::menu-indicator { image: none; }"_s);
    connect(m_overflow->menu(), &QMenu::aboutToShow, this,
            [this, &actions] { actions.fillOverflowMenu(m_overflow->menu()); });
    for (QToolButton* button : {m_recordMeeting, m_floatingTimer, m_appearance, m_refresh, m_overflow})
        row->addWidget(button);

    connect(&store.sync(), &SyncArea::realtimeConnectedChanged, this, &MainToolbar::followSync);
    // Cycling the appearance changes the action's text, which the accessible name copied in
    // actionButton() does not follow.
    connect(&actions, &MainWindowActions::appearanceChanged, this,
            [this, &actions] { m_appearance->setAccessibleName(actions.cycleAppearance()->text()); });
    followAppearance(this, [this] {
        // These two have no action to bring an icon. The colour is part of the icon, so a new look
        // needs new icons.
        m_overflow->setIcon(Symbols::icon("person.crop.circle"_sym, Theme::textMuted()));
        m_new->setIcon(Symbols::icon("plus.circle.fill"_sym, Theme::textMuted()));
        // The labels and the ground under the pointer follow the look, as the icons do.
        for (QToolButton* button : findChildren<QToolButton*>()) {
            // Starting from the button's own palette keeps the roles not set here.
            QPalette palette = button->palette();
            palette.setColor(QPalette::ButtonText, Theme::textPrimary());
            palette.setColor(QPalette::WindowText, Theme::textPrimary());
            palette.setColor(QPalette::Button, Theme::surfaceRecessed());
            button->setPalette(palette);
        }
    });
    // The signal reports changes only, so the first state is read here, after m_liveSync has been
    // set.
    followSync();
}

void MainToolbar::followSync()
{
    const bool connected = m_store.sync().realtimeConnected();
    // The cast holds because the constructor puts nothing but a LiveSyncButton into m_liveSync.
    static_cast<LiveSyncButton*>(m_liveSync)->setConnected(connected);
    m_liveSync->setToolTip(Loc::shared().t(connected ? u"tip.liveSyncOn"_s : u"tip.liveSyncOff"_s));
}

void MainToolbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface());
    painter.setPen(Theme::divider());
    // bottomLeft() lies on the last pixel row, so the divider stays inside the widget: at a height
    // of 42 it is drawn at y = 41.
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}

#include "moc_MainToolbar.cpp"
