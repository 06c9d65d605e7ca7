/*
 * Builds the quick task form in its constructor and keeps it in step through refresh(), which runs
 * on title edits, project choices and store changes and recomputes the project name, the estimate
 * and whether the buttons are on. A save goes from save() through setSaving(true) into the
 * coroutine insertTask(), which sends the task, starts its timer if asked and then reports through
 * dismissed(). m_saving is the shared guard: it blocks a second save and keeps both buttons off
 * until the coroutine has ended.
 */
#include "timer/views/WidgetComposer.h"

#include "platform/icons/Symbols.h"
#include "store/AppStore.h"
#include "store/TaskBodies.h"
#include "text/Loc.h"
#include "text/TimerScreenTexts.h"
#include "ui/ButtonStyles.h"
#include "ui/MenuText.h"
#include "ui/PointerCursor.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace SymbolLiterals;

namespace {

// The language is read at each call, so labels filled in the constructor keep the language of that
// moment, while a text fetched in refresh() follows a later change.
QString widgetComposerUiText(const char* key)
{
    return timerScreenText(QString::fromLatin1(key), Loc::currentCode());
}

// True for an empty text as well. Tabs and Unicode space separators count as blank, such as
// U+00A0; a line break does not, as its category is a control character.
bool isBlankOnly(const QString& text)
{
    for (QChar c : text) {
        if (c != u'\t' && c.category() != QChar::Separator_Space)
            return false;
    }
    return true;
}

QLabel* sectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text.toUpper(), parent);
    applyTextStyle(label, Theme::systemFont(10, QFont::DemiBold), Theme::textMuted);
    return label;
}

// The project menu's face: a round mark, the project's name and a chevron.
class ProjectFace : public QAbstractButton
{
public:
    explicit ProjectFace(QWidget* parent) : QAbstractButton(parent)
    {
        setFont(Theme::systemFont(12, QFont::Medium));
        setFocusPolicy(Qt::StrongFocus);
        // Measures the font set above, so it has to come after setFont(); the 14 extra pixels
        // leave about 7 above and below the text.
        setFixedHeight(QFontMetrics(font()).height() + 14);
        pointerCursor(this);
        followAppearance(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards puts the centre of the 1-pixel border on pixel centres, which keeps
        // the line sharp and inside the widget under antialiasing.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath ground;
        ground.addRoundedRect(shape, 8, 8);
        painter.fillPath(ground, Theme::surfaceWarm());
        painter.setPen(QPen(hasFocus() ? Theme::primary() : Theme::divider(), 1));
        painter.drawPath(ground);
        const QRectF mark(10, height() / 2.0 - 7, 14, 14);
        QLinearGradient fill(mark.topLeft(), mark.bottomRight());
        fill.setColorAt(0, Theme::primarySoft());
        fill.setColorAt(1, Theme::primary.withOpacity(0.4));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(mark);
        const QRectF chevron(width() - 10 - 9, height() / 2.0 - 4.5, 9, 9);
        Symbols::paint(painter, "chevron.down"_sym, chevron, Theme::textFaint());
        // Leaves 8 pixels free on both sides of the name. In a face 296 wide the mark ends at 24
        // and the chevron starts at 277, so the name runs from 32 to 269; longer names are elided
        // there instead of running under the chevron.
        const QRectF name(mark.right() + 8, 0, chevron.left() - mark.right() - 16, height());
        painter.setPen(Theme::textPrimary());
        painter.setFont(font());
        painter.drawText(name, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideRight, int(name.width())));
    }
};

} // namespace

WidgetComposer::WidgetComposer(AppStore& store, AuthStore& auth, std::optional<QString> initialProjectId,
                               QWidget* parent)
    : QWidget(parent), m_store(store), m_auth(auth), m_projectId(std::move(initialProjectId))
{
    setFixedWidth(320);
    setAutoFillBackground(true);
    setAccessibleName(widgetComposerUiText("quickTask"));
    // The automatic fill paints the palette's Window role, so the callback replaces that one
    // colour and leaves the rest of the palette as it is.
    followAppearance(this, [this] {
        QPalette ground = palette();
        ground.setColor(QPalette::Window, Theme::surface());
        setPalette(ground);
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* mark = new QLabel(this);
    mark->setPixmap(Symbols::pixmap("plus.circle.fill"_sym, 14, Theme::primary(), devicePixelRatioF()));
    auto* heading = new QLabel(widgetComposerUiText("quickTask"), this);
    applyTextStyle(heading, Theme::systemFont(13, QFont::DemiBold), Theme::textPrimary);
    auto* close = new QToolButton(this);
    close->setAutoRaise(true);
    close->setIcon(Symbols::icon("xmark"_sym, Theme::textFaint()));
    close->setIconSize(QSize(10, 10));
    close->setAccessibleName(widgetComposerUiText("close"));
    close->setToolTip(widgetComposerUiText("close"));
    pointerCursor(close);
    header->addWidget(mark);
    header->addWidget(heading);
    header->addStretch();
    header->addWidget(close);
    column->addLayout(header);

    column->addWidget(sectionLabel(widgetComposerUiText("project"), this));
    m_projectFace = new ProjectFace(this);
    m_projectFace->setAccessibleName(widgetComposerUiText("project"));
    column->addWidget(m_projectFace);

    column->addWidget(sectionLabel(widgetComposerUiText("title"), this));
    m_title = new QLineEdit(this);
    m_title->setAccessibleName(widgetComposerUiText("title"));
    m_title->setPlaceholderText(widgetComposerUiText("titleHint"));
    QELTextFieldStyle::apply(m_title);
    column->addWidget(m_title);

    m_estimate = new QLabel(this);
    applyTextStyle(m_estimate, Theme::systemFont(10, QFont::DemiBold), Theme::primaryDeep);
    m_estimate->setAccessibleName(widgetComposerUiText("estimate"));
    m_estimate->setContentsMargins(8, 3, 8, 3);
    m_estimate->setAutoFillBackground(true);
    followAppearance(m_estimate, [label = m_estimate] {
        QPalette ground = label->palette();
        ground.setColor(QPalette::Window, Theme::highlight());
        label->setPalette(ground);
    });
    // The alignment keeps the tinted ground as wide as its text; without it the label would
    // stretch over the whole column.
    column->addWidget(m_estimate, 0, Qt::AlignLeft);

    auto* priorityRow = new QHBoxLayout;
    priorityRow->setSpacing(8);
    priorityRow->addWidget(sectionLabel(widgetComposerUiText("priority"), this));
    m_priority = new QELSegmentedPicker(this);
    m_priority->setAccessibleName(widgetComposerUiText("priority"));
    m_priority->setOptions(QList<std::pair<QString, TaskPriority>>{
        {widgetComposerUiText("priorityLow"), TaskPriority::low},
        {widgetComposerUiText("priorityMedium"), TaskPriority::medium},
        {widgetComposerUiText("priorityHigh"), TaskPriority::high}});
    // Stored as a TaskPriority because save() reads it back as that type. A save does not reset
    // it, so the next task starts with the priority last picked.
    m_priority->setSelection(QVariant::fromValue(TaskPriority::medium));
    priorityRow->addWidget(m_priority);
    priorityRow->addStretch();
    column->addLayout(priorityRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_add = new QPushButton(widgetComposerUiText("add"), this);
    GhostButtonStyle::apply(m_add);
    m_addAndStart = new QPushButton(widgetComposerUiText("addAndStart"), this);
    PrimaryButtonStyle::apply(m_addAndStart);
    m_addAndStart->setIcon(Symbols::icon("play.fill"_sym, Qt::white));
    m_addAndStart->setDefault(true);
    for (QPushButton* button : {m_add, m_addAndStart}) {
        button->setAccessibleName(button->text());
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }
    column->addLayout(buttons);

    // Only reports the close, with the project chosen at that moment or none. It neither hides the
    // form nor stops a save under way.
    connect(close, &QToolButton::clicked, this, [this] { emit dismissed(m_projectId); });
    connect(m_projectFace, &QAbstractButton::clicked, this, &WidgetComposer::showProjectMenu);
    connect(m_title, &QLineEdit::textChanged, this, &WidgetComposer::refresh);
    // Return adds the task without starting its timer.
    connect(m_title, &QLineEdit::returnPressed, this, [this] { save(false); });
    connect(m_add, &QPushButton::clicked, this, [this] { save(false); });
    connect(m_addAndStart, &QPushButton::clicked, this, [this] { save(true); });
    connect(&m_store.account(), &AccountData::projectsChanged, this, &WidgetComposer::refresh);
    connect(&m_store.tasks(), &TaskArea::tasksByProjectChanged, this, &WidgetComposer::refresh);
    // Sets the starting state once all the widgets exist: with an empty title both buttons are off
    // and the estimate is hidden.
    refresh();
}

void WidgetComposer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs at every show, 50 ms later. The title field is the timer's context object, so the call
    // is dropped if the field is destroyed first.
    QTimer::singleShot(50, m_title, [title = m_title] { title->setFocus(Qt::PopupFocusReason); });
}

void WidgetComposer::setProjectId(std::optional<QString> projectId)
{
    m_projectId = std::move(projectId);
    refresh();
}

// Archived projects are searched too, unlike in the menu, so a chosen project keeps its name after
// being archived. An id that matches no project gives the same prompt as no choice.
QString WidgetComposer::projectName() const
{
    if (m_projectId) {
        for (const Project& project : m_store.account().projects()) {
            if (project.id == *m_projectId)
                return project.name;
        }
    }
    return widgetComposerUiText("pickProject");
}

QString WidgetComposer::estimateText() const
{
    // isHidden() tells whether the label itself was hidden, whatever its parents' state, so the
    // answer also holds before the composer is on screen. The check is needed because a hidden
    // label keeps its last text.
    return m_estimate->isHidden() ? QString() : m_estimate->text();
}

void WidgetComposer::showProjectMenu()
{
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu must outlive this method; it deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const Project& project : m_store.account().projects()) {
        if (project.status == ProjectStatus::archived)
            continue;
        // The id is copied into the action because the store's project list may change while the
        // menu is open.
        menu->addAction(menuText(project.name), this, [this, id = project.id] { setProjectId(id); });
    }
    menu->popup(m_projectFace->mapToGlobal(QPoint(0, m_projectFace->height())));
}

void WidgetComposer::refresh()
{
    m_projectFace->setText(projectName());
    const QString title = m_title->text();
    std::optional<TaskArea::Estimate> estimate;
    // Counts UTF-16 units of the untrimmed title: "ab" asks for no estimate, "abc" does.
    if (title.size() >= 3)
        estimate = m_store.tasks().estimate(title);
    m_estimate->setVisible(estimate.has_value());
    if (estimate)
        m_estimate->setText(QStringLiteral("\u2726 ") + estimate->label());
    // Uses the same conditions as save(), which checks them again because Return in the title
    // field does not go through the buttons.
    const bool ready = !m_saving && m_projectId && !isBlankOnly(title);
    m_add->setEnabled(ready);
    m_addAndStart->setEnabled(ready);
}

// Shows the busy icon on both buttons or puts the idle ones back: none for m_add, the play mark
// for m_addAndStart. m_saving has to change before refresh(), which derives the enabled state from
// it.
void WidgetComposer::setSaving(bool saving)
{
    m_saving = saving;
    const QColor busy = Theme::textFaint();
    m_add->setIcon(saving ? Symbols::icon("arrow.clockwise"_sym, busy) : QIcon());
    m_addAndStart->setIcon(Symbols::icon(saving ? "arrow.clockwise"_sym : "play.fill"_sym, Qt::white));
    refresh();
}

void WidgetComposer::save(bool startTimer)
{
    // Return reaches here even while the buttons are off: one task per save.
    if (m_saving || !m_projectId)
        return;
    const QString title = m_title->text().trimmed();
    if (title.isEmpty() || isBlankOnly(title))
        return;
    // Copied so that the task goes to the project chosen now, even if another one is picked while
    // the save runs.
    const QString projectId = *m_projectId;
    // Must come before insertTask(): a QCoro task starts running at the call and may fail before
    // its first wait, and its setSaving(false) would then be overwritten, leaving the form busy
    // for good.
    setSaving(true);
    const auto priority = m_priority->selectionAs<TaskPriority>();
    insertTask(this, m_store, m_auth, projectId, title, priority, startTimer);
}

// Static, with the widget behind a QPointer, because the composer may be destroyed while the
// coroutine waits. The texts come by value so that they live in the coroutine's own frame; the
// store and the auth object are references and are used across the waits.
QCoro::Task<void> WidgetComposer::insertTask(QPointer<WidgetComposer> self, AppStore& store, AuthStore& auth,
                                             QString projectId, QString title, TaskPriority priority,
                                             bool startTimer)
{
    TaskInsert insert;
    insert.project_id = projectId;
    insert.title = title;
    insert.priority = priority;
    const std::optional<TaskItem> made = co_await store.tasks().createTask(insert, auth);
    if (!made) {
        // Turns the buttons back on and leaves the title, project and priority in place for
        // another try.
        if (self)
            self->setSaving(false);
        co_return;
    }
    // A task came back: the store is still there.
    if (startTimer)
        co_await store.tasks().startTimer(*made, auth);
    // Checked again because the composer may have gone during either wait; the task has been
    // created all the same.
    if (!self)
        co_return;
    // Triggers refresh() through textChanged while m_saving is still true, so the buttons stay
    // off.
    self->m_title->clear();
    // Passes the project the task was saved into, which may differ from m_projectId by now.
    emit self->dismissed(projectId);
    self->setSaving(false);
}

#include "moc_WidgetComposer.cpp"
