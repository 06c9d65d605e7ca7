/*
 * Shows one project as a card whose texts and numbers are recomputed from the store. The
 * constructor builds the child widgets once; after that, layout changes go through applyLayout and
 * content changes through refresh, which store signals, a language change and the setters all end
 * in. Compact and expanded are the two flags that shape the layout, and since refresh also reads
 * the expanded flag, the setters call applyLayout first and refresh second. The menu is filled
 * separately, when it is about to open. Painting keeps a small picture of the shadow and surface
 * and stretches it to the card's size.
 */
#include "projects/views/ProjectHero.h"

#include "projects/views/ProjectHeroParts.h"
#include "records/Clock.h"
#include "records/UserDefaults.h"
#include "store/AppStore.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "ui/ButtonStyles.h"
#include "ui/MenuText.h"
#include "ui/Painting.h"
#include "ui/Tag.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <utility>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;
using namespace ProjectHeroParts;

namespace {

// The frame corners below are derived from this radius and the shadow values, so changing one of
// them means working out cardFrameCorners again.
constexpr qreal cornerRadius = 18;
constexpr qreal shadowRadius = 14;
const QPointF shadowOffset(0, 5);
// Room kept for the shadow: mostly below the card, so that its sides line up
// with the column's other content; the faint blur at the sides is cut.
const QMarginsF shadowRoom(4, 2, 4, 14);
// The parts of the card's frame that differ along its edges: the shadow
// room, the rounded corner (reaching about 1.53 radii along each edge), the
// blur's reach (1.5 radii) and, at the top, the shadow's offset. Between
// them the frame is the same all along an edge.
const QMargins cardFrameCorners(56, 60, 56, 66);

// The card's frame drawn at the smallest size that holds its corners and one
// pixel of each edge.
QImage projectHeroCardFrame(qreal ratio)
{
    // This gives 113 by 127. The left corner needs 4 for the shadow room, about 27.5 for the
    // rounding and 21 for the blur, 52.5 in all, which fits in its 56.
    const QSize size(cardFrameCorners.left() + 1 + cardFrameCorners.right(),
                     cardFrameCorners.top() + 1 + cardFrameCorners.bottom());
    // The image is sized in device pixels, 226 by 254 at a ratio of 2. Setting the ratio before
    // the painter opens lets the drawing below use the same logical units as the widget.
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage has undefined contents, and the area around the card has to stay transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(QPointF(0, 0), QSizeF(size)).marginsRemoved(shadowRoom);
    const QPainterPath shape = Painting::continuousRoundedRect(card, cornerRadius);
    Painting::paintShadow(painter, shape, Theme::warmShadow(), shadowRadius, shadowOffset);
    painter.fillPath(shape, Theme::surface());
    return image;
}

// Draws `frame` over `target`: its corners as they are, its middle row and
// column stretched along the edges and over the inside.
void drawProjectHeroCardFrame(QPainter& painter, const QRect& target, const QImage& frame)
{
    // Target positions are logical and source positions are device pixels, hence the ratio on the
    // source side only. For a target 800 wide at a ratio of 2, the columns split at 56 and 744 and
    // the source at 112 and 114, so 2 source pixels stretch over 688.
    const qreal ratio = frame.devicePixelRatio();
    const QMargins& corners = cardFrameCorners;
    const qreal xs[] = {0, qreal(corners.left()), qreal(target.width() - corners.right()),
                        qreal(target.width())};
    const qreal ys[] = {0, qreal(corners.top()), qreal(target.height() - corners.bottom()),
                        qreal(target.height())};
    const qreal sourceXs[] = {0, corners.left() * ratio, frame.width() - corners.right() * ratio,
                              qreal(frame.width())};
    const qreal sourceYs[] = {0, corners.top() * ratio, frame.height() - corners.bottom() * ratio,
                              qreal(frame.height())};
    // The target must be larger than both corners together in each direction, or the middle part
    // would get a negative size; paintEvent checks this before calling.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF part(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1]));
            const QRectF source(QPointF(sourceXs[column], sourceYs[row]),
                                QPointF(sourceXs[column + 1], sourceYs[row + 1]));
            painter.drawImage(part.translated(target.topLeft()), frame, source);
        }
    }
}

QLabel* projectHeroTextLabel(qreal pixels, QFont::Weight weight, const ThemeColor& color)
{
    auto* label = new QLabel;
    // The labels carry project names and descriptions, and Qt's automatic format would render text
    // that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, Theme::systemFont(pixels, weight), color);
    return label;
}

QLabel* symbolLabel(SymbolName symbol, const ThemeColor& color)
{
    auto* icon = new QLabel;
    // The colour is looked up inside the callback rather than once beforehand, so each run draws
    // the icon in the colour current at that time.
    followAppearance(icon, [icon, symbol, color] {
        icon->setPixmap(Symbols::pixmap(symbol, 11, color(), icon->devicePixelRatioF()));
    });
    return icon;
}

QString heroText(const char* key)
{
    return Loc::shared().t(QString::fromLatin1(key));
}

} // namespace

// The order matters: applyLayout and refresh dereference widgets that the build methods create, so
// both run after them. Until setProject is called, the card shows a default Project.
ProjectHero::ProjectHero(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_expanded(UserDefaults::open().value(QLatin1String(expandedKey), false).toBool())
{
    followAppearance(this);
    m_column = new QVBoxLayout(this);
    m_column->addWidget(buildIdentity());
    m_column->addWidget(buildFigure());
    m_column->addWidget(buildProgress());
    m_column->addWidget(buildMetrics());
    applyLayout();

    connect(&store.tasks(), &TaskArea::tasksByProjectChanged, this, [this] {
        // One task changed in place: only its money is worked out again.
        const std::optional<TaskArea::ChangedTask>& changed = m_store.tasks().changedTask();
        // With no single changed task known, all the remembered money is dropped. A change in
        // another project leaves it alone, yet the refresh still runs.
        if (!changed)
            m_money.forget();
        else if (changed->projectId == m_project.id)
            m_money.taskChanged(changed->index);
        refresh();
    });
    // These signals go straight to refresh and leave m_money as it stands.
    connect(&store.entries(), &EntryArea::entriesByTaskChanged, this, &ProjectHero::refresh);
    connect(&store.billing(), &BillingArea::billedMoneyChanged, this, &ProjectHero::refresh);
    connect(&store.billing(), &BillingArea::unbilledEntriesChanged, this, &ProjectHero::refresh);
    connect(&store, &AppStore::profileChanged, this, &ProjectHero::refresh);
    connect(&store.account(), &AccountData::teamsChanged, this, &ProjectHero::refresh);
    // Since refresh sets the captions and accessible names again too, a new language needs no path
    // of its own.
    connect(&Loc::shared(), &Loc::langChanged, this, &ProjectHero::refresh);
    refresh();
}

QWidget* ProjectHero::buildIdentity()
{
    auto* identity = new QWidget;
    // A plain QBoxLayout, because applyLayout turns its direction between a row and a column.
    m_identityRow = new QBoxLayout(QBoxLayout::LeftToRight, identity);
    m_identityRow->setContentsMargins(0, 0, 0, 0);

    auto* top = new QWidget;
    m_identityTop = new QHBoxLayout(top);
    m_identityTop->setContentsMargins(0, 0, 0, 0);
    m_avatar = new Avatar;
    m_identityTop->addWidget(m_avatar, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    m_name = projectHeroTextLabel(22, QFont::Bold, Theme::textPrimary);
    first->addWidget(m_name);
    m_archived = new Tag(QString(), Theme::textMuted);
    first->addWidget(m_archived);
    first->addStretch();
    text->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(8);
    auto* billing = new QHBoxLayout;
    billing->setSpacing(4);
    m_billingIcon = symbolLabel("tag"_sym, Theme::primaryDeep);
    m_billing = projectHeroTextLabel(11, QFont::Medium, Theme::primaryDeep);
    billing->addWidget(m_billingIcon);
    billing->addWidget(m_billing);
    second->addLayout(billing);
    auto* team = new QHBoxLayout;
    team->setSpacing(4);
    m_teamIcon = symbolLabel("person.2.fill"_sym, Theme::textMuted);
    m_team = projectHeroTextLabel(11, QFont::Medium, Theme::textMuted);
    team->addWidget(m_teamIcon);
    team->addWidget(m_team);
    second->addLayout(team);
    second->addStretch();
    text->addLayout(second);

    m_description = projectHeroTextLabel(12, QFont::Normal, Theme::textMuted);
    m_description->setWordWrap(true);
    text->addWidget(m_description);
    m_identityTop->addLayout(text, 1);

    // The stretch gives the spare width to the identity, which pushes the actions to the far edge
    // in the wide form.
    m_identityRow->addWidget(top, 1);
    m_identityRow->addWidget(buildActions(), 0, Qt::AlignTop);
    return identity;
}

QWidget* ProjectHero::buildActions()
{
    m_actions = new QWidget;
    auto* row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_share = new QPushButton;
    GhostButtonStyle::apply(m_share);
    m_capture = new QPushButton;
    PrimaryButtonStyle::apply(m_capture);
    // One callback sets the icons of both buttons, so both are created before it is registered.
    followAppearance(m_share, [this] {
        m_share->setIcon(Symbols::icon("person.badge.plus"_sym, Theme::primaryDeep()));
        m_capture->setIcon(Symbols::icon("sparkles"_sym, Qt::white));
    });
    m_more = new QToolButton;
    m_more->setAutoRaise(true);
    // A click opens the menu at once and the button has no action of its own, so the style sheet
    // below also removes the menu arrow.
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setIconSize(QSize(18, 18));
    m_more->setStyleSheet(u"QToolButton::menu-indicator { image: none; }"_s);
    followAppearance(m_more, [this] { m_more->setIcon(Symbols::icon("ellipsis"_sym, Theme::textMuted())); });
    // QToolButton::setMenu does not take ownership, so the button is made the menu's parent to
    // have it deleted with it.
    m_menu = new QMenu(m_more);
    m_more->setMenu(m_menu);
    // Filling at opening time lets the entries follow the project's status, the teams and the
    // language without refresh having to touch the menu.
    connect(m_menu, &QMenu::aboutToShow, this, &ProjectHero::fillMenu);
    m_expand = new ExpandToggle;
    row->addWidget(m_share);
    row->addWidget(m_capture);
    row->addWidget(m_more);
    row->addWidget(m_expand);

    // Nothing in refresh or applyLayout changes the visibility of these two, so what
    // setShareOffered and setCaptureOffered choose lasts.
    m_share->hide();
    m_capture->hide();
    connect(m_share, &QPushButton::clicked, this, &ProjectHero::shareRequested);
    connect(m_capture, &QPushButton::clicked, this, &ProjectHero::captureRequested);
    // The toggle does not keep the state: setExpanded stores it, and applyLayout hands it back to
    // the toggle.
    connect(m_expand, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
    return m_actions;
}

QWidget* ProjectHero::buildFigure()
{
    auto* figure = new QWidget;
    auto* row = new QHBoxLayout(figure);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto* money = new QVBoxLayout;
    money->setSpacing(2);
    m_earnedCaption = projectHeroTextLabel(10, QFont::Bold, Theme::textMuted);
    QFont caption = m_earnedCaption->font();
    // Letter spacing is added to a copy of the font the label was just given, so it has to come
    // after the text style is applied.
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    m_earnedCaption->setFont(caption);
    money->addWidget(m_earnedCaption);
    m_earned = new GradientAmount;
    money->addWidget(m_earned);
    m_pending = projectHeroTextLabel(10, QFont::Medium, Theme::textFaint);
    money->addWidget(m_pending);
    m_onInvoices = projectHeroTextLabel(10, QFont::Medium, Theme::textFaint);
    money->addWidget(m_onInvoices);
    row->addLayout(money, 1);

    auto* time = new QVBoxLayout;
    time->setSpacing(2);
    m_tracked = projectHeroTextLabel(18, QFont::Bold, Theme::textPrimary);
    m_tracked->setAlignment(Qt::AlignRight);
    m_trackedCaption = projectHeroTextLabel(10, QFont::Medium, Theme::textMuted);
    m_trackedCaption->setAlignment(Qt::AlignRight);
    // The stretch pushes the tracked time down, level with the bottom of the money column.
    time->addStretch();
    time->addWidget(m_tracked);
    time->addWidget(m_trackedCaption);
    row->addLayout(time);
    return figure;
}

QWidget* ProjectHero::buildProgress()
{
    auto* progress = new QWidget;
    auto* column = new QVBoxLayout(progress);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* line = new QHBoxLayout;
    m_progressText = projectHeroTextLabel(11, QFont::Medium, Theme::textMuted);
    m_percent = new QLabel;
    m_percent->setTextFormat(Qt::PlainText);
    // This label's colour changes with the progress, so its style is kept as an object that
    // refresh can recolour. It must exist before the first refresh, which dereferences it.
    m_percentStyle.emplace(m_percent, Theme::systemFont(11, QFont::Bold), Theme::primaryDeep);
    line->addWidget(m_progressText);
    line->addStretch();
    line->addWidget(m_percent);
    column->addLayout(line);
    m_track = new ProgressTrack;
    column->addWidget(m_track);
    return progress;
}

QWidget* ProjectHero::buildMetrics()
{
    m_metrics = new QWidget;
    // The order is a contract: refresh assigns labels and values by position, and metricValue
    // reads by the same index.
    for (SymbolName symbol : {"calendar"_sym, "circle"_sym, "exclamationmark.triangle.fill"_sym, "clock"_sym})
        m_metricViews.append(new Metric(symbol, m_metrics));
    // One line for each gap between the four metrics; arrangeMetrics places line i - 1 before
    // metric i.
    for (int i = 0; i < 3; ++i) {
        auto* line = new QWidget(m_metrics);
        line->setFixedSize(1, 28);
        // A plain QWidget draws no background of its own accord; with this set, the palette's
        // Window colour becomes the line.
        line->setAutoFillBackground(true);
        followAppearance(line, [line] {
            QPalette palette = line->palette();
            palette.setColor(QPalette::Window, Theme::divider());
            line->setPalette(palette);
        });
        m_metricLines.append(line);
    }
    return m_metrics;
}

void ProjectHero::arrangeMetrics()
{
    // Qt refuses a second layout on a widget that has one, so the old one goes first. Deleting it
    // leaves the metrics and lines alive, as they are children of m_metrics, and on the first call
    // there is none to delete.
    delete m_metrics->layout();
    for (Metric* metric : m_metricViews)
        metric->setLeadingInset(m_compact ? 0 : 14);
    if (m_compact) {
        auto* grid = new QGridLayout(m_metrics);
        grid->setContentsMargins(0, 2, 0, 0);
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(10);
        // Two columns, filled row by row: metric 2 lands in row 1, column 0.
        for (int i = 0; i < m_metricViews.size(); ++i)
            grid->addWidget(m_metricViews.at(i), i / 2, i % 2);
        // The grid does not manage the lines, so they would stay visible at their old positions.
        // The wide form shows them again.
        for (QWidget* line : m_metricLines)
            line->hide();
        return;
    }
    auto* row = new QHBoxLayout(m_metrics);
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < m_metricViews.size(); ++i) {
        if (i > 0) {
            row->addWidget(m_metricLines.at(i - 1), 0, Qt::AlignVCenter);
            m_metricLines.at(i - 1)->show();
        }
        row->addWidget(m_metricViews.at(i), 1);
    }
}

// Turns the compact and expanded flags into sizes, spacing and visibility. It can be repeated at
// will, since each value is set outright rather than adjusted from the last one.
void ProjectHero::applyLayout()
{
    const qreal inset = m_compact ? 18 : 26;
    // The shadow room is added so that the inset counts from the visible card and not from the
    // widget's edge. In the wide form, 26 becomes 30 at the sides, 28 at the top and 40 at the
    // bottom.
    m_column->setContentsMargins(int(inset + shadowRoom.left()), int(inset + shadowRoom.top()),
                                 int(inset + shadowRoom.right()), int(inset + shadowRoom.bottom()));
    m_column->setSpacing(m_expanded ? 18 : 14);
    m_identityRow->setDirection(m_compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_identityRow->setSpacing(m_compact ? 12 : 14);
    // Left alignment keeps the buttons at their own width once they stand below the identity; top
    // alignment keeps them level with the name when beside it.
    m_identityRow->setAlignment(m_actions, m_compact ? Qt::AlignLeft : Qt::AlignTop);
    m_identityTop->setSpacing(m_compact ? 12 : 14);
    m_avatar->setMetrics(m_compact ? 40 : 48, m_compact ? 16 : 18);
    applyTextStyle(m_name, Theme::systemFont(m_compact ? 19 : 22, QFont::Bold), Theme::textPrimary);
    m_earned->setFontPixels(m_compact ? 30 : 40);
    arrangeMetrics();
    m_metrics->setVisible(m_expanded);
    m_expand->setExpanded(m_expanded);
}

void ProjectHero::setProject(const Project& project)
{
    // The card works on its own copy, so later edits to the caller's project show only when it is
    // passed in again.
    m_project = project;
    refresh();
}

void ProjectHero::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    applyLayout();
    refresh();
}

void ProjectHero::setExpanded(bool expanded)
{
    // Unlike setCompact, this does not skip an equal value, so each call writes the setting and
    // lays out again. The stored value is read only in the constructor, so other cards already
    // open keep their form.
    m_expanded = expanded;
    UserDefaults::open().setValue(QLatin1String(expandedKey), expanded);
    applyLayout();
    refresh();
}

void ProjectHero::nameParts()
{
    setAccessibleName(heroText("hero.a11y.project"));
    m_name->setAccessibleName(heroText("hero.a11y.name"));
    m_billing->setAccessibleName(heroText("hero.a11y.billing"));
    m_team->setAccessibleName(heroText("hero.a11y.team"));
    m_description->setAccessibleName(heroText("hero.a11y.description"));
    m_more->setAccessibleName(heroText("hero.a11y.more"));
    // The button shows just an icon, so its name doubles as the tooltip.
    m_more->setToolTip(m_more->accessibleName());
    m_earned->setAccessibleName(heroText("hero.a11y.earned"));
    m_pending->setAccessibleName(heroText("hero.a11y.pending"));
    m_onInvoices->setAccessibleName(heroText("hero.a11y.onInvoices"));
    m_tracked->setAccessibleName(heroText("hero.a11y.tracked"));
    m_progressText->setAccessibleName(heroText("hero.a11y.progress"));
    m_metrics->setAccessibleName(heroText("hero.a11y.figures"));
}

// Computes the figures first and then fills the widgets from that one result, so figures() agrees
// with what is shown. It may run at any time after construction and sets each optional part's
// visibility both ways, so nothing lingers from an earlier project.
void ProjectHero::refresh()
{
    m_figures = ProjectHeroFigures::of(m_store, m_project, Clock::now(), m_money);
    const ProjectHeroFigures& f = m_figures;

    nameParts();
    m_avatar->setInitials(f.initials);
    m_name->setText(m_project.name);
    m_archived->setLabel(heroText("hero.archived"));
    m_archived->setVisible(m_project.status == ProjectStatus::archived);
    m_billing->setText(f.billingText);
    m_team->setText(f.teamName.value_or(QString()));
    m_team->setVisible(f.teamName.has_value());
    m_teamIcon->setVisible(f.teamName.has_value());
    const QString description = m_project.description.value_or(QString());
    m_description->setText(description);
    // An empty label would still take up a line and its spacing, so the description is hidden
    // rather than left blank.
    m_description->setVisible(m_expanded && !description.isEmpty());

    // The caption depends on the project's team id, while the team line above depends on a team
    // name being found; with an id but no name, the button reads as a team button and the line
    // stays hidden.
    m_share->setText(m_project.team_id ? heroText("hero.team") : heroText("hero.share"));
    m_share->setAccessibleName(m_share->text());
    m_capture->setText(heroText("hero.capture"));
    m_capture->setAccessibleName(m_capture->text());

    m_earnedCaption->setText(heroText("hero.earned"));
    m_earned->setText(formatMoney(f.earned, f.currency));
    m_pending->setVisible(f.pending.has_value());
    if (f.pending)
        m_pending->setText(
            TextFill::printfStyle(heroText("hero.projected"), {formatMoney(*f.pending, f.currency)}));
    // What the money is made of, once invoices bill some of it.
    m_onInvoices->setVisible(f.billed.has_value());
    // A missing amount still to bill is printed as zero, so the text has a value for both
    // placeholders.
    if (f.billed)
        m_onInvoices->setText(TextFill::printfStyle(
            heroText("hero.onInvoices"),
            {formatMoney(*f.billed, f.currency), formatMoney(f.toBill.value_or(0), f.currency)}));
    m_tracked->setText(formatHM(f.totalSeconds));
    m_trackedCaption->setText(heroText("hero.tracked"));

    m_progressText->setText(TextFill::printfStyle(heroText("hero.tasksDone"), {f.doneCount, f.taskCount}));
    m_percent->setText(QString::number(f.percent) + u'%');
    // The colour goes by the ratio and not by the printed percentage: 1 or more turns it to the
    // success colour, 0.99 does not.
    m_percentStyle->setColor(f.ratio >= 1 ? Theme::success : Theme::primaryDeep);
    m_track->setRatio(f.ratio);

    // One label for each metric view, in the order buildMetrics created them; the loop indexes
    // this array by the number of views, so the two must grow together.
    const char* labels[] = {"hero.thisWeek", "hero.openTasks", "hero.dueSoon", "hero.entries"};
    for (int i = 0; i < m_metricViews.size(); ++i)
        m_metricViews.at(i)->setLabel(heroText(labels[i]));
    m_metricViews.at(0)->setValue(formatHM(f.weekSeconds), Theme::textPrimary);
    m_metricViews.at(1)->setValue(QString::number(f.openCount), Theme::textPrimary);
    m_metricViews.at(2)->setValue(QString::number(f.dueSoon),
                                  f.dueSoon > 0 ? Theme::danger : Theme::textPrimary);
    m_metricViews.at(3)->setValue(QString::number(f.entryCount), Theme::textPrimary);
}

void ProjectHero::fillMenu()
{
    // The menu is filled anew at each opening, and without clearing, the entries would pile up.
    m_menu->clear();
    m_menu->addAction(heroText("hero.menu.edit"), this, &ProjectHero::editRequested);
    // The entry names the opposite of the current status. Both wordings emit the same signal,
    // which carries no direction, so the receiver has to look at the status itself.
    m_menu->addAction(heroText(m_project.status == ProjectStatus::archived ? "ctx.unarchive" : "ctx.archive"),
                      this, &ProjectHero::archiveToggleRequested);
    QMenu* exports = m_menu->addMenu(heroText("hero.menu.export"));
    exports->addAction(heroText("hero.menu.exportCsv"), this, &ProjectHero::exportCsvRequested);
    exports->addAction(heroText("hero.menu.exportJson"), this, &ProjectHero::exportJsonRequested);
    const QList<Team>& teams = m_store.account().teams();
    // With no teams there is nothing to choose between, so the submenu is left out, the personal
    // entry included.
    if (!teams.isEmpty()) {
        QMenu* assign = m_menu->addMenu(heroText("hero.menu.assignTeam"));
        assign->addAction(heroText("hero.menu.personal"), this,
                          [this] { emit assignTeamRequested(std::nullopt); });
        // Each entry captures its team's id by value, because the reference into the list is gone
        // by the time the entry is clicked.
        for (const Team& team : teams)
            assign->addAction(menuText(team.name), this,
                              [this, id = team.id] { emit assignTeamRequested(id); });
    }
    m_menu->addSeparator();
    QAction* remove = m_menu->addAction(heroText("ctx.deleteProject"), this, &ProjectHero::deleteRequested);
    remove->setIcon(Symbols::icon("trash"_sym, Theme::danger()));
}

QMenu* ProjectHero::moreMenu()
{
    // Callers get current entries without opening the menu. Opening it later fills it again, so
    // actions taken from an earlier fill must not be kept.
    fillMenu();
    return m_menu;
}

QWidget* ProjectHero::expandToggle() const
{
    return m_expand;
}

QString ProjectHero::earnedText() const
{
    return m_earned->text();
}

QString ProjectHero::initialsText() const
{
    return m_avatar->initials();
}

QString ProjectHero::metricValue(int index) const
{
    // QList::value gives a null pointer for an index out of range, so -1 or 4 yields an empty
    // string instead of a failed access.
    return m_metricViews.value(index) ? m_metricViews.at(index)->value() : QString();
}

void ProjectHero::paintEvent(QPaintEvent*)
{
    // The shadow is blurred once per look, on a frame as small as the
    // corners allow: a picture of the whole card would hold a pixel for
    // every pixel of it. The wash and the border are drawn as they are.
    QPainter painter(this);
    // The same margins as in projectHeroCardFrame, so the outline meets the stretched surface
    // exactly. A widget of 800 by 300 has its card from 4 to 796 across and from 2 to 286 down.
    const QRectF card = QRectF(rect()).marginsRemoved(shadowRoom);
    const QPainterPath shape = Painting::continuousRoundedRect(card, cornerRadius);
    // Strictly greater, so that at least one pixel is left between the corners: more than 112 wide
    // and more than 126 high.
    const bool stretchable = width() > cardFrameCorners.left() + cardFrameCorners.right() &&
                             height() > cardFrameCorners.top() + cardFrameCorners.bottom();
    if (stretchable) {
        const qreal ratio = devicePixelRatioF();
        // These colours and the ratio decide whether the kept frame still fits. The card's size is
        // absent because stretching covers it, but any further colour used in projectHeroCardFrame
        // would have to be added here.
        const QList<QRgb> look{Theme::warmShadow().rgba(), Theme::surface().rgba()};
        if (m_frame.image.devicePixelRatio() != ratio || m_frame.look != look || m_frame.image.isNull())
            m_frame = {projectHeroCardFrame(ratio), look};
        drawProjectHeroCardFrame(painter, rect(), m_frame.image);
        // Set only after the frame, so its nine pieces are drawn without edge smoothing where they
        // meet.
        painter.setRenderHint(QPainter::Antialiasing);
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        // A card too small to stretch is painted directly on every paint. The steps match those in
        // projectHeroCardFrame and have to change with them, or the look would jump at the size
        // limit.
        Painting::paintShadow(painter, shape, Theme::warmShadow(), shadowRadius, shadowOffset);
        painter.fillPath(shape, Theme::surface());
    }
    // The gradient runs from corner to corner of the actual card, so it cannot be part of the
    // stretched frame.
    QLinearGradient wash(card.topLeft(), card.bottomRight());
    wash.setColorAt(0, Theme::primary.withOpacity(0.10));
    wash.setColorAt(1, Qt::transparent);
    painter.fillPath(shape, wash);
    painter.setPen(QPen(Theme::divider(), 1));
    painter.setBrush(Qt::NoBrush);
    // The inset of half the pen's width keeps the 1 pixel border inside the card's edge.
    painter.drawPath(Painting::continuousRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius));
}

void ProjectHero::setShareOffered(bool offered)
{
    m_share->setVisible(offered);
}

void ProjectHero::setCaptureOffered(bool offered)
{
    m_capture->setVisible(offered);
}

#include "moc_ProjectHero.cpp"
