/*
 * Turns a task into the chips, tags and texts of its row. The functions keep no state;
 * otherRunnerName() is the one that also asks the store, and the others work from their arguments.
 * TaskListModel combines the results into one TaskRowData, passing a single language code to the
 * tags and the detail line.
 */
#include "tasks/TaskRowData.h"

#include "store/AppStore.h"
#include "text/BoardTexts.h"
#include "text/FeatureTexts.h"
#include "text/Formats.h"
#include "text/TextFill.h"

#include <QStringList>

#include <cmath>

InvoiceChip fixedPriceChip()
{
    return {InvoiceChip::Kind::fixedPrice, QStringLiteral("VAST")};
}

InvoiceChip billedChip(std::optional<double> fraction, bool compact)
{
    // Tested first, since the comparisons below read the value.
    if (!fraction)
        return {InvoiceChip::Kind::noTime, QStringLiteral("GEEN TIJD")};
    if (*fraction <= 0)
        return {InvoiceChip::Kind::open, QStringLiteral("OPEN")};
    if (*fraction >= 0.999)
        return {InvoiceChip::Kind::billed, QStringLiteral("GEFACTUREERD")};
    // A fraction of 0.376 becomes 37.6 and rounds to 38, giving "38%" when compact and "38%
    // GEFACTUREERD" otherwise.
    const QString percent = QString::number(std::lround(*fraction * 100));
    return {InvoiceChip::Kind::partial,
            percent + (compact ? QStringLiteral("%") : QStringLiteral("% GEFACTUREERD"))};
}

QList<RowTag> rowTags(const TaskItem& task, const QString& lang)
{
    QList<RowTag> tags;
    if (task.priority == TaskPriority::high)
        tags.append({taskBoardText(QStringLiteral("tagHigh"), lang), RowTint::danger});
    // Both the attachments and their category may be absent; a category other than these two adds
    // no tag.
    if (task.attachments && task.attachments->category) {
        if (*task.attachments->category == TaskCategory::admin)
            tags.append({taskBoardText(QStringLiteral("tagAdmin"), lang), RowTint::muted});
        else if (*task.attachments->category == TaskCategory::internalWork)
            tags.append({taskBoardText(QStringLiteral("tagInternal"), lang), RowTint::primary});
    }
    // The date is text, so an empty one counts as no due date, here and in detailLine().
    if (task.due_date && !task.due_date->isEmpty())
        tags.append({*task.due_date, RowTint::accent});
    return tags;
}

QString detailLine(const TaskItem& task, const QString& lang)
{
    // The time is always the first part, so the line is never empty of parts, even for a task with
    // nothing else set.
    QStringList parts{formatHM(task.time_spent_seconds)};
    if (task.due_date && !task.due_date->isEmpty())
        parts.append(TextFill::braces(taskBoardText(QStringLiteral("rowDue"), lang),
                                      {{QStringLiteral("date"), *task.due_date}}));
    if (task.hourly_rate)
        parts.append(formatMoney(*task.hourly_rate, QStringLiteral("EUR")) + QStringLiteral("/h"));
    if (task.status == TaskStatus::completed)
        parts.append(taskBoardText(QStringLiteral("rowDone"), lang));
    return parts.join(QStringLiteral(" . "));
}

TaskStatus toggledStatus(TaskStatus status)
{
    return status == TaskStatus::completed ? TaskStatus::notStarted : TaskStatus::completed;
}

bool showsRunning(const TaskItem& task)
{
    return task.status == TaskStatus::inProgress && task.started_at.has_value();
}

std::optional<QString> otherRunnerName(const AppStore& store, const TaskItem& task)
{
    // A task that isn't running has no runner, so the store is asked only for running ones.
    if (!showsRunning(task))
        return std::nullopt;
    const std::optional<QString> runner = store.tasks().othersRunner(task);
    if (!runner)
        return std::nullopt;
    return store.account().teammateName(*runner);
}

QString runningByText(const QString& name, const QString& lang)
{
    return TextFill::braces(teamWorkText(QStringLiteral("runningBy"), lang),
                            {{QStringLiteral("name"), name}});
}
