/*
 * Builds a scrolling page that lists coding sessions by day and then by folder. The header is made
 * once, while redraw() throws away what lies below it and rebuilds it from the present state of
 * the watcher and the store. Between rebuilds the page itself keeps which groups and folders are
 * open, how many loads are running and the open review. Change signals and the expand buttons go
 * through scheduleRedraw(), which joins several requests into one. reload() refreshes the
 * sessions, and scans if it can, around those redraws. header() has to run before the first
 * redraw(), which writes to the widgets it stores.
 */
#include "sessions/views/AISessionsView.h"

#include "accounts/AuthStore.h"
#include "records/Clock.h"
#include "sessions/ClaudeWatcher.h"
#include "sessions/SessionGroups.h"
#include "sessions/TrackingSettings.h"
#include "sessions/views/SegmentPreviewSheet.h"
#include "sessions/views/SessionRowList.h"
#include "sessions/views/SessionViewKit.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "text/Formats.h"
#include "ui/ButtonStyles.h"
#include "ui/Card.h"
#include "ui/ElidedLabel.h"
#include "ui/MenuText.h"
#include "ui/PointerCursor.h"
#include "ui/QELToggle.h"
#include "ui/SheetChrome.h"
#include "ui/SymbolView.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;
using SessionViewKit::text;

namespace {

const QString todayKey = u"groupToday"_s;
const QString yesterdayKey = u"groupYesterday"_s;

// The returned key has two uses: it names the group's open or closed state in m_expandedBuckets,
// and groupHeading() passes it to text() to get the heading. The return after the switch covers a
// value outside the four cases; leaving out a default lets a compiler warn when a new day kind is
// added.
QString groupKey(SessionGroups::Day day)
{
    switch (day) {
    case SessionGroups::Day::today:
        return todayKey;
    case SessionGroups::Day::yesterday:
        return yesterdayKey;
    case SessionGroups::Day::earlierThisWeek:
        return u"groupWeek"_s;
    case SessionGroups::Day::older:
        return u"groupOlder"_s;
    }
    return todayKey;
}

// The weight comes before the wrap flag, so a wrapping label of normal weight has to spell out
// QFont::Normal first.
QLabel* aiSessionsViewPlain(const QString& shown, qreal size, const ThemeColor& color,
                            QFont::Weight weight = QFont::Normal, bool wrap = false)
{
    return SheetChrome::text(shown, Theme::systemFont(size, weight), color, wrap);
}

// A small round dot in a theme colour.
class Dot : public QWidget
{
public:
    Dot() { setFixedSize(8, 8); }
    void setColor(const ThemeColor& color)
    {
        // The colour is kept as a ThemeColor and called in paintEvent(), so each paint asks for
        // its present value. The update() is needed because storing a new colour does not repaint
        // by itself.
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color());
        painter.drawEllipse(rect());
    }

private:
    ThemeColor m_color = Theme::textFaint;
};

// A small pill-shaped label.
QLabel* pill(const QString& shown, const ThemeColor& ink, const ThemeColor& ground)
{
    QLabel* label = aiSessionsViewPlain(shown, 10, ink, QFont::DemiBold);
    label->setContentsMargins(8, 3, 8, 3);
    // Both the label pointer and the ground colour are captured by value, as the parameter
    // references end with this call while the function may run again later. The style sheet holds
    // a fixed colour name, so it has to be written anew to show another colour.
    followAppearance(label, [label, ground] {
        label->setStyleSheet(u"background: %1; border-radius: 8px;"_s.arg(ground().name()));
    });
    return label;
}

// A day group's heading: the whole row is one button, the chevron, the label
// in capitals, and at the right the group's folders and active time.
class GroupHeading : public QAbstractButton
{
public:
    // The summary is kept as the button's own text and the label as a member, and paintEvent()
    // draws the two at opposite ends of the row. The open state is fixed for the heading's life: a
    // click changes the page's set, and the next redraw makes a new heading with the other
    // chevron.
    GroupHeading(bool open, QString label, QString summary) : m_open(open), m_label(std::move(label))
    {
        setText(summary);
        setAccessibleDescription(summary);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(30);
        pointerCursor(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The row is inset by 4 at each side. At the fixed height of 30 the centre is y = 14, so
        // the chevron's box of 10 starts at y = 9, and the label starts at x = 22, which is 4 +
        // 18.
        const QRect area = rect().adjusted(4, 0, -4, 0);
        Symbols::icon(m_open ? "chevron.down"_sym : "chevron.right"_sym, Theme::textMuted())
            .paint(&painter, QRect(area.left(), area.center().y() - 5, 10, 10));
        painter.setFont(Theme::systemFont(11, QFont::DemiBold));
        painter.setPen(Theme::textMuted());
        painter.drawText(area.adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_label);
        QFont summary = Theme::systemFont(11, QFont::DemiBold);
        summary.setFamily(u"monospace"_s);
        painter.setFont(summary);
        painter.setPen(Theme::primaryDeep());
        painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter, text());
        // The button paints itself entirely, so keyboard focus has to be drawn here too. The
        // half-pixel inset centres the one-pixel line on the outermost pixels instead of letting
        // half of it fall outside the widget.
        if (hasFocus()) {
            painter.setPen(QPen(Theme::primary(), 1));
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        }
    }

private:
    bool m_open;
    QString m_label;
};

} // namespace

AISessionsView::AISessionsView(ClaudeWatcher& watcher, AppStore& store, AuthStore& auth, QWidget* parent)
    : QWidget(parent)
    , m_watcher(watcher)
    , m_store(store)
    , m_auth(auth)
    , m_expandedBuckets{todayKey, yesterdayKey}
{
    setAccessibleName(text(u"pageTitle"_s));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 22, 28, 28);
    column->setSpacing(14);
    column->addWidget(header());
    auto* body = new QWidget;
    // redraw() empties and refills this inner layout alone, which is why the header sits outside
    // it and keeps its widgets.
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(12);
    column->addWidget(body);
    column->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget(), which turns the background fill on for the widget it is
    // given. With the viewport and the content both unfilled, the gradient from paintEvent() shows
    // through.
    content->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // One change in the watcher or the projects may come with others, so both signals ask for a
    // joined redraw rather than rebuilding at once.
    connect(&watcher, &ClaudeWatcher::changed, this, &AISessionsView::scheduleRedraw);
    connect(&store.account(), &AccountData::projectsChanged, this, &AISessionsView::scheduleRedraw);
    // The direct call fills the page before it is first shown; showEvent() then starts the load.
    redraw();
}

const QList<qint64>& AISessionsView::idleGapChoices()
{
    // The values are seconds, each a whole number of minutes, because the menu shows them divided
    // by 60: 300 becomes 5 and 3600 becomes 60. The list is static, so the returned reference
    // stays valid.
    static const QList<qint64> choices{300, 600, 900, 1200, 1800, 3600};
    return choices;
}

void AISessionsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The gradient spans the page's visible height, not the length of the content, so it stays
    // still while the cards scroll over it.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, Theme::surfaceWarm());
    gradient.setColorAt(1, Theme::surfaceRecessed());
    painter.fillRect(rect(), gradient);
}

void AISessionsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored.
    // Those keep the open groups and do not reload; a show made by the program resets both sets
    // and starts a new load.
    if (!event->spontaneous()) {
        m_expandedBuckets = {todayKey, yesterdayKey};
        m_expandedCwds.clear();
        reload();
    }
}

QCoro::Task<void> AISessionsView::reload()
{
    // The guard covers the page and the watcher, as either may be gone when an awaited call
    // resumes. It is tested after each co_await and before a member is touched; when it fails, the
    // count needs no lowering because nothing more is done with the page.
    const Alive alive(this, &m_watcher);
    // A count rather than a flag, since loads may overlap. If Rescan is pressed during the first
    // load the count goes 1, 2, 1, 0, and isLoading() stays true until the last one ends.
    ++m_loads;
    scheduleRedraw();
    co_await m_watcher.loadLiveSessions();
    if (!alive)
        co_return;
    // The sessions are read whether or not tracking is on. The scan needs tracking on and both
    // pointers set, since they are dereferenced in the call.
    if (m_watcher.enabled() && m_watcher.app() && m_watcher.auth()) {
        co_await m_watcher.scan(*m_watcher.app(), *m_watcher.auth());
        if (!alive)
            co_return;
    }
    --m_loads;
    scheduleRedraw();
}

void AISessionsView::scheduleRedraw()
{
    if (m_redrawPending)
        return;
    // Requests that arrive while one is pending are dropped, as the coming redraw reads the newest
    // state anyway. The zero timer runs it from the event loop, after the click handler that asked
    // has returned, which matters because redraw() deletes the clicked button. Clearing the flag
    // first lets a request made during redraw() schedule another.
    m_redrawPending = true;
    QTimer::singleShot(0, this, [this] {
        m_redrawPending = false;
        redraw();
    });
}

QWidget* AISessionsView::header()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    titleLine->addWidget(new SymbolView("brain"_sym, 20, Theme::primaryDeep));
    titleLine->addWidget(aiSessionsViewPlain(text(u"pageTitle"_s), 22, Theme::textPrimary, QFont::Bold));
    auto* dot = new Dot;
    m_dot = dot;
    titleLine->addWidget(dot);
    titleLine->addStretch(1);
    left->addLayout(titleLine);
    left->addWidget(
        aiSessionsViewPlain(text(u"pageSubtitle"_s), 12.5, Theme::textMuted, QFont::Normal, true));
    row->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    right->setAlignment(Qt::AlignTop | Qt::AlignRight);
    m_switch = new QELToggle;
    m_switch->setAccessibleName(text(u"trackSwitch"_s));
    // The click goes to the watcher alone; redraw() later sets the switch from
    // m_watcher.enabled(), so the watcher's state decides what is shown.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) { m_watcher.setEnabled(on); });
    right->addWidget(m_switch, 0, Qt::AlignRight);
    m_caption = aiSessionsViewPlain(QString(), 10, Theme::textMuted, QFont::DemiBold);
    right->addWidget(m_caption, 0, Qt::AlignRight);
    m_rescan = new QPushButton(text(u"rescan"_s));
    GhostButtonStyle::apply(m_rescan);
    m_rescan->setAccessibleName(m_rescan->text());
    connect(m_rescan, &QPushButton::clicked, this, [this] { reload(); });
    right->addWidget(m_rescan, 0, Qt::AlignRight);
    row->addLayout(right);
    return bar;
}

void AISessionsView::redraw()
{
    const bool on = m_watcher.enabled();
    // The member is a plain QWidget pointer because Dot is local to this source file. The cast
    // holds as long as header() is what sets it, since it stores a Dot there.
    static_cast<Dot*>(m_dot)->setColor(on ? Theme::success : Theme::textFaint);
    m_dot->setToolTip(text(on ? u"trackOnTitle"_s : u"trackOffTitle"_s));
    m_switch->setOn(on);
    m_caption->setText(text(on ? u"captionOn"_s : u"captionOff"_s).toUpper());
    m_rescan->setIcon(isLoading() ? Symbols::icon("arrow.clockwise"_sym, Theme::primaryDeep()) : QIcon());

    // takeAt() hands the layout item over to the caller and does not delete the widget in it, so
    // both are deleted here, the widget first because it is reached through the item.
    while (QLayoutItem* item = m_body->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Shown at once, not on the next turn as a layout would, so the page never draws half built.
    const auto add = [this](QWidget* part) {
        m_body->addWidget(part);
        part->setVisible(true);
    };
    const QList<ParsedSession>& live = m_watcher.liveSessions();
    // The empty message replaces the whole body, but not while a load is running, when an empty
    // list may just mean that nothing has been read yet. In that case the code goes on to the
    // today card.
    if (live.isEmpty() && !isLoading()) {
        add(messageCard("sparkles"_sym, Theme::primary, text(u"emptyTitle"_s), text(u"emptyText"_s)));
        return;
    }
    if (on && m_watcher.pathMappings().isEmpty())
        add(messageCard("lightbulb.fill"_sym, Theme::accent, text(u"hintTitle"_s), text(u"hintText"_s)));
    add(todayCard());
    for (const SessionGroups::DayGroup& group : SessionGroups::dayGroups(live, Clock::now())) {
        const QString key = groupKey(group.day);
        // A closed group still gets its heading, so that it can be opened again, but its folder
        // cards are not built at all.
        const bool open = m_expandedBuckets.contains(key);
        add(groupHeading(key, group.sessions, open));
        if (!open)
            continue;
        for (const SessionGroups::FolderGroup& folder : SessionGroups::folderGroups(group.sessions))
            add(folderCard(folder.cwd, folder.sessions));
    }
}

QWidget* AISessionsView::messageCard(SymbolName symbol, const ThemeColor& color, const QString& title,
                                     const QString& body)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new SymbolView(symbol, 20, color), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(aiSessionsViewPlain(title, 14, Theme::textPrimary, QFont::DemiBold));
    texts->addWidget(aiSessionsViewPlain(body, 12, Theme::textMuted, QFont::Normal, true));
    row->addLayout(texts, 1);
    return new Card(content);
}

QWidget* AISessionsView::todayCard()
{
    const SessionGroups::TodayFigures today =
        SessionGroups::todayFigures(m_watcher.liveSessions(), Clock::now());
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    // Each figure is a caption, a value and a colour, and the order here is the order on screen.
    // The active time turns to the success colour from one second on, so zero stays in the plain
    // text colour.
    const QList<std::tuple<QString, QString, ThemeColor>> figures{
        {text(u"statToday"_s), formatHM(today.activeSeconds),
         today.activeSeconds >= 1 ? Theme::success : Theme::textPrimary},
        {text(u"statSessions"_s), QString::number(today.sessions), Theme::textPrimary},
        {text(u"statRepos"_s), QString::number(today.repos), Theme::textPrimary},
        {text(u"statPrompts"_s), QString::number(today.prompts), Theme::textPrimary},
        {text(u"statIdleGap"_s),
         text(u"minutes"_s, {{u"n"_s, QString::number(SessionGroups::idleGapMinutes())}}),
         Theme::textPrimary}};
    // A divider goes before each figure but the first, so five figures get four dividers.
    for (qsizetype i = 0; i < figures.size(); ++i) {
        if (i > 0)
            row->addWidget(SessionViewKit::statDivider());
        const auto& [caption, value, color] = figures[i];
        row->addWidget(SessionViewKit::stat(caption, value, color));
    }
    row->addStretch(1);
    auto* menu = new QMenu;
    for (const qint64 seconds : idleGapChoices()) {
        menu->addAction(text(u"minutes"_s, {{u"n"_s, QString::number(seconds / 60)}}), this,
                        [this, seconds] { pickIdleGap(seconds); });
    }
    QPushButton* tune =
        SessionViewKit::menuButton("slider.horizontal.3"_sym, text(u"tune"_s), text(u"tune"_s), menu);
    tune->setToolTip(text(u"tuneHelp"_s));
    row->addWidget(tune);
    return new Card(content);
}

void AISessionsView::pickIdleGap(qint64 seconds)
{
    // The new gap is set before reload() starts, so the sessions are read again with it in place.
    m_watcher.setIdleGap(seconds);
    redraw();
    reload();
}

QWidget* AISessionsView::groupHeading(const QString& label, const QList<ParsedSession>& sessions, bool open)
{
    qint64 active = 0;
    for (const ParsedSession& session : sessions)
        active += session.activeSeconds;
    const qint64 repos = SessionGroups::repoCount(sessions);
    // The repo count picks the singular or plural text, so 1 takes groupOneRepo while 0 and 2 take
    // groupManyRepos. The label is a text key until text() turns it into words.
    auto* button = new GroupHeading(open, text(label).toUpper(),
                                    text(repos == 1 ? u"groupOneRepo"_s : u"groupManyRepos"_s,
                                         {{u"n"_s, QString::number(repos)}, {u"time"_s, formatHM(active)}}));
    button->setAccessibleName(text(label));
    connect(button, &QAbstractButton::clicked, this, [this, label] {
        // QSet::remove() returns true if the key was there, so this one test toggles: an open
        // group is closed, and a closed one is put in the set.
        if (!m_expandedBuckets.remove(label))
            m_expandedBuckets.insert(label);
        scheduleRedraw();
    });
    return button;
}

QWidget* AISessionsView::folderCard(const QString& cwd, const QList<ParsedSession>& sessions)
{
    qint64 active = 0, span = 0;
    for (const ParsedSession& session : sessions) {
        active += session.activeSeconds;
        // The span adds each session's own length from start to end, so gaps between sessions do
        // not count: 9:00 to 10:00 and 11:00 to 11:30 give 3600 + 1800 = 5400 seconds. Each length
        // is cut to whole seconds before it is added.
        span += session.startedAt.msecsTo(session.endedAt) / 1000;
    }
    auto* content = new QWidget;
    content->setAccessibleName(cwd);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new SymbolView("folder.fill"_sym, 14, Theme::primary), 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    auto* name = new ElidedLabel;
    // Eliding in the middle keeps both ends of a long folder name readable, and the tooltip gives
    // the full path.
    name->setElideMode(Qt::ElideMiddle);
    applyTextStyle(name, Theme::systemFont(14, QFont::DemiBold), Theme::textPrimary);
    name->setText(ClaudeWatcher::folderName(cwd));
    name->setToolTip(cwd);
    names->addWidget(name);
    QFont mono = Theme::systemFont(11);
    mono.setFamily(u"monospace"_s);
    names->addWidget(SessionViewKit::folderPath(cwd, mono, Theme::textMuted));
    head->addLayout(names, 1);
    head->addWidget(
        pill(text(u"active"_s, {{u"time"_s, formatHM(active)}}), Theme::success, Theme::successSoft), 0,
        Qt::AlignTop);
    head->addWidget(
        pill(text(u"span"_s, {{u"time"_s, formatHM(span)}}), Theme::textMuted, Theme::surfaceRecessed), 0,
        Qt::AlignTop);
    column->addLayout(head);

    const QHash<QString, QString> mappings = m_watcher.pathMappings();
    const QList<Project>& projects = m_store.account().projects();
    const auto mapped = std::find_if(projects.begin(), projects.end(), [&](const Project& project) {
        return project.id == mappings.value(cwd);
    });
    auto* mapping = new QHBoxLayout;
    mapping->setSpacing(6);
    // Both tests are needed: the folder must have a mapping, and the mapped project must still be
    // in the list. The find above compares with a default string when the folder has no mapping,
    // so its result alone does not prove one.
    if (mappings.contains(cwd) && mapped != projects.end()) {
        mapping->addWidget(new SymbolView("link"_sym, 12, Theme::success));
        mapping->addWidget(
            aiSessionsViewPlain(text(u"logsTo"_s, {{u"name"_s, mapped->name}}), 12, Theme::primaryDeep));
    } else {
        mapping->addWidget(new SymbolView("exclamationmark.triangle.fill"_sym, 12, Theme::accent));
        mapping->addWidget(aiSessionsViewPlain(text(u"notMapped"_s), 12, Theme::textMuted));
    }
    mapping->addStretch(1);
    // This looks at the mapping alone. A folder mapped to a project that is no longer listed is
    // shown as not mapped, yet its button offers a change. The folder is added to the accessible
    // name because the same button title occurs on many cards.
    const QString mapTitle = text(mappings.contains(cwd) ? u"change"_s : u"map"_s);
    mapping->addWidget(SessionViewKit::menuButton("arrow.right.circle.fill"_sym, mapTitle,
                                                  mapTitle + u' ' + SessionGroups::homeShortened(cwd),
                                                  mappingMenu(cwd, nullptr)));
    column->addLayout(mapping);

    // The open state is kept by folder path alone, so a folder that appears under two days is
    // expanded or cut short in both.
    const bool expanded = m_expandedCwds.contains(cwd);
    // At most three sessions are shown until the folder is expanded. With five sessions the card
    // lists the first three and the button below names the total, 5, not the two left out; with
    // three or fewer there is no button.
    auto* rows = new SessionRowList(expanded ? sessions : sessions.mid(0, sessionsPerCwdCap));
    rows->setAccessibleName(SessionGroups::homeShortened(cwd));
    connect(rows, &SessionRowList::menuRequested, this,
            [this](const ParsedSession& session, const QPoint& at) {
                QMenu* menu = sessionMenu(session, this);
                // Each request builds a new menu with the page as its parent, so without this the
                // closed menus would pile up until the page is destroyed. popup() returns at once,
                // so the menu cannot be deleted here.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(at);
            });
    column->addWidget(rows);
    if (sessions.size() > sessionsPerCwdCap) {
        auto* more =
            new QPushButton(expanded ? text(u"showFewer"_s)
                                     : text(u"showAll"_s, {{u"n"_s, QString::number(sessions.size())}}));
        more->setIcon(Symbols::icon(expanded ? "chevron.up"_sym : "chevron.down"_sym, Theme::primaryDeep()));
        GhostButtonStyle::apply(more);
        more->setAccessibleName(more->text() + u' ' + SessionGroups::homeShortened(cwd));
        connect(more, &QPushButton::clicked, this, [this, cwd] {
            if (!m_expandedCwds.remove(cwd))
                m_expandedCwds.insert(cwd);
            scheduleRedraw();
        });
        column->addWidget(more, 0, Qt::AlignLeft);
    }
    return new Card(content);
}

QMenu* AISessionsView::mappingMenu(const QString& cwd, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->addAction(menuText(text(u"createNamed"_s, {{u"name"_s, ClaudeWatcher::folderName(cwd)}})), this,
                    [this, cwd] { m_watcher.createProjectAndMap(cwd, m_store, m_auth); });
    menu->addSeparator();
    for (const Project& project : m_store.account().projects()) {
        if (project.status == ProjectStatus::archived)
            continue;
        // The id is copied because the action runs later, when the reference to the project may no
        // longer be valid. Labels that hold a project or folder name go through menuText(), as
        // QMenu reads an ampersand as a shortcut mark.
        const QString id = project.id;
        menu->addAction(menuText(text(u"mapTo"_s, {{u"name"_s, project.name}})), this, [this, cwd, id] {
            m_watcher.mapPath(cwd, id);
            reload();
        });
    }
    if (m_watcher.pathMappings().contains(cwd)) {
        menu->addSeparator();
        // Passing no project to mapPath() takes the mapping away, so the action is offered just
        // for a folder that has one. Unlike mapping to a project, this and ignoring the folder
        // start no reload here.
        menu->addAction(text(u"removeMapping"_s), this,
                        [this, cwd] { m_watcher.mapPath(cwd, std::nullopt); });
    }
    menu->addSeparator();
    menu->addAction(text(u"ignoreFolder"_s), this, [this, cwd] { m_watcher.dismissPath(cwd); });
    return menu;
}

QMenu* AISessionsView::sessionMenu(const ParsedSession& session, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->addAction(menuText(text(u"createNamed"_s, {{u"name"_s, ClaudeWatcher::folderName(session.cwd)}})),
                    this,
                    [this, session] { m_watcher.createProjectAndLogSession(session, m_store, m_auth); });
    menu->addSeparator();
    // A session with no segments or one counts as 1, which agrees with the choice of text below:
    // sizes 0 and 1 take reviewToOne, and 3 takes reviewToMany with n = 3.
    const qint64 count = session.segments.size() < 2 ? 1 : session.segments.size();
    for (const Project& project : m_store.account().projects()) {
        if (project.status == ProjectStatus::archived)
            continue;
        const QString id = project.id;
        menu->addAction(menuText(text(session.segments.size() > 1 ? u"reviewToMany"_s : u"reviewToOne"_s,
                                      {{u"name"_s, project.name}, {u"n"_s, QString::number(count)}})),
                        this, [this, session, id] { openReview(session, id); });
    }
    menu->addSeparator();
    menu->addAction(text(u"reimportSession"_s), this, [this, session] {
        // The coroutine is a lambda without captures because captures live in the lambda object,
        // which is gone once this statement ends, while parameters are kept in the coroutine's
        // frame. The session is passed by value for that reason. The page is a QPointer, so if it
        // is destroyed during the wait the session is still forgotten and just the reload is
        // skipped.
        [](QPointer<AISessionsView> page, ClaudeWatcher& watcher,
           ParsedSession forgotten) -> QCoro::Task<void> {
            co_await watcher.forgetSession(forgotten);
            if (page)
                co_await page->reload();
        }(this, m_watcher, session);
    });
    return menu;
}

void AISessionsView::openReview(const ParsedSession& session, const QString& projectId)
{
    // One review is open at a time, so an earlier one is closed first. The sheet deletes itself on
    // closing and the QPointer then turns null, which is how reviewSheet() comes to report none.
    if (m_review)
        m_review->close();
    m_review = new SegmentPreviewSheet(session, projectId, m_watcher, m_store, m_auth, window());
    m_review->setAttribute(Qt::WA_DeleteOnClose);
    m_review->open();
}

#include "moc_AISessionsView.cpp"
