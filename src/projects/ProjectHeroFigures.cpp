/*
 * Works out the numbers a project's header shows from the store's current lists.
 * ProjectHeroFigures::of() walks the project's tasks once for counts, time and due dates, then
 * takes the money from one of two sources. When an invoice already bills some of the project's
 * work, heroMoneyOnInvoices() adds what is billed to what is still to bill. Otherwise
 * ProjectHeroMoney prices the tasks and keeps each amount by its place, so that the next call
 * prices again only the places reported through taskChanged(). That cache relies on its owner
 * reporting changes before count() runs.
 */
#include "projects/ProjectHeroFigures.h"

#include "pricing/BillingDescriptions.h"
#include "pricing/Earnings.h"
#include "pricing/InvoiceLines.h"
#include "pricing/ProjectMoney.h"
#include "records/DayKey.h"
#include "records/IsoDate.h"
#include "store/AppStore.h"

#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString firstLetter(const QString& word)
{
    // Cuts at a grapheme boundary, so that a letter made of several code units, such as one with a
    // combining accent, stays whole.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = graphemes.toNextBoundary();
    // An empty word gives no boundary after position 0; left(1) of it is still empty.
    return word.left(end > 0 ? end : 1).toUpper();
}

// The project's legacy rate as the billing line shows it: its own when set,
// not 0 and not NaN, else the default.
double describedLegacyRate(const Project& project, double defaultRate)
{
    // NaN compares unequal to 0, so it needs a test of its own.
    if (project.hourly_rate && *project.hourly_rate != 0 && !std::isnan(*project.hourly_rate))
        return *project.hourly_rate;
    return defaultRate;
}

// The money of a project whose work invoices bill already, task by task:
// what they bill for it, and the rest as the composer would bill it now.
struct HeroMoneyOnInvoices
{
    double earned = 0;
    double allTasks = 0;
    double billed = 0;
};

// Gives nothing when no invoice bills the project's pool or one of its tasks, which sends the
// caller to ProjectHeroMoney instead. Otherwise each task's amount is put together from three
// sources: invoices, unbilled entries or prices, and time tracked without entries.
std::optional<HeroMoneyOnInvoices> heroMoneyOnInvoices(const AppStore& store, const Project& project,
                                                       const QList<TaskItem>& tasks, double defaultRate)
{
    const BilledMoney& onInvoices = store.billing().billedMoney();
    // The scan over the tasks is skipped when no task at all has been billed on its own.
    const bool billedBefore =
        onInvoices.byPool.contains(project.id) ||
        (!onInvoices.byTask.isEmpty() && std::any_of(tasks.cbegin(), tasks.cend(), [&](const TaskItem& task) {
            return onInvoices.byTask.contains(task.id);
        }));
    if (!billedBefore)
        return std::nullopt;
    // Of tasks with one id only the first counts, as in every other count.
    QList<TaskItem> counted;
    QHash<QString, TaskItem> byId;
    for (const TaskItem& task : tasks) {
        if (byId.contains(task.id))
            continue;
        byId.insert(task.id, task);
        counted.append(task);
    }

    // The store's unbilled entries cover all projects; only those of the counted tasks belong
    // here.
    QList<TimeEntry> unbilled;
    for (const TimeEntry& entry : store.billing().unbilledEntries()) {
        if (byId.contains(entry.task_id))
            unbilled.append(entry);
    }
    const QHash<QString, Project> projects{{project.id, project}};
    QList<Earnings::ComposerTask> candidates =
        Earnings::composerTasks(unbilled, byId, projects, std::nullopt);
    // Tasks the composer already took up through their entries. They must not be added again
    // below, or their price would count twice.
    QSet<QString> offered;
    for (const Earnings::ComposerTask& candidate : std::as_const(candidates))
        offered.insert(candidate.task.id);
    // Work neither on an invoice nor in unbilled entries: a price not billed
    // yet goes to the composer's count; time tracked without entries keeps
    // its price at the current rate.
    QList<TaskItem> untracked;
    for (const TaskItem& task : std::as_const(counted)) {
        if (offered.contains(task.id) || onInvoices.byTask.contains(task.id))
            continue;
        // The task's own billing is resolved together with the project's, so tasks of one project
        // can take different branches here.
        const BillingModel model = Earnings::resolve(&task, &project, defaultRate).model;
        if (model == BillingModel::fixed || model == BillingModel::perUnit)
            candidates.append(Earnings::ComposerTask{task, project, 0, {}});
        else
            untracked.append(task);
    }
    const PriorBilling& prior = store.billing().priorBilling();
    // Only the amounts per task and the pool's extra are read from this result; the invoice lines
    // themselves are not used.
    const Earnings::BuildResult toBill =
        Earnings::buildInvoiceLines(candidates, defaultRate, prior.tasks, prior.poolProjects, {},
                                    Earnings::LineLabels::fixedDutch(), false);
    const Earnings::ProjectMoney untrackedMoney =
        Earnings::projectMoney(&project, untracked, nullptr, defaultRate, Earnings::everyTask);

    HeroMoneyOnInvoices money;
    bool poolEarned = false;
    // For example, a task with 100 on invoices and 50 in unbilled entries adds 150 to allTasks and
    // 100 to billed, and 150 to earned if it is completed. An untracked task has neither of the
    // first two parts, so no work is added twice.
    for (const TaskItem& task : std::as_const(counted)) {
        const double billed = onInvoices.byTask.value(task.id, 0);
        const double amount =
            billed + toBill.byTask.value(task.id, 0) + untrackedMoney.byTask.value(task.id, 0);
        const bool completed = task.status == TaskStatus::completed;
        money.billed += billed;
        money.allTasks += amount;
        if (completed)
            money.earned += amount;
        // A shared price cannot be split into finished and open parts here: one completed task
        // that draws on the pool makes the whole pool count as earned.
        poolEarned =
            poolEarned || (completed && Earnings::unitKind(task, &project) == Earnings::UnitKind::pool);
    }
    const double poolBilled = onInvoices.byPool.value(project.id, 0);
    const double pool =
        poolBilled + toBill.poolExtraByProject.value(project.id, 0) + untrackedMoney.poolExtra;
    money.billed += poolBilled;
    money.allTasks += pool;
    if (poolEarned)
        money.earned += pool;
    return money;
}

} // namespace

// "acme web shop" gives "AW", a single word gives one letter, and a name of blanks only gives an
// empty string. Skipping empty parts keeps double blanks from using up one of the two places.
QString projectInitials(const QString& name)
{
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString initials;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i)
        initials += firstLetter(words.at(i));
    return initials;
}

// Prices only the reported places when the kept amounts still fit the project, the rate and the
// list's length; otherwise counts everything. An edit that keeps the length cannot be noticed
// here, so it has to be announced with taskChanged() or forget() first.
void ProjectHeroMoney::count(const Project& project, const QList<TaskItem>& tasks, double defaultRate)
{
    const bool same = m_counted && !m_whole && project == m_project && defaultRate == m_defaultRate &&
                      tasks.size() == m_earnedByPlace.size();
    if (!same) {
        countWhole(project, tasks, defaultRate);
        return;
    }
    for (const qsizetype place : std::as_const(m_changed)) {
        // A place outside the list means the reports no longer match it, so the kept amounts are
        // dropped and counted afresh.
        if (place < 0 || place >= tasks.size()) {
            countWhole(project, tasks, defaultRate);
            return;
        }
        // Pricing a task in a list of its own gives its full amount only because projects with a
        // shared price and lists with repeated ids never get this far.
        const QList<TaskItem> alone{tasks.at(place)};
        m_allByPlace[place] =
            Earnings::projectTotal(&project, alone, nullptr, defaultRate, Earnings::everyTask);
        m_earnedByPlace[place] =
            Earnings::projectTotal(&project, alone, nullptr, defaultRate, Earnings::completedOnly);
    }
    m_changed.clear();
    sum();
}

// Sets the totals and every value that count() compares next time. The amounts by place stay empty
// when they could not be updated one by one.
void ProjectHeroMoney::countWhole(const Project& project, const QList<TaskItem>& tasks, double defaultRate)
{
    m_counted = true;
    m_changed.clear();
    m_project = project;
    m_defaultRate = defaultRate;
    m_earnedByPlace.clear();
    m_allByPlace.clear();
    const Earnings::ProjectMoney earned =
        Earnings::projectMoney(&project, tasks, nullptr, defaultRate, Earnings::completedOnly);
    const Earnings::ProjectMoney all =
        Earnings::projectMoney(&project, tasks, nullptr, defaultRate, Earnings::everyTask);
    m_earned = earned.total;
    m_allTasks = all.total;
    // A shared price is worked out over all of its tasks, and of tasks with
    // one id only the first counted one counts.
    QSet<QString> ids;
    ids.reserve(tasks.size());
    for (const TaskItem& task : tasks)
        ids.insert(task.id);
    // Fewer distinct ids than tasks means that some id occurs twice, so amounts looked up by id
    // would be added twice.
    m_whole = project.billing.has_value() || ids.size() != tasks.size();
    if (m_whole)
        return;
    m_earnedByPlace.reserve(tasks.size());
    m_allByPlace.reserve(tasks.size());
    for (const TaskItem& task : tasks) {
        // Appended in list order, so that the index in both lists is the place that taskChanged()
        // names.
        m_earnedByPlace.append(earned.byTask.value(task.id));
        m_allByPlace.append(all.byTask.value(task.id));
    }
}

// Adds from zero instead of applying the difference of one task, so that rounding errors do not
// build up over many changes.
void ProjectHeroMoney::sum()
{
    // In the list's order, as the whole count adds them.
    m_earned = 0;
    for (const double amount : std::as_const(m_earnedByPlace))
        m_earned += amount;
    m_allTasks = 0;
    for (const double amount : std::as_const(m_allByPlace))
        m_allTasks += amount;
}

// The temporary money object has counted nothing yet, so this overload always prices the whole
// list.
ProjectHeroFigures ProjectHeroFigures::of(const AppStore& store, const Project& project, const QDateTime& now)
{
    ProjectHeroMoney money;
    return of(store, project, now, money);
}

ProjectHeroFigures ProjectHeroFigures::of(const AppStore& store, const Project& project, const QDateTime& now,
                                          ProjectHeroMoney& money)
{
    ProjectHeroFigures figures;
    const std::optional<Profile>& profile = store.profile();
    figures.currency = profile && profile->currency ? *profile->currency : u"EUR"_s;
    figures.defaultRate = profile ? profile->default_hourly_rate.value_or(0) : 0;

    // Without a task, this resolves the billing of the project itself.
    const Billing effective = Earnings::resolve(nullptr, &project, figures.defaultRate);
    figures.billingText =
        Earnings::describe(effective, figures.currency, describedLegacyRate(project, figures.defaultRate));
    if (project.team_id) {
        for (const Team& team : store.account().teams()) {
            if (team.id == *project.team_id) {
                figures.teamName = team.name;
                break;
            }
        }
    }

    const QList<TaskItem> tasks = store.tasks().tasksByProject().value(project.id);
    const QHash<QString, QList<TimeEntry>>& entries = store.entries().entriesByTask();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime localNow = now.toTimeZone(zone);
    // addDays() on a time in a zone keeps the clock time, so across a daylight saving change the
    // span is an hour more or less than 168 hours.
    const QDateTime weekStart = localNow.addDays(-7);
    const QDateTime dueLimit = localNow.addDays(7);
    figures.taskCount = int(tasks.size());
    QHash<QString, bool> dueSoonByDay;
    for (const TaskItem& task : tasks) {
        figures.totalSeconds += task.time_spent_seconds;
        const bool completed = task.status == TaskStatus::completed;
        if (completed)
            ++figures.doneCount;
        if (const auto taskEntries = entries.constFind(task.id); taskEntries != entries.cend()) {
            figures.entryCount += int(taskEntries->size());
            for (const TimeEntry& entry : *taskEntries) {
                // An entry without a readable end, such as one still running, adds nothing to the
                // week.
                const std::optional<QDateTime> ended = isoDate(entry.ended_at);
                if (ended && *ended >= weekStart)
                    figures.weekSeconds += entry.duration_seconds;
            }
        }
        if (!completed && task.due_date) {
            // Many tasks share a due day; its start in the zone is found once.
            auto soon = dueSoonByDay.constFind(*task.due_date);
            if (soon == dueSoonByDay.cend()) {
                // A day key that cannot be read is stored as not due soon. With now at 10 March
                // 14:00 the limit is 17 March 14:00: a task due on 17 March counts, as that day
                // starts before the limit, and one due on 18 March does not.
                const std::optional<QDateTime> due = DayKey::date(*task.due_date, zone);
                soon = dueSoonByDay.insert(*task.due_date, due && *due <= dueLimit);
            }
            if (*soon)
                ++figures.dueSoon;
        }
    }
    figures.openCount = figures.taskCount - figures.doneCount;

    if (const std::optional<HeroMoneyOnInvoices> onInvoices =
            heroMoneyOnInvoices(store, project, tasks, figures.defaultRate)) {
        // Counted whole each time; the sums kept for a project without
        // invoices are counted afresh when it needs them again.
        money.forget();
        figures.earned = onInvoices->earned;
        figures.allTasks = onInvoices->allTasks;
        figures.billed = onInvoices->billed;
        figures.toBill = onInvoices->allTasks - onInvoices->billed;
    } else {
        money.count(project, tasks, figures.defaultRate);
        figures.earned = money.earned();
        figures.allTasks = money.allTasks();
    }
    const double difference = figures.allTasks - figures.earned;
    // Differences under a cent, which adding doubles in two different sums can leave behind, keep
    // pending unset.
    if (difference >= 0.01)
        figures.pending = difference;

    // The test for an empty list avoids a division of zero by zero.
    figures.ratio = tasks.isEmpty() ? 0 : double(figures.doneCount) / double(tasks.size());
    // Cut off, not rounded: 2 of 3 tasks done gives 66.
    figures.percent = int(figures.ratio * 100);
    figures.initials = projectInitials(project.name);
    return figures;
}
