#pragma once

#include "earnings/EarningsFigures.h"
#include "records/Invoice.h"

#include <QList>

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

// Invoices of every period: drafts and sent ones are open, void ones count nowhere.
struct InvoiceAmounts
{
    double open = 0;
    double paid = 0;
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
