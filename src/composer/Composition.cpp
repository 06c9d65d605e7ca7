/*
 * Turns the store's unbilled time and the user's choices into priced task groups, invoice lines,
 * travel lines, VAT and a draft. compose() is the main path: candidates() finds the billable
 * tasks, groups() prices all of them for the tree, and build() then prices the ticked ones alone
 * for the invoice. Travel comes last, since it depends on which projects have ticked work. vat()
 * and draft() work on what compose() made. The functions keep no state between calls, so the same
 * store and choices lead through the same steps again.
 */
#include "composer/Composition.h"

#include "composer/ComposerPeriod.h"
#include "pricing/ProjectMoney.h"
#include "records/IsoDate.h"
#include "records/MoneyRounding.h"
#include "store/AppStore.h"
#include "trips/TravelSettings.h"
#include "trips/TripFormat.h"

#include <algorithm>

namespace Composition {

namespace {

// Both prefixes must match the keys that Earnings::buildInvoiceLines gives its units. groups()
// builds a key from them to look up a task's unit; with a different spelling the lookup finds
// nothing, and the row loses its main line, its extras and its re-bill option.
const QString poolPrefix = QStringLiteral("pool:");
const QString taskPrefix = QStringLiteral("task:");

bool isPriceKind(Earnings::BuiltLine::Kind kind)
{
    return kind == Earnings::BuiltLine::Kind::fixed || kind == Earnings::BuiltLine::Kind::perUnit;
}

// Null when no project has the id. Archived projects are found too, unlike in candidates(). The
// pointer leads into the store's own list, so use it before that list changes.
const Project* findProject(const AppStore& store, const QString& id)
{
    for (const Project& project : store.account().projects()) {
        if (project.id == id)
            return &project;
    }
    return nullptr;
}

} // namespace

QSet<QString> ProjectGroup::allTaskIds() const
{
    QSet<QString> ids;
    for (const TaskRow& row : tasks)
        ids.insert(row.id);
    return ids;
}

QSet<QString> Result::selectedProjectIds() const
{
    QSet<QString> ids;
    for (const Earnings::ComposerTask& task : tasks)
        ids.insert(task.task.project_id);
    return ids;
}

// The order counts: draft() copies these lines one by one, so travel ends up below the work on the
// invoice.
QList<Earnings::BuiltLine> Result::lines() const
{
    QList<Earnings::BuiltLine> all = built.lines;
    for (const Travel::InvoiceLine& line : travel)
        all.append(line.line);
    return all;
}

QStringList Result::tripIds() const
{
    QStringList ids;
    for (const Travel::InvoiceLine& line : travel)
        ids.append(line.tripIds);
    return ids;
}

// Rounds once, after everything is added, so that binary fractions do not build up from line to
// line. Built lines of 120.50 with travel of 23.10 and 4.20 give 147.80.
double Result::subtotal() const
{
    double sum = built.subtotal;
    for (const Travel::InvoiceLine& line : travel)
        sum += line.line.amount;
    return round2(sum);
}

QList<Earnings::ComposerTask> candidates(const AppStore& store, const Choices& choices)
{
    QHash<QString, Project> projects;
    QHash<QString, TaskItem> tasks;
    const QHash<QString, QList<TaskItem>>& tasksByProject = store.tasks().tasksByProject();
    for (const Project& project : store.account().projects()) {
        // Skipping here keeps the project's tasks out of the task map as well, so its unbilled
        // entries match no task passed on below.
        if (project.status == ProjectStatus::archived)
            continue;
        projects.insert(project.id, project);
        for (const TaskItem& task : tasksByProject.value(project.id))
            tasks.insert(task.id, task);
    }
    return Earnings::composerTasks(store.billing().unbilledEntries(), tasks, projects,
                                   ComposerPeriod::wholeDays(choices.from, choices.to));
}

// Used for the whole offer by groups() and for the ticked tasks by compose(). Both therefore price
// with the same prior billing, re-bill choices and default rate, and differ only in the tasks
// given.
Earnings::BuildResult build(const AppStore& store, const Choices& choices,
                            const QList<Earnings::ComposerTask>& tasks)
{
    // Without a profile, or with a profile that names no rate, the default hourly rate is 0.
    const double defaultRate = store.profile() ? store.profile()->default_hourly_rate.value_or(0) : 0;
    const PriorBilling& prior = store.billing().priorBilling();
    return Earnings::buildInvoiceLines(tasks, defaultRate, prior.tasks, prior.poolProjects,
                                       choices.rebillUnitKeys,
                                       Earnings::LineLabels::interfaceTexts(choices.lang), true);
}

// Prices every offered task together, ticked or not, so the tree can show an amount beside
// unticked work. These figures are for display; the invoice's own come from the second build in
// compose().
QList<ProjectGroup> groups(const AppStore& store, const Choices& choices,
                           const QList<Earnings::ComposerTask>& tasks)
{
    const Earnings::BuildResult built = build(store, choices, tasks);
    // The maps hold pointers into `built`, which stays unchanged until the function returns. Rows
    // copy the lines they need, so the returned groups do not depend on it.
    QHash<QString, const Earnings::BuiltUnit*> units;
    // Each unit's main line of each of its tasks, found once: a project's
    // pool holds a line for every task of the project.
    QHash<QString, QHash<QString, const Earnings::BuiltLine*>> mainLines;
    for (const Earnings::BuiltUnit& unit : built.units) {
        if (units.contains(unit.key))
            continue;
        units.insert(unit.key, &unit);
        const bool pooled = unit.kind == Earnings::UnitKind::pool;
        QHash<QString, const Earnings::BuiltLine*>& mains = mainLines[unit.key];
        for (const Earnings::BuiltLine& line : unit.lines) {
            // The first fitting line of a task wins. Work always fits; a fixed or per-unit price
            // fits only outside a pool, because a pool's price belongs to the project. With a
            // fixed line and work lines for tasks a and b, a pool gives a and b their work lines
            // and leaves the fixed one to the pool row.
            if (line.taskId && !mains.contains(*line.taskId) &&
                (line.kind == Earnings::BuiltLine::Kind::work || (!pooled && isPriceKind(line.kind))))
                mains.insert(*line.taskId, &line);
        }
    }
    const QSet<QString>& priorTasks = store.billing().priorBilling().tasks;

    QList<ProjectGroup> made;
    QHash<QString, qsizetype> groupIndex;
    for (const Earnings::ComposerTask& candidate : tasks) {
        const TaskItem& task = candidate.task;
        const Project* project = candidate.project ? &*candidate.project : nullptr;
        const bool pooledKind = Earnings::unitKind(task, project) == Earnings::UnitKind::pool;
        const QString key = pooledKind ? poolPrefix + task.project_id : taskPrefix + task.id;
        const Earnings::BuiltUnit* unit = units.value(key, nullptr);
        // Read from the unit that was really built, so it is false when the task has none.
        const bool pooled = unit && unit->kind == Earnings::UnitKind::pool;

        TaskRow row;
        row.id = task.id;
        row.title = task.title;
        row.seconds = candidate.seconds;
        row.entryIds = candidate.entryIds;
        row.unitKey = key;
        row.amount = built.byTask.value(task.id, 0);
        row.hadPriorBilling = priorTasks.contains(task.id);
        if (unit) {
            const auto mains = mainLines.constFind(key);
            if (const Earnings::BuiltLine* main = mains == mainLines.cend() ? nullptr : mains->value(task.id))
                row.main = *main;
            // A task's own unit shows all its other lines as extras: with a work line and a
            // one-off, work is the main line and the one-off an extra. A pool's lines are not
            // listed here, as they belong to the whole project and go to the pool row below.
            if (!pooled) {
                for (const Earnings::BuiltLine& line : unit->lines) {
                    if (!row.main || !(line == *row.main))
                        row.extras.append(line);
                }
            }
            row.canRebill = !pooled && unit->followUp && unit->hasOneOffs;
        }

        // Holds positions in `made` instead of pointers, because appending a group may move the
        // list's elements. The positions are valid only until the sort at the end, so pool rows
        // must be attached before it.
        auto found = groupIndex.constFind(task.project_id);
        if (found == groupIndex.constEnd()) {
            found = groupIndex.insert(task.project_id, made.size());
            made.append(ProjectGroup{task.project_id,
                                     candidate.project ? candidate.project->name : QString(),
                                     {},
                                     std::nullopt,
                                     0,
                                     0});
        }
        ProjectGroup& group = made[*found];
        // The totals must be taken before the row is moved into the list.
        group.totalAmount += row.amount;
        group.totalSeconds += row.seconds;
        group.tasks.append(std::move(row));
    }

    // Second pass, for the part of a pool that no single task carries. Rows of 40 and 60 with a
    // pool extra of 25 bring the group to 125.
    for (const Earnings::BuiltUnit& unit : built.units) {
        if (unit.kind != Earnings::UnitKind::pool || !groupIndex.contains(unit.projectId))
            continue;
        ProjectGroup& group = made[groupIndex.value(unit.projectId)];
        const double extra = built.poolExtraByProject.value(unit.projectId, 0);
        const bool rebillable = unit.followUp && unit.hasOneOffs;
        // A pool that adds nothing still gets a row when it can be re-billed; otherwise the user
        // would have no place to switch that on.
        if (extra == 0 && !rebillable)
            continue;
        PoolRow pool;
        pool.unitKey = unit.key;
        pool.amount = extra;
        for (const Earnings::BuiltLine& line : unit.lines) {
            // Work lines are left out because the task rows already show them as their main lines.
            if (line.kind != Earnings::BuiltLine::Kind::work)
                pool.lines.append(line);
        }
        pool.followUp = unit.followUp;
        pool.canRebill = rebillable;
        pool.priceBased =
            unit.billing.model == BillingModel::fixed || unit.billing.model == BillingModel::perUnit;
        group.pool = pool;
        group.totalAmount += extra;
    }

    // Rounding comes before the sort of the groups, so totals that are equal in cents count as a
    // tie. The stable sorts then keep tied groups and rows in the order in which the tasks came.
    for (ProjectGroup& group : made) {
        group.totalAmount = round2(group.totalAmount);
        std::stable_sort(group.tasks.begin(), group.tasks.end(),
                         [](const TaskRow& a, const TaskRow& b) { return a.amount > b.amount; });
    }
    std::stable_sort(made.begin(), made.end(), [](const ProjectGroup& a, const ProjectGroup& b) {
        return a.totalAmount > b.totalAmount;
    });
    return made;
}

// The steps build on each other: the groups set the order of the ticked tasks, those tasks are
// priced, and their projects decide the travel.
Result compose(const AppStore& store, const Choices& choices)
{
    Result result;
    const QList<Earnings::ComposerTask> offered = candidates(store, choices);
    result.groups = groups(store, choices, offered);

    // Points into `offered`, which must therefore outlive the loop below. The first task wins if
    // an id occurs twice.
    QHash<QString, const Earnings::ComposerTask*> byId;
    for (const Earnings::ComposerTask& task : offered) {
        if (!byId.contains(task.task.id))
            byId.insert(task.task.id, &task);
    }
    // Walking the groups instead of the ticked set gives the tasks their display order. It also
    // drops ticked ids that are no longer on offer, for example after the period changed.
    for (const ProjectGroup& group : result.groups) {
        for (const TaskRow& row : group.tasks) {
            if (choices.selectedTaskIds.contains(row.id) && byId.contains(row.id))
                result.tasks.append(*byId.value(row.id));
        }
    }
    result.built = build(store, choices, result.tasks);

    const TripArea& trips = store.trips();
    // Travel waits until the trips and the billed trips are both loaded without error; without the
    // second, a trip already billed could not be told from an open one. Until then the result is
    // complete except for its empty travel fields.
    if (!trips.tripsReady() || !trips.billedTripsReady() || trips.tripsError() || trips.billedTripsError())
        return result;
    QList<Travel::ProjectForTravel> projects;
    // Every listed project is passed, even with nothing ticked; the ticked ones go separately
    // through selectedProjectIds(). That call reads result.tasks, so the tasks must be filled in
    // before it.
    for (const ProjectGroup& group : result.groups) {
        const Project* project = findProject(store, group.projectId);
        projects.append(Travel::ProjectForTravel{group.projectId, group.projectName,
                                                 project ? project->billing : std::nullopt});
    }
    const double ratePerKm =
        TravelSettings::parse(store.profile() ? store.profile()->travel : std::nullopt).ratePerKm;
    const Travel::Composer travel =
        Travel::composer(projects, result.selectedProjectIds(), choices.skipTravel, trips.trips(),
                         ComposerPeriod::wholeDays(choices.from, choices.to), trips.billedTripIds(),
                         ratePerKm, TravelArea::travelLabels(choices.lang),
                         [lang = choices.lang](double km) { return TripFormat::kmNumber(km, lang); });
    result.travelByProject = travel.byProject;
    result.travel = travel.lines;
    return result;
}

// Null when nothing is chosen and also when the chosen id is not among the store's templates.
// vat() treats both cases alike.
const InvoiceTemplate* selectedTemplate(const AppStore& store, const Choices& choices)
{
    if (!choices.selectedTemplateId)
        return nullptr;
    for (const InvoiceTemplate& candidate : store.account().invoiceTemplates()) {
        if (candidate.id == *choices.selectedTemplateId)
            return &candidate;
    }
    return nullptr;
}

std::optional<double> templateVatPercent(const InvoiceTemplate* chosen)
{
    return Earnings::designVatPercent(chosen);
}

Earnings::VatResult vat(const AppStore& store, const Choices& choices,
                        const QList<Earnings::BuiltLine>& lines)
{
    // The typed percent counts only while the override is on: a field at 21 with the override off
    // passes no value, and a field at 9 with it on passes 9. The template's percent is passed in
    // both cases.
    return Earnings::computeVat(lines, choices.vatOverride ? std::optional(choices.vatPercent) : std::nullopt,
                                templateVatPercent(selectedTemplate(store, choices)));
}

// Adds up the unit totals per project; travel is not counted. `order` remembers the first
// appearance, as a QHash has no fixed order, and the strict comparison keeps the earlier project:
// with A at 100 and B at 60 plus 40, A stays. None when nothing was built or the store lacks the
// project.
std::optional<QString> primaryProjectName(const AppStore& store, const Earnings::BuildResult& built)
{
    QList<QString> order;
    QHash<QString, double> sums;
    for (const Earnings::BuiltUnit& unit : built.units) {
        if (!sums.contains(unit.projectId))
            order.append(unit.projectId);
        sums[unit.projectId] += unit.total;
    }
    std::optional<QString> best;
    for (const QString& id : order) {
        if (!best || sums.value(id) > sums.value(*best))
            best = id;
    }
    const Project* project = best ? findProject(store, *best) : nullptr;
    return project ? std::optional(project->name) : std::nullopt;
}

QString currency(const AppStore& store)
{
    return store.profile() && store.profile()->currency ? *store.profile()->currency : QStringLiteral("EUR");
}

InvoiceDraft draft(const AppStore& store, const Choices& choices, const Result& result)
{
    InvoiceDraft made;
    const QList<Project>& projects = store.account().projects();
    // The name falls back step by step: the project that earns most, then the one selected in the
    // composer, then the store's first, then a dash. With nothing ticked the first step gives
    // none.
    if (const std::optional<QString> primary = primaryProjectName(store, result.built))
        made.projectName = *primary;
    else if (const Project* chosen =
                 choices.selectedProjectId ? findProject(store, *choices.selectedProjectId) : nullptr)
        made.projectName = chosen->name;
    else if (!projects.isEmpty())
        made.projectName = projects.first().name;
    else
        made.projectName = QStringLiteral("-");
    made.from = choices.from;
    made.to = choices.to;
    made.currency = currency(store);
    for (const Earnings::BuiltLine& line : result.lines()) {
        DraftLine drafted;
        drafted.taskId = line.taskId;
        drafted.title = line.title;
        // Takes the line's quantity whatever it measures, so read it together with `unit`, which
        // is empty when the line has none.
        drafted.hours = line.quantity;
        drafted.amount = line.amount;
        drafted.rate = line.unitPrice;
        drafted.unit = line.unit.value_or(QString());
        drafted.description = line.description;
        made.lines.append(drafted);
    }
    return made;
}

std::optional<QString> billingStateError(const AppStore& store)
{
    if (store.billing().priorBillingError())
        return store.billing().priorBillingError();
    return store.billing().unbilledError();
}

// The ready flags alone are not enough: an error in either half of the bookkeeping makes this
// false.
bool billingStateReady(const AppStore& store)
{
    return store.billing().priorBillingReady() && store.billing().unbilledReady() &&
           !billingStateError(store);
}

EmptyFigures emptyFigures(const AppStore& store, const Choices& choices)
{
    EmptyFigures figures;
    for (const Project& project : store.account().projects()) {
        if (project.status != ProjectStatus::archived)
            ++figures.projects;
    }
    // In UTC, as the entries' times are read: a local time would be converted again for each.
    const Earnings::TimeWindow days = ComposerPeriod::wholeDays(choices.from, choices.to);
    const Earnings::TimeWindow window{days.from.toUTC(), days.until.toUTC()};
    for (const TimeEntry& entry : store.billing().unbilledEntries()) {
        const std::optional<QDateTime> ended = isoDate(entry.ended_at);
        // An entry whose end time yields no date is not counted.
        if (ended && window.contains(*ended))
            ++figures.openEntries;
    }
    // Counts all billed entries, not just those of the period.
    figures.billed = int(store.billing().billedEntryIds().size());
    return figures;
}

// Goes from the listed groups through all tasks of their projects, ticked or not, to the entries.
// A project without a group adds nothing, and a project or task missing from the maps yields an
// empty list.
int excludedCount(const AppStore& store, const Choices& choices, const QList<ProjectGroup>& groups)
{
    int count = 0;
    // Converted once, before the loops, for the comparison with each entry's end. Both bounds are
    // inclusive: an entry that ends exactly at `to` counts.
    const QDateTime from = choices.from.toUTC();
    const QDateTime to = choices.to.toUTC();
    const QSet<QString>& billed = store.billing().billedEntryIds();
    const QHash<QString, QList<TimeEntry>>& entries = store.entries().entriesByTask();
    const QHash<QString, QList<TaskItem>>& tasks = store.tasks().tasksByProject();
    for (const ProjectGroup& group : groups) {
        for (const TaskItem& task : tasks.value(group.projectId)) {
            for (const TimeEntry& entry : entries.value(task.id)) {
                const std::optional<QDateTime> ended = isoDate(entry.ended_at);
                if (ended && *ended >= from && *ended <= to && billed.contains(entry.id))
                    ++count;
            }
        }
    }
    return count;
}

} // namespace Composition
