/*
 * Turns time entries into invoice lines in two stages. composerTasks() adds up the seconds of each
 * task, optionally within a time window, and keeps the tasks that have something to bill.
 * buildInvoiceLines() groups these candidates into units, a project's pool or a task alone, and
 * has a UnitBuilder make the lines of each. Within a unit the main lines come first, then the
 * one-off extras, then the discount, because the minimum and the discount are worked out from the
 * running total of the lines before them. Amounts are rounded per line, and totals are sums of
 * those rounded lines.
 */
#include "pricing/InvoiceLines.h"

#include "pricing/Earnings.h"
#include "pricing/NumberTexts.h"
#include "records/IsoDate.h"
#include "text/Loc.h"

#include <algorithm>
#include <cmath>

namespace Earnings {

namespace {

const QString titleSeparator = QStringLiteral(" · ");

// Follows the same precedence as resolve(), task before project before hourly, but reads only the
// model.
BillingModel effectiveModel(const TaskItem& task, const Project* project)
{
    if (task.billing)
        return task.billing->model;
    if (project && project->billing)
        return project->billing->model;
    return BillingModel::hourly;
}

// The candidates of one billing unit, in input order.
struct UnitMembers
{
    QString key;
    UnitKind kind = UnitKind::own;
    // Points into the list given to groupIntoUnits(), which must outlive the units and stay
    // unchanged.
    QList<const ComposerTask*> members;
};

QList<UnitMembers> groupIntoUnits(const QList<ComposerTask>& tasks)
{
    QList<UnitMembers> units;
    // Unit indexes by project id (pools) and by task id (tasks alone), so
    // that a key is spelled out only once per unit.
    QHash<QString, qsizetype> poolByProject;
    QHash<QString, qsizetype> unitByTask;
    for (const ComposerTask& candidate : tasks) {
        const UnitKind kind = unitKind(candidate.task, candidate.project ? &*candidate.project : nullptr);
        const bool pooled = kind == UnitKind::pool;
        // Two indexes keep a project id and an equal task id apart, as the "pool:" and "task:"
        // prefixes do in the keys.
        QHash<QString, qsizetype>& index = pooled ? poolByProject : unitByTask;
        const QString& id = pooled ? candidate.task.project_id : candidate.task.id;
        const auto found = index.constFind(id);
        if (found != index.cend()) {
            // A pool gathers its project's tasks here; a task id listed twice also joins its
            // existing unit.
            units[*found].members.append(&candidate);
            continue;
        }
        // The size before the append is the index the new unit gets.
        index.insert(id, units.size());
        units.append(UnitMembers{
            (pooled ? QStringLiteral("pool:") : QStringLiteral("task:")) + id, kind, {&candidate}});
    }
    return units;
}

// Builds the lines of one unit and keeps its running total.
class UnitBuilder
{
public:
    // Needs a unit with at least one member: the first one supplies the project, the billing and
    // the titles for the whole unit. The unit and the labels are held by reference, so both must
    // outlive the builder.
    UnitBuilder(const UnitMembers& unit, double defaultHourlyRate, const QSet<QString>& priorBilledTaskIds,
                const QSet<QString>& priorBilledPoolProjectIds, const QSet<QString>& rebillUnitKeys,
                const LineLabels& labels, bool prefixProject)
        : m_unit(unit)
        , m_first(*unit.members.first())
        , m_firstProject(m_first.project ? &*m_first.project : nullptr)
        , m_defaultHourlyRate(defaultHourlyRate)
        , m_labels(labels)
        , m_prefixProject(prefixProject)
        , m_isPool(unit.kind == UnitKind::pool)
    {
        m_built.key = unit.key;
        m_built.kind = unit.kind;
        m_built.projectId = m_first.task.project_id;
        m_built.projectName = projectName();
        for (const ComposerTask* member : unit.members)
            m_built.taskIds.append(member->task.id);
        m_built.billing = resolve(&m_first.task, m_firstProject, defaultHourlyRate);
        // One task billed before makes the whole unit a follow-up; a pool also becomes one when
        // its project's pool was billed before.
        m_built.followUp = std::any_of(m_built.taskIds.cbegin(), m_built.taskIds.cend(),
                                       [&](const QString& id) { return priorBilledTaskIds.contains(id); }) ||
                           (m_isPool && priorBilledPoolProjectIds.contains(m_first.task.project_id));
        // One-off parts are charged on the first invoice, and on a follow-up only when the unit's
        // key, such as "task:42", is in the rebill set.
        m_built.oneOffs = !m_built.followUp || rebillUnitKeys.contains(unit.key);
        m_built.hasOneOffs = hasOneOffParts(m_built.billing);
        if (m_built.followUp)
            m_mainDescription = labels.followUp;
        // These name the extra and discount lines. A pool leaves the task id unset, and without
        // the project prefix the title too, so its extras carry just their label.
        if (!m_isPool) {
            m_unitTitle = titleOf(m_first, prefixProject);
            m_unitTaskId = m_first.task.id;
        } else if (prefixProject) {
            m_unitTitle = m_built.projectName;
        }
    }

    // The unit, or none for time-priced work without any time.
    std::optional<BuiltUnit> build()
    {
        const Billing& billing = m_built.billing;
        switch (billing.model) {
        case BillingModel::hourly:
        case BillingModel::daily:
            // Without a line here the unit is dropped before the extras are added, so a minimum or
            // surcharge is not billed on its own for hourly or daily work.
            addTimeLines();
            if (m_built.lines.isEmpty())
                return std::nullopt;
            break;
        case BillingModel::fixed:
            addFixedLine();
            break;
        case BillingModel::perUnit:
            addPerUnitLine();
            break;
        }
        if (m_built.oneOffs)
            addExtraLines();
        addDiscountLine();
        // Added up from the lines, because the running total leaves out the discount.
        double sum = 0;
        for (const BuiltLine& line : std::as_const(m_built.lines))
            sum += line.amount;
        m_built.total = round2(sum);
        // Moves the unit out, so build() can be called only once per builder.
        return std::move(m_built);
    }

private:
    QString projectName() const { return m_firstProject ? m_firstProject->name : QString(); }

    // Starts a line with what the whole unit shares; extras and the discount therefore carry the
    // same VAT rate as the main lines.
    BuiltLine line(BuiltLine::Kind kind) const
    {
        BuiltLine made;
        made.kind = kind;
        made.unitKey = m_unit.key;
        made.vatRate = m_built.billing.vat_rate;
        return made;
    }

    // Lines added here count towards the minimum and form the base of the discount.
    void add(BuiltLine made)
    {
        m_running += made.amount;
        m_built.lines.append(std::move(made));
    }

    // Without a usable unit price each member falls back to its own task or project rate, so the
    // work lines of one pool may have different prices.
    double hourlyPrice(const ComposerTask& member) const
    {
        const Billing& billing = m_built.billing;
        if (isUsableRate(billing.unit_price))
            return *billing.unit_price;
        const double rate =
            legacyRate(&member.task, member.project ? &*member.project : nullptr, m_defaultHourlyRate);
        return std::isnan(rate) ? 0 : rate;
    }

    void addTimeLines()
    {
        const Billing& billing = m_built.billing;
        const bool hourly = billing.model == BillingModel::hourly;
        for (const ComposerTask* member : m_unit.members) {
            // Members without time get no line, though their ids stay in the unit's task list.
            if (member->seconds <= 0)
                continue;
            const double hours = double(member->seconds) / 3600;
            BuiltLine work = line(BuiltLine::Kind::work);
            work.label = member->task.title;
            work.title = titleOf(*member, m_prefixProject);
            work.description = m_mainDescription;
            // Rounded before the multiplication, so that the quantity and price on the line give
            // its amount: 1000 seconds become 0.28 hours, and at 60 that is 16.80 rather than
            // 16.67.
            work.quantity = round2(hourly ? hours : dayCount(hours, billing.day_hours));
            work.unit = hourly ? m_labels.hours : m_labels.days;
            work.unitPrice = hourly ? hourlyPrice(*member) : billing.day_rate.value_or(0);
            work.amount = round2(work.unitPrice * work.quantity);
            work.taskId = member->task.id;
            add(std::move(work));
        }
    }

    // Gives a pool's single main line a task id that does not depend on the order of the members.
    // Ids compare as text, so "10" comes before "9".
    QString smallestTaskId() const
    {
        return *std::min_element(m_built.taskIds.cbegin(), m_built.taskIds.cend());
    }

    // The names of a fixed or per-unit line of a task unit.
    void nameAfterFirstTask(BuiltLine& main) const
    {
        main.label = m_first.task.title;
        main.title = titleOf(m_first, m_prefixProject);
        main.taskId = m_first.task.id;
    }

    void addFixedLine()
    {
        const Billing& billing = m_built.billing;
        BuiltLine fixed = line(BuiltLine::Kind::fixed);
        if (m_isPool) {
            fixed.label = m_labels.fixedPrice;
            fixed.title = projectName() + titleSeparator + m_labels.fixedPrice;
            fixed.taskId = smallestTaskId();
        } else {
            nameAfterFirstTask(fixed);
        }
        fixed.description = m_mainDescription;
        // A follow-up that does not rebill keeps the line with its unit price, but with quantity 0
        // and amount 0.
        fixed.quantity = m_built.oneOffs ? 1 : 0;
        fixed.unitPrice = billing.amount.value_or(0);
        fixed.amount = m_built.oneOffs ? round2(fixed.unitPrice * fixed.quantity) : 0;
        add(std::move(fixed));
    }

    void addPerUnitLine()
    {
        const Billing& billing = m_built.billing;
        BuiltLine perUnit = line(BuiltLine::Kind::perUnit);
        if (m_isPool) {
            perUnit.label = projectName();
            perUnit.title = projectName();
            perUnit.taskId = smallestTaskId();
        } else {
            nameAfterFirstTask(perUnit);
        }
        perUnit.description = m_mainDescription;
        perUnit.quantity = m_built.oneOffs ? billing.unit_quantity.value_or(0) : 0;
        // The general label steps in only when none is set; an empty one is kept.
        perUnit.unit = billing.unit_label ? *billing.unit_label : m_labels.units;
        perUnit.unitPrice = billing.unit_price.value_or(0);
        perUnit.amount = m_built.oneOffs ? round2(perUnit.unitPrice * perUnit.quantity) : 0;
        add(std::move(perUnit));
    }

    // A one-off or discount line of the unit: quantity 1, no unit.
    BuiltLine extraLine(BuiltLine::Kind kind, const QString& label, double amount) const
    {
        BuiltLine extra = line(kind);
        extra.label = label;
        // Reads like "Website · Korting" with a unit title, else just "Korting".
        extra.title = m_unitTitle ? *m_unitTitle + titleSeparator + label : label;
        extra.quantity = 1;
        extra.unitPrice = amount;
        extra.amount = amount;
        extra.taskId = m_unitTaskId;
        return extra;
    }

    // The minimum comes first so that it is measured against the main lines alone, in the order
    // applyExtras() uses. With 60 of work, a minimum of 75 and a surcharge of 10, the gap line is
    // 15 and the running total ends at 85.
    void addExtraLines()
    {
        const Billing& billing = m_built.billing;
        if (isAboveZero(billing.min_charge)) {
            // Work above the minimum gives a negative difference, which is held at 0 and adds no
            // line.
            const double gap = round2(std::max(*billing.min_charge - m_running, 0.0));
            if (gap > 0)
                add(extraLine(BuiltLine::Kind::minCharge, m_labels.minCharge, gap));
        }
        if (isNotZero(billing.surcharge)) {
            // An empty label is treated like a missing one.
            const bool named = billing.surcharge_label && !billing.surcharge_label->isEmpty();
            add(extraLine(BuiltLine::Kind::surcharge, named ? *billing.surcharge_label : m_labels.surcharge,
                          round2(*billing.surcharge)));
        }
        if (isNotZero(billing.materials))
            add(extraLine(BuiltLine::Kind::materials, m_labels.materials, round2(*billing.materials)));
    }

    // A percentage applies on every invoice, an amount only with the
    // one-off parts; neither exceeds the running total.
    void addDiscountLine()
    {
        const Billing& billing = m_built.billing;
        const bool percentage = billing.discount_is_pct == true;
        // The last test also stops a NaN running total, since it is not above zero.
        if (!isNotZero(billing.discount) || !(percentage || m_built.oneOffs) || !(m_running > 0))
            return;
        double discount =
            percentage ? round2(m_running * (*billing.discount / 100)) : round2(*billing.discount);
        // A discount of 100 on a running total of 85 is cut to 85, which brings the unit to 0.
        if (m_running < discount)
            discount = round2(m_running);
        // A small discount can round away, as 0.5% of 0.50 does; no line is added for it.
        if (discount == 0)
            return;
        const QString label = percentage ? m_labels.discount + u' ' + formatPercent(*billing.discount) + u'%'
                                         : m_labels.discount;
        // Added without touching the running total.
        m_built.lines.append(extraLine(BuiltLine::Kind::discount, label, -discount));
    }

    const UnitMembers& m_unit;
    // Must stay declared before m_firstProject, whose initialiser reads it: members are
    // initialised in the order of declaration.
    const ComposerTask& m_first;
    const Project* m_firstProject;
    double m_defaultHourlyRate;
    const LineLabels& m_labels;
    bool m_prefixProject;
    bool m_isPool;
    std::optional<QString> m_mainDescription;
    std::optional<QString> m_unitTitle;
    std::optional<QString> m_unitTaskId;
    // The sum of the lines that went through add(), not yet rounded as a whole.
    double m_running = 0;
    BuiltUnit m_built;
};

// Each member gets the sum of its work lines; the pool's extra is what the
// unit bills beyond them.
void addPoolMoney(const BuiltUnit& unit, BuildResult& result)
{
    // Work lines of 40 and 60 with a surcharge of 10 give the members 40 and 60 and the project an
    // extra of 10. A fixed or per-unit pool has no work lines, so its members get 0 and its whole
    // total is extra. A discount can make the extra negative.
    QHash<QString, double> workByTask;
    workByTask.reserve(unit.taskIds.size());
    for (const BuiltLine& line : unit.lines) {
        // The test of the kind matters: a pool's fixed or per-unit line also carries a task id,
        // and would otherwise be credited to that one member.
        if (line.kind == BuiltLine::Kind::work && line.taskId)
            workByTask[*line.taskId] += line.amount;
    }
    double memberSum = 0;
    for (const QString& taskId : unit.taskIds) {
        const double sum = workByTask.value(taskId, 0);
        result.byTask.insert(taskId, round2(sum));
        memberSum += sum;
    }
    result.poolExtraByProject.insert(unit.projectId, round2(unit.total - memberSum));
}

} // namespace

// The braces fill the fields by position, so the texts must keep the order of the struct's fields,
// here and in fixedDutch().
LineLabels LineLabels::interfaceTexts(const QString& lang)
{
    const auto text = [&lang](const char* key) { return Loc::text(QString::fromLatin1(key), lang); };
    return LineLabels{text("inv.unit.hours"),      text("inv.unit.days"),     text("inv.unit.units"),
                      text("inv.line.fixedPrice"), text("inv.line.minimum"),  text("inv.line.surcharge"),
                      text("inv.line.materials"),  text("inv.line.discount"), text("inv.followUp")};
}

LineLabels LineLabels::fixedDutch()
{
    return LineLabels{
        QStringLiteral("h"),           QStringLiteral("dag"),           QStringLiteral("stuk"),
        QStringLiteral("vaste prijs"), QStringLiteral("Minimumtarief"), QStringLiteral("Voorrijkosten"),
        QStringLiteral("Materiaal"),   QStringLiteral("Korting"),       QStringLiteral("VERVOLG")};
}

// Entries whose task is not in `tasks` are skipped. A task without any counted entry yields no
// candidate, even at a fixed price.
QList<ComposerTask> composerTasks(const QList<TimeEntry>& entries, const QHash<QString, TaskItem>& tasks,
                                  const QHash<QString, Project>& projects,
                                  const std::optional<TimeWindow>& window)
{
    struct Sum
    {
        // Points into `tasks`, which is not changed while the sums are in use.
        const TaskItem* task = nullptr;
        qint64 seconds = 0;
        QStringList entryIds;
    };
    QList<Sum> sums; // in the order of each task's first counted entry
    QHash<QString, qsizetype> sumByTask;
    QSet<QString> countedEntryIds;
    countedEntryIds.reserve(entries.size());
    sumByTask.reserve(std::min(entries.size(), tasks.size()));
    // Compared in UTC, as the entries' times are read: a local time would be
    // converted again for every entry.
    const std::optional<TimeWindow> utc =
        window ? std::optional(TimeWindow{window->from.toUTC(), window->until.toUTC()}) : std::nullopt;
    for (const TimeEntry& entry : entries) {
        const auto task = tasks.constFind(entry.task_id);
        if (task == tasks.cend())
            continue;
        if (utc) {
            // An entry belongs to the window by its end and then counts with its full duration,
            // even if it began earlier. With a window, one without a readable end is left out.
            const std::optional<QDateTime> ended = isoDate(entry.ended_at);
            if (!ended || !utc->contains(*ended))
                continue;
        }
        // An entry listed twice is billed once.
        const qsizetype counted = countedEntryIds.size();
        // Adding a known id leaves the size as it was, which reveals the duplicate with a single
        // lookup. It runs after the window test, so only entries within the window are remembered.
        countedEntryIds.insert(entry.id);
        if (countedEntryIds.size() == counted)
            continue;
        const auto known = sumByTask.constFind(entry.task_id);
        Sum* sum = nullptr;
        if (known != sumByTask.cend()) {
            // The hash holds indexes because the list may move its items as it grows; this pointer
            // is used only before the next append.
            sum = &sums[*known];
        } else {
            sumByTask.insert(entry.task_id, sums.size());
            sum = &sums.emplace_back(Sum{&*task, 0, {}});
        }
        sum->seconds += entry.duration_seconds;
        sum->entryIds.append(entry.id);
    }

    QList<ComposerTask> candidates;
    candidates.reserve(sums.size());
    for (Sum& sum : sums) {
        const TaskItem& task = *sum.task;
        const auto project = projects.constFind(task.project_id);
        const Project* found = project != projects.cend() ? &*project : nullptr;
        // Fixed and per-unit prices do not depend on time, so those tasks remain even when their
        // entries add up to nothing.
        if (sum.seconds <= 0) {
            const BillingModel model = effectiveModel(task, found);
            if (model != BillingModel::fixed && model != BillingModel::perUnit)
                continue;
        }
        candidates.append(ComposerTask{task, found ? std::optional<Project>(*found) : std::nullopt,
                                       sum.seconds, std::move(sum.entryIds)});
    }
    return candidates;
}

// Project "Site" and task "Logo" give "Site · Logo"; when both names are equal, the name is
// written once.
QString titleOf(const ComposerTask& candidate, bool prefixProject)
{
    if (!prefixProject)
        return candidate.task.title;
    const QString name = candidate.project ? candidate.project->name : QString();
    if (name == candidate.task.title)
        return candidate.task.title;
    return name + titleSeparator + candidate.task.title;
}

BuildResult buildInvoiceLines(const QList<ComposerTask>& tasks, double defaultHourlyRate,
                              const QSet<QString>& priorBilledTaskIds,
                              const QSet<QString>& priorBilledPoolProjectIds,
                              const QSet<QString>& rebillUnitKeys, const LineLabels& labels,
                              bool prefixProject)
{
    BuildResult result;
    result.byTask.reserve(tasks.size());
    result.lines.reserve(tasks.size());
    double lineSum = 0;
    // The list of units lives for the whole loop, which keeps the builder's reference to its unit
    // valid.
    for (const UnitMembers& members : groupIntoUnits(tasks)) {
        UnitBuilder builder(members, defaultHourlyRate, priorBilledTaskIds, priorBilledPoolProjectIds,
                            rebillUnitKeys, labels, prefixProject);
        // A unit without billable time leaves no trace: no lines, no unit and no entry in
        // `byTask`.
        std::optional<BuiltUnit> unit = builder.build();
        if (!unit)
            continue;
        if (unit->kind == UnitKind::pool)
            addPoolMoney(*unit, result);
        else
            result.byTask.insert(unit->taskIds.first(), unit->total);
        // The lines are copied into the flat list while the unit still owns them; it is moved away
        // right after.
        for (const BuiltLine& line : std::as_const(unit->lines)) {
            lineSum += line.amount;
            result.lines.append(line);
        }
        result.units.append(std::move(*unit));
    }
    // The amounts are already rounded, so this removes only the small remainders of adding
    // doubles.
    result.subtotal = round2(lineSum);
    return result;
}

} // namespace Earnings
