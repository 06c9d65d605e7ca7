/*
 * Turns a composition and the composer's fields into a flat list of display rows, with texts and
 * money already formatted in the given language and currency. rebuild makes the whole list anew
 * and swaps it in under a model reset, so rows are never changed one at a time. The delegate and
 * the view read the finished rows through row(), while data() serves the standard roles, such as
 * the accessible texts and the check state. Whatever depends on selection, folding, rebilling or
 * skipped travel is fixed at rebuild time and stays until the next one.
 */
#include "composer/views/TaskTreeModel.h"

#include "records/MoneyRounding.h"
#include "text/ComposerFormat.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TripTexts.h"

namespace {

const QString dot = QStringLiteral(" \u00B7 ");

// Takes the language as an argument instead of asking Loc::shared(), so the rows follow the lang
// given to rebuild.
QString locText(const char* key, const QString& lang)
{
    return Loc::text(QString::fromLatin1(key), lang);
}

// Leaves out lines with amount 0 but keeps negative ones. The result is empty when nothing
// remains, and both callers test for that: taskDetail then adds no separator, and the pool row
// falls back to another text.
QString extrasText(const QList<Earnings::BuiltLine>& lines, const QString& currency, const QString& lang)
{
    QStringList parts;
    for (const Earnings::BuiltLine& line : lines) {
        if (line.amount != 0)
            parts.append(line.label + u' ' + ComposerFormat::money(line.amount, currency, lang));
    }
    return parts.join(QStringLiteral(", "));
}

// The "Bill again" switch of a line billed before, on while its unit is billed again.
void offerRebill(TaskTreeRow& line, const ComposerFields& fields, const QString& lang)
{
    // Reads line.unitKey, so the caller must set that first. toggleEnabled keeps its default of
    // true.
    line.hasToggle = true;
    line.toggleOn = fields.rebillUnitKeys.contains(line.unitKey);
    line.toggleLabel = locText("inv.rebill", lang);
    line.toggleHelp = locText("inv.rebillHelp", lang);
}

} // namespace

QString TaskTreeModel::hours(qint64 seconds)
{
    // 5400 seconds give 5400 / 3600.0 = 1.5.
    return ComposerFormat::quantity(double(seconds) / 3600.0);
}

QString TaskTreeModel::taskDetail(const Composition::TaskRow& row, const QString& currency,
                                  const QString& lang)
{
    // Without a main line the task has no price of its own to show: the text is its hours and the
    // note that the project price covers it.
    if (!row.main)
        return hours(row.seconds) + u' ' + locText("inv.unit.hours", lang) + dot +
               locText("inv.inProjectPrice", lang);
    const Earnings::BuiltLine& main = *row.main;
    QString text = ComposerFormat::quantity(main.quantity);
    if (main.unit)
        text += u' ' + *main.unit;
    text += QStringLiteral(" \u00D7 ") + ComposerFormat::money(main.unitPrice, currency, lang);
    // A note about earlier billing needs hadPriorBilling in both cases. A fixed or per-unit price
    // gets one only when its amount is 0; with an amount above 0 it stands without a note. Work
    // gets its note whatever the amount.
    const bool priceKind =
        main.kind == Earnings::BuiltLine::Kind::fixed || main.kind == Earnings::BuiltLine::Kind::perUnit;
    if (priceKind && main.amount == 0 && row.hadPriorBilling)
        text += dot + locText("inv.priceBilledBefore", lang);
    else if (main.kind == Earnings::BuiltLine::Kind::work && row.hadPriorBilling)
        text += dot + locText("inv.onlyNewTime", lang);
    const QString extras = extrasText(row.extras, currency, lang);
    if (!extras.isEmpty())
        text += dot + extras;
    return text;
}

void TaskTreeModel::rebuild(const Composition::Result& composition, const ComposerFields& fields,
                            const QString& currency, const QString& lang)
{
    const auto money = [&](double amount) { return ComposerFormat::money(amount, currency, lang); };
    const QSet<QString> inSelection = composition.selectedProjectIds();
    QList<TaskTreeRow> rows;
    for (const Composition::ProjectGroup& group : composition.groups) {
        const QSet<QString> ids = group.allTaskIds();
        const auto travel = composition.travelByProject.constFind(group.projectId);
        const bool hasTravel = travel != composition.travelByProject.constEnd();
        const bool travelCharged = hasTravel && !fields.skipTravel.contains(group.projectId);
        // Travel joins the group's figure unless it is skipped, even while the project is not
        // selected. With a total of 120 and travel of 35.5 the header shows 155.5, or 120 once the
        // project is in skipTravel. Rounding comes after the addition.
        const double shown = round2(group.totalAmount + (travelCharged ? travel->line.amount : 0));

        TaskTreeRow header;
        header.kind = TaskTreeRow::Kind::group;
        header.projectId = group.projectId;
        header.title = group.projectName;
        header.amount =
            hours(group.totalSeconds) + u' ' + locText("inv.unit.hours", lang) + dot + money(shown);
        // The full match must be tested first, as a full selection also intersects. With ids a and
        // b, selecting both gives all, only a gives some.
        header.check = fields.selectedTaskIds.contains(ids)     ? TaskTreeRow::Check::all
                       : fields.selectedTaskIds.intersects(ids) ? TaskTreeRow::Check::some
                                                                : TaskTreeRow::Check::none;
        header.collapsed = fields.collapsedProjectIds.contains(group.projectId);
        // Kept on the row so that a click on the group's box can hand the ids to the state without
        // the composition.
        header.groupTaskIds = ids;
        rows.append(header);
        // A folded group keeps its header, whose hours and money still cover the rows left out.
        if (header.collapsed)
            continue;

        for (const Composition::TaskRow& task : group.tasks) {
            TaskTreeRow line;
            line.kind = TaskTreeRow::Kind::task;
            line.projectId = group.projectId;
            line.key = task.id;
            line.unitKey = task.unitKey;
            line.title = task.title;
            line.detail = taskDetail(task, currency, lang);
            line.amount = money(task.amount);
            line.check =
                fields.selectedTaskIds.contains(task.id) ? TaskTreeRow::Check::all : TaskTreeRow::Check::none;
            line.active = line.check == TaskTreeRow::Check::all;
            line.followUp = task.hadPriorBilling;
            if (task.canRebill)
                offerRebill(line, fields, lang);
            rows.append(line);
        }
        if (group.pool) {
            const Composition::PoolRow& pool = *group.pool;
            TaskTreeRow line;
            line.kind = TaskTreeRow::Kind::pool;
            line.projectId = group.projectId;
            // The pool row has no task id, so the unit key serves as its key as well.
            line.key = pool.unitKey;
            line.unitKey = pool.unitKey;
            line.title = locText("earn.projectExtras", lang);
            // Once the unit is chosen for rebilling the row lists its extras again, although
            // followUp stays set.
            const bool billedBefore = pool.followUp && !fields.rebillUnitKeys.contains(pool.unitKey);
            if (billedBefore) {
                line.detail =
                    locText(pool.priceBased ? "inv.priceBilledBefore" : "inv.extrasBilledBefore", lang);
            } else {
                line.detail = extrasText(pool.lines, currency, lang);
                if (line.detail.isEmpty())
                    line.detail = locText("inv.oncePerProject", lang);
            }
            line.amount = money(pool.amount);
            // The pool has no check box: it counts as soon as one task of its project is selected.
            line.active = fields.selectedTaskIds.intersects(ids);
            line.followUp = pool.followUp;
            if (pool.canRebill)
                offerRebill(line, fields, lang);
            rows.append(line);
        }
        if (hasTravel) {
            const bool selected = inSelection.contains(group.projectId);
            TaskTreeRow line;
            line.kind = TaskTreeRow::Kind::travel;
            line.projectId = group.projectId;
            line.title = travel->line.label;
            line.detail = travel->line.description.value_or(QString());
            line.amount = money(travel->line.amount);
            // Travel counts only when the project is selected and not in skipTravel. For an
            // unselected project the switch is shown off and disabled, whatever skipTravel holds.
            line.active = selected && travelCharged;
            line.hasToggle = true;
            line.toggleOn = line.active;
            line.toggleEnabled = selected;
            line.toggleLabel = tripText(QStringLiteral("invoiceTravelInclude"), lang);
            rows.append(line);
        }
    }
    // The list is complete before the reset begins, so no view sees it half built. The reset makes
    // views drop their current index and invalidates references taken from row().
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int TaskTreeModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children in a flat list, so a valid parent has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TaskTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TaskTreeRow& line = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return line.title;
    case Qt::AccessibleDescriptionRole: {
        QStringList parts{line.detail, line.amount};
        if (line.hasToggle)
            parts.append(line.toggleLabel);
        // Removes empty parts, such as the detail of a travel line without a description, which
        // would leave a stray comma.
        parts.removeAll(QString());
        return parts.join(QStringLiteral(", "));
    }
    case Qt::CheckStateRole:
        if (line.kind == TaskTreeRow::Kind::group || line.kind == TaskTreeRow::Kind::task)
            return line.check == TaskTreeRow::Check::all    ? Qt::Checked
                   : line.check == TaskTreeRow::Check::some ? Qt::PartiallyChecked
                                                            : Qt::Unchecked;
        // Pool and travel rows report their switch as the check state; a pool row without a switch
        // reports none.
        if (line.hasToggle)
            return line.toggleOn ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ToolTipRole:
        return line.toggleHelp.isEmpty() ? QVariant() : QVariant(line.toggleHelp);
    default:
        return {};
    }
}

#include "moc_TaskTreeModel.cpp"
