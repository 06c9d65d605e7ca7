#pragma once

#include "earnings/EarningsFigures.h"
#include "records/Invoice.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>

#include <optional>
#include <utility>

// The screen-wide figures over the rows and the invoices.
namespace EarningsTotals {

struct Totals
{
    double total = 0;    // earned money
    double billed = 0;   // projected money on invoices
    double unbilled = 0; // projected money not yet on invoices
    qint64 seconds = 0;
};

Totals sum(const QList<EarningsFigures::ProjectEarn>& rows);

// The money of every unbilled time entry as the invoice composer would bill
// it now: archived projects and tasks not in `tasksByProject` left out,
// one-off parts billed before not billed again; without VAT or mileage.
double unbilledTotal(const QList<TimeEntry>& entries, const QList<Project>& projects,
                     const QHash<QString, QList<TaskItem>>& tasksByProject,
                     const QSet<QString>& priorBilledTasks, const QSet<QString>& priorBilledPools,
                     double defaultHourlyRate);

// The screen's figure still to bill, whatever the period: none while the
// unbilled time is not known.
std::optional<double> toBill(const EarningsFigures::Inputs& inputs);

// Money in several currencies, each summed on its own: amounts in different
// currencies are never added together. Currencies are told apart by their
// codes trimmed and in upper case ("eur" is "EUR").
class CurrencySums
{
public:
    static QString code(const QString& currency);

    void add(const QString& currency, double amount);
    // The sum in the currency; 0 when there is none in it.
    double in(const QString& currency) const;
    // The sums in every other currency, by code.
    QList<std::pair<QString, double>> besides(const QString& currency) const;

    bool operator==(const CurrencySums&) const = default;

private:
    QMap<QString, double> m_sums;
};

// Invoices of every period, each in its own currency: drafts and sent ones
// are open, void ones count nowhere.
struct InvoiceAmounts
{
    CurrencySums open;
    CurrencySums paid;
};

InvoiceAmounts invoiceAmounts(const QList<Invoice>& invoices);

// The split of billed against unbilled money: shares of their sum (an empty
// or NaN sum counts as 0.0001) and whole percentages, each rounded on its own
// with halves away from zero.
struct Split
{
    double billedShare = 0;
    double unbilledShare = 0;
    int billedPercent = 0;
    int unbilledPercent = 0;
};

Split split(double billed, double unbilled);

// Whether money is still waiting to be billed: strictly above one cent.
bool leftToBill(double amount);

} // namespace EarningsTotals
