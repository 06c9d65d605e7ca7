#include "timer/views/MenuBarView.h"

#include "accounts/AuthStore.h"
#include "platform/icons/Symbols.h"
#include "records/Clock.h"
#include "store/AppStore.h"
#include "store/TimerStore.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "text/TimerScreenTexts.h"
#include "timer/MenuBarFigures.h"
#include "timer/views/ProjectNameOf.h"
#include "timer/views/TripLiveLine.h"
#include "ui/BrandMark.h"
#include "ui/DividerLine.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace SymbolLiterals;

namespace {

QString menuBarViewUiText(const char* key)
{
    return timerScreenText(QString::fromLatin1(key), Loc::currentCode());
}

const QColor runGreen = Theme::rgb({34, 163, 85});
const QColor accent = Theme::rgb({232, 118, 26});

// A rounded ground in the text colour at a low opacity, as the tiles and the card use.
class Tile : public QWidget
{
public:
    Tile(qreal radius, qreal opacity, QWidget* parent) : QWidget(parent), m_radius(radius), m_opacity(opacity)
    {
        followAppearance(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        QColor fill = Theme::textPrimary();
        fill.setAlphaF(0.08 * m_opacity / 0.4);
        painter.fillPath(shape, fill);
    }

private:
    qreal m_radius;
    qreal m_opacity;
};

class Dot : public QWidget
{
public:
    Dot(int size, QWidget* parent) : QWidget(parent) { setFixedSize(size, size); }
    void setColour(const QColor& colour)
    {
        m_colour = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_colour;
};

// One action row: a symbol and a title across the window's width.
QPushButton* actionRow(SymbolName symbol, const QString& title, bool destructive, QWidget* parent)
{
    auto* row = new QPushButton(title, parent);
    row->setFlat(true);
    row->setFont(Theme::systemFont(12));
    const QColor ink = destructive ? Theme::danger() : Theme::textPrimary();
    row->setIcon(Symbols::icon(symbol, destructive ? Theme::danger() : Theme::textMuted()));
    row->setIconSize(QSize(11, 11));
    row->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; padding: 5px 8px; border: none; color: %1; "
                       "border-radius: 6px; } QPushButton:hover, QPushButton:focus { "
                       "background: %2; }")
            .arg(ink.name(), Theme::highlight().name()));
    row->setAccessibleName(title);
    pointerCursor(row);
    return row;
}

QString refreshReason()
{
    return QStringLiteral("Refresh now");
}

QLabel* text(const QString& content, const QFont& font, const ThemeColor& colour, QWidget* parent)
{
    auto* label = new QLabel(content, parent);
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, font, colour);
    return label;
}

} // namespace

MenuBarView::MenuBarView(AppStore& store, AuthStore& auth, TimerStore& timer, QWidget* parent)
    : QWidget(parent), m_store(store), m_auth(auth), m_timer(timer), m_dayTurn(new QTimer(this))
{
    setFixedWidth(320);
    setAutoFillBackground(true);
    setAccessibleName(menuBarViewUiText("appName"));
    followAppearance(this, [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Theme::surface());
        setPalette(palette);
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 11, 14, 11);
    header->setSpacing(8);
    header->addWidget(new BrandMark(18, false, Qt::white, this));
    header->addWidget(
        text(menuBarViewUiText("appName"), Theme::systemFont(13, QFont::DemiBold), Theme::textPrimary, this));
    header->addStretch();
    auto* dot = new Dot(6, this);
    m_syncDot = dot;
    m_syncLabel = text(QString(), Theme::systemFont(9, QFont::DemiBold), Theme::textMuted, this);
    m_syncLabel->setAccessibleName(menuBarViewUiText("liveSync"));
    header->addWidget(dot);
    header->addSpacing(-4);
    header->addWidget(m_syncLabel);
    column->addLayout(header);
    column->addWidget(dividerLine(this));

    m_states = new QStackedWidget(this);
    auto* signedOut =
        text(menuBarViewUiText("signInFromMain"), Theme::systemFont(12), Theme::textMuted, m_states);
    signedOut->setContentsMargins(14, 14, 14, 14);
    m_states->addWidget(signedOut);

    auto* signedIn = new QWidget(m_states);
    auto* inColumn = new QVBoxLayout(signedIn);
    inColumn->setContentsMargins(0, 0, 0, 0);
    inColumn->setSpacing(0);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(14, 14, 14, 14);
    content->setSpacing(12);

    m_card = new QStackedWidget(signedIn);
    auto* idle = new Tile(10, 0.35, m_card);
    auto* idleRow = new QHBoxLayout(idle);
    idleRow->setContentsMargins(12, 12, 12, 12);
    idleRow->setSpacing(7);
    auto* pause = new QLabel(idle);
    pause->setPixmap(Symbols::pixmap("pause.fill"_sym, 13, Theme::textMuted(), devicePixelRatioF()));
    idleRow->addWidget(pause);
    idleRow->addWidget(text(menuBarViewUiText("menuIdle"), Theme::systemFont(12), Theme::textMuted, idle));
    idleRow->addStretch();
    m_card->addWidget(idle);

    auto* running = new Tile(10, 0.5, m_card);
    auto* runningColumn = new QVBoxLayout(running);
    runningColumn->setContentsMargins(12, 12, 12, 12);
    runningColumn->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(5);
    auto* green = new Dot(7, running);
    green->setColour(runGreen);
    auto* runningLabel = new QLabel(menuBarViewUiText("runningTag"), running);
    runningLabel->setFont(Theme::systemFont(10, QFont::Bold));
    runningLabel->setStyleSheet(QStringLiteral("color: %1;").arg(runGreen.name()));
    m_runningProject = text(QString(), Theme::systemFont(10), Theme::textMuted, running);
    top->addWidget(green);
    top->addWidget(runningLabel);
    top->addStretch();
    top->addWidget(m_runningProject);
    m_runningTitle = text(QString(), Theme::systemFont(13, QFont::DemiBold), Theme::textPrimary, running);
    m_runningTitle->setMinimumWidth(1);
    auto* bottom = new QHBoxLayout;
    QFont clock = Theme::systemFont(24, QFont::Bold);
    clock.setFamilies({QStringLiteral("monospace")});
    m_elapsed = text(QString(), clock, Theme::textPrimary, running);
    m_elapsed->setAccessibleName(menuBarViewUiText("trackedTime"));
    auto* stop = new QPushButton(menuBarViewUiText("stop"), running);
    stop->setAccessibleName(menuBarViewUiText("stop"));
    stop->setIcon(Symbols::icon("stop.fill"_sym, Qt::white));
    stop->setIconSize(QSize(9, 9));
    stop->setFont(Theme::systemFont(11, QFont::DemiBold));
    stop->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 5px; "
                       "padding: 3px 8px; } QPushButton:focus { border: 1px solid white; }")
            .arg(accent.name()));
    pointerCursor(stop);
    bottom->addWidget(m_elapsed);
    bottom->addStretch();
    bottom->addWidget(stop);
    runningColumn->addLayout(top);
    runningColumn->addWidget(m_runningTitle);
    runningColumn->addLayout(bottom);
    m_card->addWidget(running);
    content->addWidget(m_card);
    m_tripBox = new QVBoxLayout;
    m_tripBox->setContentsMargins(0, 0, 0, 0);
    content->addLayout(m_tripBox);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const QStringList titles{menuBarViewUiText("figureToday"), menuBarViewUiText("figureEarnedToday"),
                             menuBarViewUiText("figureThisWeek"), menuBarViewUiText("figureEarnedWeek")};
    for (int index = 0; index < titles.size(); ++index) {
        auto* tile = new Tile(9, 0.4, signedIn);
        auto* lines = new QVBoxLayout(tile);
        lines->setContentsMargins(10, 9, 10, 9);
        lines->setSpacing(3);
        lines->addWidget(text(titles[index], Theme::systemFont(9, QFont::Bold), Theme::textFaint, tile));
        QFont valueFont = Theme::systemFont(16, QFont::Bold);
        auto* value = new QLabel(tile);
        value->setFont(valueFont);
        value->setAccessibleName(titles[index]);
        if (index % 2)
            value->setStyleSheet(QStringLiteral("color: %1;").arg(runGreen.name()));
        else
            applyTextStyle(value, valueFont, Theme::textPrimary);
        lines->addWidget(value);
        m_figures.append(value);
        grid->addWidget(tile, index / 2, index % 2);
    }
    content->addLayout(grid);
    inColumn->addLayout(content);
    inColumn->addWidget(dividerLine(signedIn));

    auto* actions = new QVBoxLayout;
    actions->setContentsMargins(8, 8, 8, 8);
    actions->setSpacing(1);
    QPushButton* openMain =
        actionRow("arrow.up.forward.app"_sym, menuBarViewUiText("openMainWindow"), false, signedIn);
    QPushButton* showFloating =
        actionRow("stopwatch"_sym, menuBarViewUiText("showFloatingWidget"), false, signedIn);
    QPushButton* refreshRow =
        actionRow("arrow.clockwise"_sym, menuBarViewUiText("refreshNow"), false, signedIn);
    QPushButton* signOut = actionRow("xmark"_sym, menuBarViewUiText("signOut"), true, signedIn);
    actions->addWidget(openMain);
    actions->addWidget(showFloating);
    actions->addWidget(refreshRow);
    actions->addSpacing(3);
    actions->addWidget(dividerLine(signedIn));
    actions->addSpacing(3);
    actions->addWidget(signOut);
    inColumn->addLayout(actions);
    m_states->addWidget(signedIn);
    column->addWidget(m_states);

    connect(openMain, &QPushButton::clicked, this, &MenuBarView::openMainWindowRequested);
    connect(showFloating, &QPushButton::clicked, this, &MenuBarView::showFloatingWidgetRequested);
    connect(refreshRow, &QPushButton::clicked, this, &MenuBarView::refreshNow);
    connect(signOut, &QPushButton::clicked, this, [this] { m_auth.signOut(); });
    connect(stop, &QPushButton::clicked, this, [this] {
        if (const std::optional<TaskItem> task = m_store.tasks().runningTask())
            m_store.tasks().stopTimer(*task, m_auth);
    });

    connect(&m_auth, &AuthStore::isSignedInChanged, this, &MenuBarView::refresh);
    connect(&m_store.sync(), &SyncArea::realtimeConnectedChanged, this, &MenuBarView::refresh);
    connect(&m_store.tasks(), &TaskArea::tasksByProjectChanged, this, &MenuBarView::refresh);
    connect(&m_store.account(), &AccountData::projectsChanged, this, &MenuBarView::refresh);
    connect(&m_store.entries(), &EntryArea::entriesByTaskChanged, this, &MenuBarView::refreshFigures);
    connect(&m_store.entries(), &EntryArea::recentEntriesChanged, this, &MenuBarView::refreshFigures);
    connect(&m_store, &AppStore::profileChanged, this, &MenuBarView::refreshFigures);
    connect(&m_timer, &TimerStore::tickNowChanged, this, &MenuBarView::refreshElapsed);
    connect(&m_timer, &TimerStore::startedAtChanged, this, &MenuBarView::refreshElapsed);
    connect(&m_store.trips(), &TripArea::tripsChanged, this, &MenuBarView::refreshTrip);
    m_dayTurn->setSingleShot(true);
    connect(m_dayTurn, &QTimer::timeout, this, &MenuBarView::refreshFigures);
    refresh();
    refreshTrip();
}

void MenuBarView::refreshTrip()
{
    const std::optional<Trip> trip = m_store.trips().tripInProgress();
    if (!trip) {
        delete m_tripLine;
        m_tripLine = nullptr;
        return;
    }
    if (m_tripLine) {
        m_tripLine->setTrip(*trip);
        return;
    }
    m_tripLine = new TripLiveLine(*trip, false, this);
    m_tripBox->addWidget(m_tripLine);
    m_tripLine->show();
    // A trip whose last update falls out of the window goes when the line's clock next fires.
    connect(m_tripLine, &TripLiveLine::ticked, this, &MenuBarView::refreshTrip, Qt::QueuedConnection);
}

QStringList MenuBarView::figureTexts() const
{
    QStringList texts;
    for (const QLabel* figure : m_figures)
        texts.append(figure->text());
    return texts;
}

QString MenuBarView::syncText() const
{
    return m_syncLabel->text();
}

void MenuBarView::refresh()
{
    const bool live = m_store.sync().realtimeConnected();
    static_cast<Dot*>(m_syncDot)->setColour(live ? runGreen : Theme::textMuted.withOpacity(0.5));
    m_syncLabel->setText(live ? menuBarViewUiText("syncLive") : menuBarViewUiText("syncPoll"));
    m_states->setCurrentIndex(m_auth.isSignedIn() ? 1 : 0);

    const std::optional<TaskItem> running = m_store.tasks().runningTask();
    m_card->setCurrentIndex(running ? 1 : 0);
    if (running) {
        m_runningProject->setText(projectNameOf(m_store, *running));
        m_runningTitle->setText(running->title);
        m_storedSeconds = running->time_spent_seconds;
        refreshElapsed();
    }
    refreshFigures();
}

void MenuBarView::refreshElapsed()
{
    if (m_card->currentIndex() == 0)
        return;
    const QString text = m_timer.elapsedString(m_storedSeconds);
    if (text != m_elapsed->text())
        m_elapsed->setText(text);
}

void MenuBarView::refreshFigures()
{
    const QList<TimeEntry> entries = MenuBarFigures::allEntries(m_store);
    const QDateTime now = Clock::now();
    const QString currency = MenuBarFigures::currency(m_store);
    const QDateTime today = MenuBarFigures::startOfToday(now);
    const QDateTime week = MenuBarFigures::startOfWeek(now);
    const QStringList values{formatHM(MenuBarFigures::sumSeconds(entries, today)),
                             formatMoney(MenuBarFigures::sumEarnings(m_store, entries, today), currency),
                             formatHM(MenuBarFigures::sumSeconds(entries, week)),
                             formatMoney(MenuBarFigures::sumEarnings(m_store, entries, week), currency)};
    for (int index = 0; index < m_figures.size(); ++index) {
        if (m_figures[index]->text() != values[index])
            m_figures[index]->setText(values[index]);
    }
    m_dayTurn->start(int(MenuBarFigures::msecsToNextDay(now)));
}

void MenuBarView::refreshNow()
{
    [](AppStore& store, AuthStore& auth) -> QCoro::Task<void> {
        const QPointer<SyncArea> sync(&store.sync());
        co_await store.sync().refreshAll(auth);
        if (sync && !sync->realtimeConnected())
            sync->realtime().reconnectNow(refreshReason());
    }(m_store, m_auth);
}

#include "moc_MenuBarView.cpp"
