/*
 * Shows a strip with four figures of one task, and beside them either the timer button or the name
 * of the member running it. The constructor builds the widgets with empty values; showTask()
 * stores a copy of the task and refresh() fills everything in from that copy and the store.
 * Signals of the store and the timer call the same refresh(), so each update redoes the whole
 * strip. The figures are held by position, in the order of statCaptions().
 */
#include "tasks/views/TaskSummary.h"

#include "store/AppStore.h"
#include "store/TimerStore.h"
#include "tasks/TaskFigures.h"
#include "tasks/TaskRowData.h"
#include "tasks/views/ViewKit.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "text/TaskScreenTexts.h"
#include "ui/ThemeFollower.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace SymbolLiterals;

namespace {

QString taskSummaryUiText(const char* key)
{
    return taskScreenText(QString::fromLatin1(key), Loc::currentCode());
}

// The order is a contract: refresh() writes the values by index and figure() finds them by it, so
// a caption that is moved or added here needs the same change in refresh().
QStringList statCaptions()
{
    return {taskSummaryUiText("statTracked"), taskSummaryUiText("statEarned"),
            taskSummaryUiText("statBilling"), taskSummaryUiText("statEntries")};
}

class VerticalDivider : public QWidget
{
public:
    explicit VerticalDivider(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(1, 30);
        followAppearance(this);
    }

protected:
    // The colour is read at each paint, so after a change of theme a repaint is enough.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::divider()); }
};

} // namespace

// Value labels are added to m_values in caption order, with a divider before each column but the
// first. The captions are set only here, unlike the values and the button's text, which refresh()
// renews.
TaskSummary::TaskSummary(InspectorContext context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_timer(ViewKit::primaryButton(QString(), std::nullopt, this))
    , m_runBy(ViewKit::label(QString(), 12, QFont::DemiBold, Theme::success, this))
{
    auto* row = ViewKit::row(22, this);
    const QStringList captions = statCaptions();
    for (qsizetype i = 0; i < captions.size(); ++i) {
        if (i > 0)
            row->addWidget(new VerticalDivider(this));
        auto* stat = ViewKit::column(2);
        stat->addWidget(ViewKit::label(captions.at(i), 10, QFont::DemiBold, Theme::textMuted, this));
        QLabel* value = ViewKit::label(QString(), 16, QFont::DemiBold, Theme::textPrimary, this);
        value->setAccessibleName(captions.at(i));
        stat->addWidget(value);
        m_values.append(value);
        row->addLayout(stat);
    }
    row->addStretch(1);
    row->addWidget(m_runBy);
    row->addWidget(m_timer);
    connect(m_timer, &QPushButton::clicked, this, [this] {
        // Decided at the moment of the click from the stored task, so one connection serves both
        // starting and stopping.
        if (showsRunning(m_task))
            m_context.store.tasks().stopTimer(m_task, m_context.auth);
        else
            m_context.store.tasks().startTimer(m_task, m_context.auth);
    });

    // Earned money depends on the project's other tasks, its price and the profile.
    connect(&context.store.tasks(), &TaskArea::tasksByProjectChanged, this, &TaskSummary::refresh);
    connect(&context.store.account(), &AccountData::projectsChanged, this, &TaskSummary::refresh);
    connect(&context.store, &AppStore::profileChanged, this, &TaskSummary::refresh);
    connect(&context.store.entries(), &EntryArea::entriesByTaskChanged, this, &TaskSummary::refresh);
    connect(&context.timer, &TimerStore::stoppingChanged, this, &TaskSummary::refresh);
    connect(&context.timer, &TimerStore::activeTaskIdChanged, this, &TaskSummary::refresh);
}

// The stored copy doesn't follow the store: a changed status or tracked time of the task has to be
// handed in here again, while the signals only recompute from the copy.
void TaskSummary::showTask(const TaskItem& task)
{
    m_task = task;
    refresh();
}

void TaskSummary::refresh()
{
    AppStore& store = m_context.store;
    // Earnings are worked out for the whole project and this task's share is picked out. value()
    // gives 0 for a task that is not in the result, just as the entry count below becomes 0 for a
    // task without entries.
    const double earned = TaskFigures::earnedByTask(store, m_task.project_id).value(m_task.id);
    m_values.at(0)->setText(formatHM(m_task.time_spent_seconds));
    m_values.at(1)->setText(formatMoney(earned, TaskFigures::currency(store)));
    m_values.at(2)->setText(TaskFigures::billingDescription(store, m_task));
    m_values.at(3)->setText(QString::number(store.entries().entriesByTask().value(m_task.id).size()));

    const std::optional<QString> runner = otherRunnerName(store, m_task);
    m_runBy->setVisible(runner.has_value());
    m_runBy->setText(runner ? runningByText(*runner, Loc::currentCode()) : QString());
    m_runBy->setAccessibleName(m_runBy->text());
    const bool running = showsRunning(m_task);
    // The name and the button exclude each other. Without another runner the button is shown for a
    // running task, even a completed one, and for any task not completed.
    m_timer->setVisible(!runner && (running || m_task.status != TaskStatus::completed));
    // While the task's stop is being saved, the run cannot be stopped again.
    const TimerStore& timer = m_context.timer;
    // All three conditions are needed: while the stop of one task is being saved, the button of a
    // different task stays usable.
    m_timer->setEnabled(!(running && timer.isStopping() && timer.activeTaskId() == m_task.id));
    m_timer->setText(running ? taskSummaryUiText("stopTimer") : taskSummaryUiText("startTimer"));
    m_timer->setAccessibleName(m_timer->text());
    // Set at each refresh along with the text, because the symbol switches between play and stop.
    m_timer->setIcon(Symbols::icon(running ? "stop.circle.fill"_sym : "play.circle.fill"_sym, Qt::white));
}

// Looks the caption up among those of the current language, so the caller has to pass it in that
// language. An unknown caption gives an empty string instead of an index of -1.
QString TaskSummary::figure(const QString& caption) const
{
    const qsizetype index = statCaptions().indexOf(caption);
    return index < 0 ? QString() : m_values.at(index)->text();
}

#include "moc_TaskSummary.cpp"
