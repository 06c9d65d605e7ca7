/*
 * Builds the project's chart card and keeps its header, bars, heatmap and person chips in step
 * with the data. setProject(), setExpanded() and setTab() change the card's state and then run
 * showExpansion(), which makes the bars if needed, sets which rows to follow and redraws. Changes
 * in the data arrive as signals: followTasks() handles a single named task with little work, while
 * redraw() counts the money afresh. Tracked time, bars and people are read from m_rows, the earned
 * money from the store.
 */
#include "teams/views/ProjectChart.h"

#include "pricing/ProjectMoney.h"
#include "records/UserDefaults.h"
#include "store/AppStore.h"
#include "teams/ChartExpandedSetting.h"
#include "teams/ProjectHours.h"
#include "teams/TeamWorkRows.h"
#include "teams/views/ContributionHeatmap.h"
#include "teams/views/TeamViewParts.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "ui/ButtonStyles.h"
#include "ui/Card.h"
#include "ui/MenuText.h"
#include "ui/PersonColor.h"
#include "ui/PillButton.h"
#include "ui/PointerCursor.h"
#include "ui/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;
using TeamViewParts::label;

Q_LOGGING_CATEGORY(lcProjectChart, "com.ostrivagen.vornelo.charts")

namespace {

// A stack as tall as the page it shows.
class FittingStack : public QStackedWidget
{
public:
    // QStackedWidget by itself reports the size of its largest page, which would give the bars the
    // heatmap's height whenever that is greater. As this hint depends on the current page, a
    // switch must be followed by updateGeometry().
    QSize sizeHint() const override { return currentWidget() ? currentWidget()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

QString t(const char* key)
{
    return Loc::shared().t(QString::fromLatin1(key));
}

// The round collapse button: a chevron on the recessed surface.
class CollapseButton : public QPushButton
{
public:
    CollapseButton()
    {
        setFixedSize(24, 24);
        // Keeps Enter in a dialog from pressing this button.
        setAutoDefault(false);
        setFocusPolicy(Qt::StrongFocus);
        pointerCursor(this);
        followAppearance(this);
    }

    void setExpandedLook(bool expanded)
    {
        m_expanded = expanded;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(hasFocus() ? QPen(Theme::primary(), 1) : Qt::NoPen);
        painter.setBrush(Theme::surfaceRecessed());
        // The inset of half a pixel keeps the focus ring, 1 wide, whole inside the widget.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        Symbols::paint(painter, m_expanded ? "chevron.up"_sym : "chevron.down"_sym, QRectF(6, 6, 12, 12),
                       Theme::textMuted());
    }

private:
    bool m_expanded = false;
};

} // namespace

// The card starts without a project, so nothing is followed until setProject() brings one.
// showExpansion() touches nearly every part of the card and therefore comes last, after the stored
// setting has been read.
ProjectChart::ProjectChart(AppStore& store, QWidget* parent)
    : QWidget(parent), m_store(store), m_rows(new TeamWorkRows(store, this))
{
    setAccessibleName(t("chart.name"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    outer->addWidget(new Card(inner));

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_barsTab = new PillButton(t("chart.bars"));
    m_heatmapTab = new PillButton(t("chart.heatmap"));
    for (PillButton* tab : {m_barsTab, m_heatmapTab}) {
        tab->setAccessibleName(tab->text());
        tab->setAutoDefault(false);
        header->addWidget(tab);
    }
    connect(m_barsTab, &PillButton::clicked, this, [this] { setTab(ChartTab::bars); });
    connect(m_heatmapTab, &PillButton::clicked, this, [this] { setTab(ChartTab::heatmap); });
    m_caption = label(t("chart.bars"), 12, QFont::DemiBold, Theme::textMuted);
    header->addWidget(m_caption);
    header->addStretch(1);
    m_totals = label(QString(), 12, QFont::Medium, Theme::textPrimary);
    m_totals->setAccessibleName(t("chart.totals"));
    header->addWidget(m_totals);
    m_collapse = new CollapseButton;
    header->addWidget(m_collapse);
    // Only a click stores the choice; other callers of setExpanded() leave the setting alone.
    // setExpanded() runs first because it flips m_expanded, the value that is then stored.
    connect(m_collapse, &QPushButton::clicked, this, [this] {
        setExpanded(!m_expanded);
        QSettings settings = UserDefaults::open();
        ChartExpandedSetting::store(settings, m_expanded);
    });
    column->addLayout(header);

    m_body = new FittingStack;
    m_barsPage = new QWidget;
    m_barsPage->setFixedHeight(130);
    new QVBoxLayout(m_barsPage);
    m_barsPage->layout()->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(m_barsPage);
    m_heatmap = new ContributionHeatmap(store, QString(), heatmapWeeks);
    // Called each time the heatmap works out its days, so it sees the latest rows and the same
    // ones as the bars.
    m_heatmap->setLists([this] { return m_rows->lists(); });
    m_body->addWidget(m_heatmap);
    column->addWidget(m_body);

    m_personRow = new QWidget;
    m_chips = new QHBoxLayout(m_personRow);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(6);
    column->addWidget(m_personRow);

    connect(&store.tasks(), &TaskArea::tasksByProjectChanged, this, &ProjectChart::followTasks);
    connect(&store.entries(), &EntryArea::entriesByTaskChanged, this, &ProjectChart::redraw);
    connect(&store.entries(), &EntryArea::recentEntriesChanged, this, &ProjectChart::redraw);
    // The profile holds the currency in which the totals are shown.
    connect(&store, &AppStore::profileChanged, this, &ProjectChart::redraw);
    // The heatmap listens to the store itself but not to m_rows, so it has to be told to repaint.
    connect(m_rows, &TeamWorkRows::changed, this, [this] {
        redraw();
        m_heatmap->update();
    });
    // The bars get their colours as plain values, so a change of appearance reaches them only
    // through another show().
    followAppearance(this, [this] { redrawBars(); });
    m_expanded = ChartExpandedSetting::stored(UserDefaults::open());
    showExpansion();
}

void ProjectChart::setProject(const Project& project)
{
    // Another project starts on the bars and without a filter, as the chosen person may have no
    // time in it. The same project with new data keeps both and is still refreshed below.
    if (project.id != m_project.id) {
        m_tab = ChartTab::bars;
        m_personFilter.reset();
        m_heatmap->setPersonFilter(std::nullopt);
        m_heatmap->setProjectId(project.id);
    }
    m_project = project;
    showExpansion();
}

void ProjectChart::setExpanded(bool expanded)
{
    m_expanded = expanded;
    showExpansion();
}

void ProjectChart::setTab(ChartTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    // The heatmap already has this id; the call is made because it also clears the hovered day.
    if (tab == ChartTab::heatmap)
        m_heatmap->setProjectId(m_project.id);
    showExpansion();
}

// The filter affects neither the bars nor the totals, so only the heatmap and the chips are
// refreshed.
void ProjectChart::setPersonFilter(const std::optional<QString>& person)
{
    m_personFilter = person;
    m_heatmap->setPersonFilter(person);
    redrawPeople();
}

// The order counts: the bars must exist before redraw() can fill them, and the rows to follow are
// set before redraw() reads m_rows.
void ProjectChart::showExpansion()
{
    m_barsTab->setVisible(m_expanded);
    m_heatmapTab->setVisible(m_expanded);
    m_barsTab->setSelected(m_tab == ChartTab::bars);
    m_heatmapTab->setSelected(m_tab == ChartTab::heatmap);
    m_caption->setVisible(!m_expanded);
    const QString tip = TeamViewParts::text(m_expanded ? "hideChart" : "showChart");
    m_collapse->setToolTip(tip);
    m_collapse->setAccessibleName(tip);
    // The member is declared as a plain QPushButton because CollapseButton is local to this file.
    // The cast holds as long as the constructor puts nothing else there.
    static_cast<CollapseButton*>(m_collapse)->setExpandedLook(m_expanded);
    // Collapsed or on the heatmap, the card leaves the charts module unopened.
    if (m_expanded && m_tab == ChartTab::bars)
        makeBars();
    m_body->setVisible(m_expanded);
    m_body->setCurrentWidget(m_tab == ChartTab::bars ? m_barsPage : static_cast<QWidget*>(m_heatmap));
    m_body->updateGeometry();
    followProjectWork();
    redraw();
}

void ProjectChart::followProjectWork()
{
    // Expanded, the card shows the heatmap's 16 weeks (the bars' 14 days within them).
    if (!m_expanded || m_project.id.isEmpty()) {
        m_rows->follow({}, {});
        return;
    }
    const ActivityMoment moment = ActivityMoment::current();
    // The date and its start are both taken in the moment's zone, so the period begins at a local
    // day's start rather than in the middle of one. Going 16 * 7 - 1 = 111 days back makes 112
    // days with today, one for each square.
    const QDate first = moment.now.toTimeZone(moment.zone).date().addDays(-(heatmapWeeks * 7 - 1));
    m_rows->follow({m_project.id}, first.startOfDay(moment.zone));
}

// Counts the money from scratch, as a const method cannot update m_earned; the header's label goes
// through countEarned() instead.
QString ProjectChart::totalsText() const
{
    const ProjectArea::MoneyInputs inputs = m_store.projects().earnedMoneyInputs(m_project.id);
    return totalsText(Earnings::projectTotal(inputs.project ? &*inputs.project : nullptr, inputs.tasks,
                                             nullptr, inputs.defaultHourlyRate, Earnings::completedOnly));
}

QString ProjectChart::totalsText(double earned) const
{
    const std::optional<Profile>& profile = m_store.profile();
    // No profile, or one without a currency, counts as EUR.
    const QString currency = profile && profile->currency ? *profile->currency : u"EUR"_s;
    return formatHM(ProjectHours::totalSeconds(m_rows->lists(), m_project.id)) + u" · "_s +
           formatMoney(earned, currency);
}

// m_earned keeps its earlier count, so it must first be told what is out of date: followTasks()
// does so with taskChanged(), redraw() with forget().
double ProjectChart::countEarned()
{
    const ProjectArea::MoneyInputs inputs = m_store.projects().earnedMoneyInputs(m_project.id);
    return m_earned.count(inputs.project, inputs.tasks, inputs.defaultHourlyRate);
}

// Worked out from the rows and not from the chart, so it has values even when the bars were never
// made.
QList<double> ProjectChart::barHours() const
{
    QList<double> hours;
    for (const ProjectHours::DayBucket& bucket :
         ProjectHours::buckets(m_rows->lists(), m_project.id, ActivityMoment::current()))
        hours.append(bucket.hours);
    return hours;
}

void ProjectChart::followTasks()
{
    const std::optional<TaskArea::ChangedTask>& changed = m_store.tasks().changedTask();
    // Without a named task anything may have changed, so everything is counted again.
    if (!changed) {
        redraw();
        return;
    }
    // An index from another project must not mark a task of this one.
    if (changed->projectId == m_project.id)
        m_earned.taskChanged(changed->index);
    // Comes before sameTasks() is asked, because countEarned() is what hands m_earned the current
    // tasks.
    m_totals->setText(totalsText(countEarned()));
    // The bars and the people follow the project's task ids and their entries alone.
    if (m_earned.sameTasks())
        return;
    if (m_expanded && m_tab == ChartTab::bars)
        redrawBars();
    redrawPeople();
}

void ProjectChart::redraw()
{
    // A change of entries, rows or profile names no task, so the earlier count cannot be kept in
    // part.
    m_earned.forget();
    m_totals->setText(totalsText(countEarned()));
    // Bars out of view are skipped; showExpansion() redraws them when they come back.
    if (m_expanded && m_tab == ChartTab::bars)
        redrawBars();
    redrawPeople();
}

void ProjectChart::makeBars()
{
    if (m_bars)
        return;
    QString error;
    // On failure m_bars stays null: the page stays empty, redrawBars() returns at once, and the
    // next showExpansion() with the bars in view tries again.
    m_bars = DayBarsChart::fromModule(error);
    if (!m_bars) {
        qCWarning(lcProjectChart) << "The project chart's bars cannot be drawn:" << error;
        return;
    }
    QWidget* chart = m_bars->widget();
    chart->setAccessibleName(t("chart.bars"));
    chart->setStyleSheet(u"background: transparent"_s);
    // The layout makes the page the widget's parent, while m_bars keeps the object whose show()
    // draws the days.
    m_barsPage->layout()->addWidget(chart);
}

void ProjectChart::redrawBars()
{
    if (!m_bars || m_project.id.isEmpty())
        return;
    const QList<ProjectHours::DayBucket> buckets =
        ProjectHours::buckets(m_rows->lists(), m_project.id, ActivityMoment::current());
    QList<DayBarsChart::Day> days;
    days.reserve(buckets.size());
    const QLocale locale;
    // With 14 days the labels fall on indexes 0, 2 and so on to 12, seven in all, and the newest
    // day has none.
    for (qsizetype i = 0; i < buckets.size(); ++i) {
        // Every other day is named under its bar.
        days.append({buckets.at(i).hours,
                     i % 2 == 0 ? locale.toString(buckets.at(i).date.date(), u"MMM d") : QString()});
    }
    m_bars->show(days, {Theme::primary(), Theme::textMuted(), Theme::divider(), Theme::systemFont(9)});
}

void ProjectChart::redrawPeople()
{
    // Cleared before the early return, so that no old chips are left when the row is hidden.
    TeamViewParts::clear(m_chips);
    const QStringList people = ProjectHours::people(m_rows->lists(), m_project.id);
    // With a single person a filter would change nothing.
    const bool shown = m_expanded && people.size() >= 2;
    m_personRow->setVisible(shown);
    if (!shown)
        return;
    QLabel* caption = label(t("chart.byPerson").toUpper(), 10, QFont::DemiBold, Theme::textMuted);
    m_chips->addWidget(caption);
    // An unset filter equals no email, so Everyone is then the one marked chip.
    auto* everyone = new PillButton(t("chart.everyone"), !m_personFilter);
    everyone->setAccessibleName(everyone->text());
    everyone->setAutoDefault(false);
    connect(everyone, &PillButton::clicked, this, [this] { setPersonFilter(std::nullopt); });
    m_chips->addWidget(everyone);
    for (const QString& email : people) {
        auto* chip = new PillButton(menuText(ProjectHours::emailShortLabel(email)), m_personFilter == email);
        // The chip's text is a shortened label; the accessible name gives the email in full.
        chip->setAccessibleName(email);
        chip->setAutoDefault(false);
        // The email is captured by value, since `people` is gone by the time of a click.
        connect(chip, &PillButton::clicked, this, [this, email] { setPersonFilter(email); });
        m_chips->addWidget(new TeamViewParts::Dot(8, ThemeColor(PersonColor::color(email))));
        m_chips->addWidget(chip);
    }
    m_chips->addStretch(1);
}

#include "moc_ProjectChart.cpp"
