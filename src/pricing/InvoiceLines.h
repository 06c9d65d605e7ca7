#pragma once

#include "pricing/ProjectMoney.h"
#include "records/Billing.h"
#include "records/Project.h"
#include "records/TaskItem.h"
#include "records/TimeEntry.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Tracked, not yet billed time turned into invoice lines: the candidates of
// a period, grouped into billing units (a task alone, or a project's pool),
// each priced with its effective billing. A unit billed on an earlier
// invoice is a follow-up: it bills its time again but not its one-off
// parts, unless the user asks for them again.
//
// Every line amount, unit total, per-task amount and subtotal is in cents
// (round2); the subtotal is the sum of the lines, and the per-task amounts
// with the pool extras add up to it.
namespace Earnings {

// One invoice candidate: a task with the time of its counted entries.
struct ComposerTask
{
    TaskItem task;
    std::optional<Project> project; // looked up by the task's project_id
    qint64 seconds = 0;             // zero or below only for fixed or per-unit prices
    QStringList entryIds;           // in input order

    bool operator==(const ComposerTask&) const = default;
};

// The period of an invoice: from its first moment up to `until`, which
// belongs to the next period, so that periods that meet leave no moment out.
struct TimeWindow
{
    QDateTime from;
    QDateTime until;

    bool contains(const QDateTime& moment) const { return from <= moment && moment < until; }
};

// The words that the built lines use.
struct LineLabels
{
    QString hours;
    QString days;
    QString units;
    QString fixedPrice;
    QString minCharge;
    QString surcharge;
    QString materials;
    QString discount;
    QString followUp;

    // The interface texts of the language (the invoice composer's lines).
    static LineLabels interfaceTexts(const QString& lang);
    // The fixed Dutch words of the store's unbilled total.
    static LineLabels fixedDutch();

    bool operator==(const LineLabels&) const = default;
};

// One invoice line made by the engine.
struct BuiltLine
{
    enum class Kind { work, fixed, perUnit, minCharge, surcharge, materials, discount, travel };

    Kind kind = Kind::work;
    QString label; // the bare name: task title, label word or project name
    QString title; // the title shown and stored
    std::optional<QString> description;
    double quantity = 0; // hours, days, units or 1
    std::optional<QString> unit;
    double unitPrice = 0;
    double amount = 0; // in cents; negative for a discount
    std::optional<QString> taskId;
    QString unitKey;
    std::optional<double> vatRate; // a fraction: 0.21

    bool operator==(const BuiltLine&) const = default;
};

// One billing unit with its lines.
struct BuiltUnit
{
    QString key; // "task:" + task id, or "pool:" + project id
    UnitKind kind = UnitKind::own;
    QString projectId;
    QString projectName;
    QStringList taskIds;
    Billing billing;
    bool followUp = false;
    bool hasOneOffs = false;
    bool oneOffs = false; // this invoice bills the unit's one-off parts
    QList<BuiltLine> lines;
    double total = 0;

    bool operator==(const BuiltUnit&) const = default;
};

struct BuildResult
{
    QList<BuiltUnit> units;
    QList<BuiltLine> lines; // every unit's lines, unit after unit
    double subtotal = 0;
    QHash<QString, double> byTask;
    QHash<QString, double> poolExtraByProject;

    bool operator==(const BuildResult&) const = default;
};

// The time entries of known tasks (in the window, by end time, when one is
// given), summed per task in the order of each task's first counted entry.
// An entry id counts once, however often the entry is listed. A task without
// positive time stays only when its effective billing is fixed or per unit.
QList<ComposerTask> composerTasks(const QList<TimeEntry>& entries, const QHash<QString, TaskItem>& tasks,
                                  const QHash<QString, Project>& projects,
                                  const std::optional<TimeWindow>& window);

// The title of a candidate's lines: with `prefixProject` the project name,
// " · " and the task title (the bare title when both are equal).
QString titleOf(const ComposerTask& candidate, bool prefixProject);

// The billing units, lines and money of the candidates.
BuildResult buildInvoiceLines(const QList<ComposerTask>& tasks, double defaultHourlyRate,
                              const QSet<QString>& priorBilledTaskIds,
                              const QSet<QString>& priorBilledPoolProjectIds,
                              const QSet<QString>& rebillUnitKeys, const LineLabels& labels,
                              bool prefixProject);

} // namespace Earnings
