#pragma once

#include "records/TaskItem.h"

#include <QList>
#include <QString>

#include <optional>

// What one row of the task list shows, worked out from the task and the
// store's values; the painting only places it. Colours are named by their
// meaning, and the views pick the theme's colour for each.
enum class RowTint { danger, muted, primary, accent };

struct RowTag
{
    QString label;
    RowTint tint;

    bool operator==(const RowTag&) const = default;
};

// The price chip: the effective price, and the money the task earned when
// there is some and the user may see it.
struct PriceChip
{
    bool custom = false; // the task has a price of its own
    QString text;
    std::optional<QString> earned; // "· " and the amount

    bool operator==(const PriceChip&) const = default;
};

// The invoicing chip: "VAST" for a task's own fixed price, else the share of
// its time that is on an invoice.
struct InvoiceChip
{
    enum class Kind { fixedPrice, noTime, open, billed, partial };

    Kind kind = Kind::noTime;
    QString text;

    bool operator==(const InvoiceChip&) const = default;
};

InvoiceChip fixedPriceChip();
// The share chip: "GEEN TIJD" without time, "OPEN" at 0 or below,
// "GEFACTUREERD" from 0.999, else the rounded percentage with "%" (compact)
// or "% GEFACTUREERD".
InvoiceChip billedChip(std::optional<double> fraction, bool compact);

struct TaskRowData
{
    QString title;
    TaskPriority priority = TaskPriority::medium;
    bool completed = false;
    bool running = false; // the signed-in user's timer runs on it
    QString runBy;        // who runs its timer when that is another member; else empty
    bool saving = false;
    bool bulkSelected = false;
    bool selected = false;
    QList<RowTag> tags;
    PriceChip price;
    InvoiceChip invoice;
    QString detail;

    bool operator==(const TaskRowData&) const = default;
};

// The tags after the title: "HIGH", the category ("ADMIN", "INT") and the
// due date as stored; the words in the language `lang`.
QList<RowTag> rowTags(const TaskItem& task, const QString& lang);

// The tracked time, "due " and the date, the hourly rate (always in euros)
// and "done", joined by " . "; the words in the language `lang`.
QString detailLine(const TaskItem& task, const QString& lang);

// The status a click on the status circle asks for: completed tasks open
// again as not started, every other task is completed.
TaskStatus toggledStatus(TaskStatus status);

// A task whose status is in progress and which has a start time: its timer runs.
bool showsRunning(const TaskItem& task);

class AppStore;
// The name of the member who runs the task's timer, when that is not the
// signed-in user; none otherwise.
std::optional<QString> otherRunnerName(const AppStore& store, const TaskItem& task);
// "Running: " and that name, in the language `lang`.
QString runningByText(const QString& name, const QString& lang);
