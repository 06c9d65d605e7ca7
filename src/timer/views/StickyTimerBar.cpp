/*
 * Shows the running task on a gradient strip and lets the user stop, complete or open it. Task and
 * project changes lead to followRunningTask, which looks the running task up again, fills the
 * labels and ends in refreshElapsed, which timer ticks also call. The button handlers ask the
 * store anew at each press instead of relying on what is displayed. Both stop buttons are enabled
 * in one place, enableStops, from the bar's own finishing flag and the timer's stopping state.
 */
#include "timer/views/StickyTimerBar.h"

#include "accounts/AuthStore.h"
#include "platform/icons/Symbols.h"
#include "store/AppStore.h"
#include "store/TimerStore.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TimerScreenTexts.h"
#include "timer/views/ProjectNameOf.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

using namespace SymbolLiterals;

namespace {

QString stickyTimerBarUiText(const char* key)
{
    return timerScreenText(QString::fromLatin1(key), Loc::currentCode());
}

// The ring with a dot that marks a running timer on the bar.
class RunningMark : public QWidget
{
public:
    explicit RunningMark(QWidget* parent) : QWidget(parent) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        painter.setPen(QPen(QColor(255, 255, 255, 102), 2));
        painter.drawEllipse(centre, 8, 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(centre, 4, 4);
    }
};

// A capsule with a symbol and a label: filled white (Stop) or outlined (Stop and mark done).
class TimerBarPill : public QAbstractButton
{
public:
    TimerBarPill(SymbolName symbol, bool filled, QWidget* parent)
        : QAbstractButton(parent), m_symbol(symbol), m_filled(filled)
    {
        setFont(Theme::systemFont(11, QFont::DemiBold));
        setFocusPolicy(Qt::TabFocus);
        pointerCursor(this);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // Left padding 10, symbol 11, gap 5, text, right padding 10: a text 60 wide gives 96.
        // paintEvent places symbol and text by the same numbers, so change them together.
        return {10 + 11 + 5 + metrics.horizontalAdvance(text()) + 10, metrics.height() + 10};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isEnabled() ? 1.0 : 0.5);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = shape.height() / 2;
        const QColor ink = m_filled ? Theme::rgb({184, 83, 15}) : QColor(Qt::white);
        if (m_filled) {
            QPainterPath pill;
            pill.addRoundedRect(shape, radius, radius);
            painter.fillPath(pill, Qt::white);
        } else {
            painter.setPen(QPen(QColor(255, 255, 255, 191), 1));
            painter.drawRoundedRect(shape, radius, radius);
        }
        if (hasFocus()) {
            painter.setPen(QPen(m_filled ? ink : QColor(Qt::white), 1.5, Qt::DotLine));
            painter.drawRoundedRect(shape.adjusted(2, 2, -2, -2), radius - 2, radius - 2);
        }
        const QRectF symbolBox(10, (height() - 11) / 2.0, 11, 11);
        Symbols::paint(painter, m_symbol, symbolBox, ink);
        painter.setPen(ink);
        painter.setFont(font());
        // Only the left edge matters: the symbol ends at 21, so the text starts at 26. The box
        // runs past the right side without effect, as the text is left-aligned.
        painter.drawText(QRectF(symbolBox.right() + 5, 0, width(), height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    SymbolName m_symbol;
    bool m_filled;
};

// A symbol alone, white at 85 %.
class SymbolOnlyButton : public QAbstractButton
{
public:
    SymbolOnlyButton(SymbolName symbol, QWidget* parent) : QAbstractButton(parent), m_symbol(symbol)
    {
        setFixedSize(20, 20);
        setFocusPolicy(Qt::TabFocus);
        pointerCursor(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, m_symbol, QRectF(rect()).adjusted(2, 2, -2, -2), QColor(255, 255, 255, 217));
        if (hasFocus()) {
            painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
            painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }

private:
    SymbolName m_symbol;
};

QLabel* whiteLabel(const QFont& font, int alpha, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(font);
    // QLabel guesses the format by default, so a title that looks like HTML would otherwise be
    // rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, alpha));
    label->setPalette(palette);
    return label;
}

} // namespace

StickyTimerBar::StickyTimerBar(AppStore& store, AuthStore& auth, TimerStore& timer, QWidget* parent)
    : QWidget(parent), m_store(store), m_auth(auth), m_timer(timer)
{
    setAccessibleName(stickyTimerBarUiText("runningTimer"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 7, 14, 7);
    row->setSpacing(12);

    row->addWidget(new RunningMark(this));
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    m_title = whiteLabel(Theme::systemFont(12, QFont::DemiBold), 255, this);
    m_project = whiteLabel(Theme::systemFont(10), 217, this);
    for (QLabel* line : {m_title, m_project}) {
        // Ignoring the width hint lets a long title be cut off instead of widening the bar and
        // pushing the clock and buttons out.
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        names->addWidget(line);
    }
    row->addLayout(names, 1);

    QFont clock = Theme::systemFont(14, QFont::DemiBold);
    // Equal digit widths keep the row from shifting as the clock's digits change; the style hint
    // guides the fallback when the family is not found.
    clock.setFamilies({QStringLiteral("monospace")});
    clock.setStyleHint(QFont::Monospace);
    m_elapsed = whiteLabel(clock, 255, this);
    m_elapsed->setAccessibleName(stickyTimerBarUiText("trackedTime"));
    row->addWidget(m_elapsed);

    m_stop = new TimerBarPill("stop.fill"_sym, true, this);
    m_complete = new TimerBarPill("checkmark"_sym, false, this);
    m_open = new SymbolOnlyButton("arrow.up.right.square.fill"_sym, this);
    row->addWidget(m_stop);
    row->addWidget(m_complete);
    row->addWidget(m_open);

    connect(m_stop, &QAbstractButton::clicked, this, &StickyTimerBar::stop);
    connect(m_complete, &QAbstractButton::clicked, this, &StickyTimerBar::stopAndComplete);
    connect(m_open, &QAbstractButton::clicked, this, &StickyTimerBar::openTask);
    connect(&m_store.tasks(), &TaskArea::tasksByProjectChanged, this, &StickyTimerBar::followRunningTask);
    // The second line shows the project's name, which can change while the task itself stays the
    // same.
    connect(&m_store.account(), &AccountData::projectsChanged, this, &StickyTimerBar::followRunningTask);
    connect(&m_timer, &TimerStore::tickNowChanged, this, &StickyTimerBar::refreshElapsed);
    connect(&m_timer, &TimerStore::startedAtChanged, this, &StickyTimerBar::refreshElapsed);
    connect(&m_timer, &TimerStore::stoppingChanged, this, &StickyTimerBar::enableStops);
    connect(&Loc::shared(), &Loc::langChanged, this, &StickyTimerBar::retranslate);
    // The signals report only later changes, so these three calls set the first texts, task and
    // button state.
    retranslate();
    followRunningTask();
    enableStops();
}

void StickyTimerBar::retranslate()
{
    const QString lang = Loc::currentCode();
    m_stop->setText(stickyTimerBarUiText("stop"));
    m_stop->setAccessibleName(stickyTimerBarUiText("stop"));
    m_complete->setText(timerText(QStringLiteral("stopAndComplete"), lang));
    m_complete->setAccessibleName(m_complete->text());
    m_complete->setToolTip(timerText(QStringLiteral("stopAndCompleteHelp"), lang));
    m_open->setToolTip(stickyTimerBarUiText("openThisTask"));
    m_open->setAccessibleName(stickyTimerBarUiText("openThisTask"));
    // The fixed sizes come from the text widths, so this must follow the setText calls; otherwise
    // a longer translation would be cut off.
    for (QAbstractButton* button : {m_stop, m_complete})
        button->setFixedSize(button->sizeHint());
}

void StickyTimerBar::followRunningTask()
{
    const std::optional<TaskItem> running = m_store.tasks().runningTask();
    // Visibility goes first because refreshElapsed returns early on a hidden bar; the other way
    // round, a newly started task would appear with the old clock text.
    setVisible(running.has_value());
    if (!running)
        return;
    m_title->setText(running->title);
    m_project->setText(projectNameOf(m_store, *running));
    m_storedSeconds = running->time_spent_seconds;
    refreshElapsed();
}

void StickyTimerBar::refreshElapsed()
{
    // isHidden reflects the bar's own setVisible and not its ancestors' state, so the clock keeps
    // up while just the window around it is hidden.
    if (isHidden())
        return;
    const QString text = m_timer.elapsedString(m_storedSeconds);
    if (text != m_elapsed->text())
        m_elapsed->setText(text);
}

void StickyTimerBar::stop()
{
    if (const std::optional<TaskItem> running = m_store.tasks().runningTask())
        m_store.tasks().stopTimer(*running, m_auth);
}

// Sends the status completed and makes no stopTimer call itself. The finishing flag keeps a second
// press from sending the write twice.
void StickyTimerBar::stopAndComplete()
{
    const std::optional<TaskItem> running = m_store.tasks().runningTask();
    if (!running || m_finishing)
        return;
    // Set before the coroutine starts: it runs at once up to its first suspension, and if it
    // finished without suspending, setting the flag afterwards would leave the buttons disabled.
    setFinishing(true);
    // Everything is passed as a parameter because parameters live in the coroutine's frame,
    // whereas captures would die with the temporary lambda at the end of this statement. The task
    // is copied, and the QPointer turns null if the bar is destroyed during the write. The task
    // area and auth are plain references and must outlive it.
    [](QPointer<StickyTimerBar> bar, TaskArea& tasks, TaskItem task, AuthStore& auth) -> QCoro::Task<void> {
        co_await tasks.setTaskStatus(task, TaskStatus::completed, auth);
        if (bar)
            bar->setFinishing(false);
    }(this, m_store.tasks(), *running, m_auth);
}

void StickyTimerBar::setFinishing(bool finishing)
{
    m_finishing = finishing;
    enableStops();
}

// The two conditions can overlap: if the status write returns while the timer still reports
// stopping, the buttons stay disabled until stoppingChanged leads here again.
void StickyTimerBar::enableStops()
{
    // While a stop is being saved its clock stands, and the run cannot be stopped again.
    const bool enabled = !m_finishing && !m_timer.isStopping();
    m_stop->setEnabled(enabled);
    m_complete->setEnabled(enabled);
}

// Opens the task by writing its ids into the store's view state; the bar emits no signal of its
// own for this.
void StickyTimerBar::openTask()
{
    const std::optional<TaskItem> running = m_store.tasks().runningTask();
    if (!running)
        return;
    m_store.view().setSelectedProjectId(running->project_id);
    m_store.view().setSelectedTaskId(running->id);
}

void StickyTimerBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient ground(0, 0, width(), 0);
    ground.setColorAt(0, Theme::primary());
    ground.setColorAt(1, Theme::primaryDeep());
    painter.fillRect(rect(), ground);
}

#include "moc_StickyTimerBar.cpp"
