#include "timer/views/FloatingWidget.h"

#include "accounts/AuthStore.h"
#include "store/AppStore.h"
#include "store/TimerStore.h"
#include "text/Loc.h"
#include "text/TimerScreenTexts.h"
#include "timer/TimerActions.h"
#include "timer/views/ProjectNameOf.h"
#include "timer/views/RoundIconButton.h"
#include "timer/views/StatusOrb.h"
#include "ui/ElidedLabel.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace SymbolLiterals;

namespace {

QString floatingWidgetUiText(const char* key)
{
    return timerScreenText(QString::fromLatin1(key), Loc::currentCode());
}

constexpr QMargins shadowRoom{12, 8, 12, 16};

QLabel* lineLabel(const QFont& font, const ThemeColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    applyTextStyle(label, font, colour);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A line of the card that ends with "…" where it does not fit.
ElidedLabel* elidedLine(const QFont& font, const ThemeColor& colour, QWidget* parent)
{
    auto* label = new ElidedLabel(parent);
    applyTextStyle(label, font, colour);
    return label;
}

QFont floatingWidgetMonospaced(qreal pixels, QFont::Weight weight)
{
    QFont font = Theme::systemFont(pixels, weight);
    font.setFamilies({QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace

FloatingWidget::FloatingWidget(AppStore& store, AuthStore& auth, TimerStore& timer, QWidget* parent)
    : QWidget(parent), m_store(store), m_auth(auth), m_timer(timer)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(cardRect().marginsAdded(shadowRoom).size());
    setAccessibleName(floatingWidgetUiText("runningTimer"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(shadowRoom.left() + 10, shadowRoom.top() + 8, shadowRoom.right() + 10,
                            shadowRoom.bottom() + 8);
    row->setSpacing(8);

    m_orb = new StatusOrb(this);
    row->addWidget(m_orb, 0, Qt::AlignVCenter);

    m_content = new QStackedWidget(this);
    auto* idle = new QWidget(m_content);
    auto* idleLines = new QVBoxLayout(idle);
    idleLines->setContentsMargins(0, 0, 0, 0);
    idleLines->setSpacing(1);
    idleLines->addStretch();
    ElidedLabel* idleTitle = elidedLine(Theme::systemFont(12, QFont::Medium), Theme::textMuted, idle);
    idleTitle->setText(floatingWidgetUiText("noTimerRunning"));
    ElidedLabel* idleHint = elidedLine(Theme::systemFont(10), Theme::textFaint, idle);
    idleHint->setText(floatingWidgetUiText("idleHint"));
    idleLines->addWidget(idleTitle);
    idleLines->addWidget(idleHint);
    idleLines->addStretch();

    auto* running = new QWidget(m_content);
    auto* runningLines = new QVBoxLayout(running);
    runningLines->setContentsMargins(0, 0, 0, 0);
    runningLines->setSpacing(1);
    m_title = elidedLine(Theme::systemFont(12, QFont::DemiBold), Theme::textPrimary, running);
    auto* details = new QHBoxLayout;
    details->setSpacing(6);
    m_project = elidedLine(Theme::systemFont(10), Theme::textMuted, running);
    QLabel* dot = lineLabel(Theme::systemFont(10), Theme::textFaint, running);
    dot->setText(QStringLiteral("\u00b7"));
    m_elapsed = lineLabel(floatingWidgetMonospaced(11, QFont::DemiBold), Theme::success, running);
    m_elapsed->setAccessibleName(floatingWidgetUiText("trackedTime"));
    // Long names give way, ending with "…"; the ticking time keeps its room.
    m_elapsed->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    details->addWidget(m_project);
    details->addWidget(dot);
    details->addWidget(m_elapsed);
    details->addStretch(1);
    runningLines->addStretch();
    runningLines->addWidget(m_title);
    runningLines->addLayout(details);
    runningLines->addStretch();

    m_content->addWidget(idle);
    m_content->addWidget(running);
    row->addWidget(m_content, 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(3);
    using Kind = RoundIconButton::Kind;
    auto* previous = new RoundIconButton("backward.frame.fill"_sym, floatingWidgetUiText("previousTask"),
                                         Kind::normal, this);
    m_play = new RoundIconButton("play.fill"_sym, floatingWidgetUiText("startSelectedTask"), Kind::prominent,
                                 this);
    auto* next =
        new RoundIconButton("forward.frame.fill"_sym, floatingWidgetUiText("nextTask"), Kind::normal, this);
    auto* newTask = new RoundIconButton("plus"_sym, floatingWidgetUiText("newTask"), Kind::normal, this);
    auto* search =
        new RoundIconButton("magnifyingglass"_sym, floatingWidgetUiText("searchTasks"), Kind::normal, this);
    auto* switcher = new RoundIconButton("list.bullet.rectangle"_sym, floatingWidgetUiText("switcher"),
                                         Kind::normal, this);
    auto* hide = new RoundIconButton("xmark"_sym, floatingWidgetUiText("hideWidget"), Kind::subtle, this);
    for (RoundIconButton* button : {previous, m_play, next, newTask, search, switcher, hide})
        actions->addWidget(button, 0, Qt::AlignVCenter);
    row->addLayout(actions);

    connect(previous, &QAbstractButton::clicked, this, [this] { stepTask(-1); });
    connect(m_play, &QAbstractButton::clicked, this, &FloatingWidget::togglePlay);
    connect(next, &QAbstractButton::clicked, this, [this] { stepTask(1); });
    connect(newTask, &QAbstractButton::clicked, this, &FloatingWidget::openComposer);
    connect(search, &QAbstractButton::clicked, this, [this] { openSwitcher(true); });
    connect(switcher, &QAbstractButton::clicked, this, [this] { openSwitcher(false); });
    connect(hide, &QAbstractButton::clicked, this, &FloatingWidget::hideWidget);

    connect(&m_store.tasks(), &TaskArea::tasksByProjectChanged, this, &FloatingWidget::followRunningTask);
    connect(&m_store.account(), &AccountData::projectsChanged, this, &FloatingWidget::followRunningTask);
    connect(&m_timer, &TimerStore::tickNowChanged, this, &FloatingWidget::refreshElapsed);
    connect(&m_timer, &TimerStore::startedAtChanged, this, &FloatingWidget::refreshElapsed);
    followAppearance(this);
    followRunningTask();
}

QRect FloatingWidget::cardRect()
{
    return QRect(shadowRoom.left(), shadowRoom.top(), 420, 68);
}

void FloatingWidget::setPickerProjectId(std::optional<QString> projectId)
{
    m_pickerProjectId = std::move(projectId);
}

void FloatingWidget::togglePlay()
{
    TimerActions::togglePlay(m_store, m_auth, m_pickerProjectId);
}

void FloatingWidget::stepTask(int direction)
{
    TimerActions::stepTask(m_store, m_auth, m_pickerProjectId, direction);
}

void FloatingWidget::hideWidget()
{
    emit hideRequested();
}

std::optional<QString> FloatingWidget::runningOrSelectedProject() const
{
    if (const std::optional<TaskItem> running = m_store.tasks().runningTask())
        return running->project_id;
    return m_store.view().selectedProjectId();
}

void FloatingWidget::openComposer()
{
    if (const std::optional<TaskItem> running = m_store.tasks().runningTask())
        m_pickerProjectId = running->project_id;
    else if (!m_pickerProjectId)
        m_pickerProjectId = m_store.view().selectedProjectId();
    emit composerRequested(m_pickerProjectId);
}

void FloatingWidget::openSwitcher(bool focusSearch)
{
    m_pickerProjectId = runningOrSelectedProject();
    emit switcherRequested(focusSearch);
}

void FloatingWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.bind(m_store.tasks().runningTask());
    m_pickerProjectId = runningOrSelectedProject();
    followRunningTask();
}

void FloatingWidget::followRunningTask()
{
    const std::optional<TaskItem> running = m_store.tasks().runningTask();
    if (isVisible())
        m_timer.bind(running);
    m_orb->setRunning(running.has_value());
    m_content->setCurrentIndex(running ? 1 : 0);
    if (running) {
        m_play->setSymbol("pause.fill"_sym, floatingWidgetUiText("stopTimer"));
        m_title->setText(running->title);
        const QString projectName = projectNameOf(m_store, *running);
        m_project->setText(projectName);
        m_project->setVisible(!projectName.isEmpty());
        m_storedSeconds = running->time_spent_seconds;
    } else {
        m_play->setSymbol("play.fill"_sym, floatingWidgetUiText("startSelectedTask"));
        m_storedSeconds = 0;
    }
    refreshElapsed();
}

void FloatingWidget::refreshElapsed()
{
    if (m_content->currentIndex() == 0)
        return;
    const QString text = m_timer.elapsedString(m_storedSeconds);
    if (text != m_elapsed->text())
        m_elapsed->setText(text);
}

void FloatingWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A soft shadow 4 points down, built from widening translucent outlines.
    const QColor shadow = Theme::warmShadow();
    for (int spread = 12; spread > 0; spread -= 2) {
        QColor layer = shadow;
        layer.setAlphaF(shadow.alphaF() * (1.0 - spread / 13.0) * 0.9);
        QPainterPath blur;
        blur.addRoundedRect(
            card.translated(0, 4).adjusted(-spread / 2.0, -spread / 2.0, spread / 2.0, spread / 2.0),
            14 + spread / 2.0, 14 + spread / 2.0);
        painter.fillPath(blur, layer);
    }
    QPainterPath shape;
    shape.addRoundedRect(card, 14, 14);
    QLinearGradient ground(card.topLeft(), card.bottomRight());
    ground.setColorAt(0, Theme::surfaceWarm());
    ground.setColorAt(1, Theme::surface());
    painter.fillPath(shape, ground);
    painter.setPen(QPen(Theme::divider(), 1));
    painter.drawPath(shape);
}

#include "moc_FloatingWidget.cpp"
