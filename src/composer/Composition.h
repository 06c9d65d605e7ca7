#pragma once

#include "pricing/InvoiceLines.h"
#include "pricing/Vat.h"
#include "store/InvoiceDraft.h"
#include "trips/Travel.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class AppStore;
struct InvoiceTemplate;

// What the composer bills, computed afresh from the store's unbilled time
// and the user's choices: the tree of project groups with their task and pool
// rows, the priced lines of the ticked tasks, the travel lines, the VAT and
// the draft that the preview and the save step take.
namespace Composition {

// The user's choices that the composition depends on.
struct Choices
{
    QDateTime from;
    QDateTime to;
    QSet<QString> selectedTaskIds;
    QSet<QString> rebillUnitKeys;
    QSet<QString> skipTravel; // project ids
    std::optional<QString> selectedProjectId;
    std::optional<QString> selectedTemplateId;
    bool vatOverride = false;
    double vatPercent = 21.0;
    QString lang = QStringLiteral("en");
};

struct TaskRow
{
    QString id;
    QString title;
    qint64 seconds = 0;
    double amount = 0;
    std::optional<Earnings::BuiltLine> main; // work, fixed or per unit
    QList<Earnings::BuiltLine> extras;
    bool hadPriorBilling = false;
    QStringList entryIds;
    QString unitKey;
    bool canRebill = false;
};

// The project-level row of a pooled billing.
struct PoolRow
{
    QString unitKey;
    double amount = 0; // beyond the member tasks' amounts
    QList<Earnings::BuiltLine> lines;
    bool followUp = false;
    bool canRebill = false;
    bool priceBased = false;
};

struct ProjectGroup
{
    QString projectId;
    QString projectName;
    QList<TaskRow> tasks;
    std::optional<PoolRow> pool;
    double totalAmount = 0;
    qint64 totalSeconds = 0;

    QSet<QString> allTaskIds() const;
};

struct Result
{
    QList<ProjectGroup> groups;          // display order
    Earnings::BuildResult built;         // the ticked tasks only
    QList<Earnings::ComposerTask> tasks; // the ticked tasks, display order
    QHash<QString, Travel::InvoiceLine> travelByProject;
    QList<Travel::InvoiceLine> travel; // the travel lines billed

    QSet<QString> selectedProjectIds() const;
    QList<Earnings::BuiltLine> lines() const; // built lines, then travel lines
    QStringList tripIds() const;
    // The subtotal before VAT: the built lines and the travel lines, in cents.
    double subtotal() const;
};

// The tasks of the store's projects that are not archived, with their
// unbilled time inside the period's whole days.
QList<Earnings::ComposerTask> candidates(const AppStore& store, const Choices& choices);
Earnings::BuildResult build(const AppStore& store, const Choices& choices,
                            const QList<Earnings::ComposerTask>& tasks);
// Every offered task in its project group; groups and rows by amount, highest first.
QList<ProjectGroup> groups(const AppStore& store, const Choices& choices,
                           const QList<Earnings::ComposerTask>& tasks);
Result compose(const AppStore& store, const Choices& choices);

const InvoiceTemplate* selectedTemplate(const AppStore& store, const Choices& choices);
// The VAT percent of lines without a rate of their own: the one the chosen
// template's style names; none without one, and such lines then carry no
// VAT. 21 is only where the typed VAT field starts.
std::optional<double> templateVatPercent(const InvoiceTemplate* chosen);
Earnings::VatResult vat(const AppStore& store, const Choices& choices,
                        const QList<Earnings::BuiltLine>& lines);

// The project that earns most in the result; the earliest wins a tie.
std::optional<QString> primaryProjectName(const AppStore& store, const Earnings::BuildResult& built);
// The profile's currency, else "EUR".
QString currency(const AppStore& store);
InvoiceDraft draft(const AppStore& store, const Choices& choices, const Result& result);

// The billing bookkeeping's error text, the prior billing's first.
std::optional<QString> billingStateError(const AppStore& store);
bool billingStateReady(const AppStore& store);

// Figures of the empty state: projects not archived, unbilled entries that
// ended in the period, entries already on an invoice.
struct EmptyFigures
{
    int projects = 0;
    int openEntries = 0;
    int billed = 0;
};
EmptyFigures emptyFigures(const AppStore& store, const Choices& choices);

// The entries of the listed projects (`groups`) that ended between `from`
// and `to` and are already billed: what the list leaves out.
int excludedCount(const AppStore& store, const Choices& choices, const QList<ProjectGroup>& groups);

} // namespace Composition
