#include "store/InvoiceDraft.h"

#include "pricing/Earnings.h"

const QSet<QString>& DraftLine::hourUnits()
{
    static const QSet<QString> units{QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("uur"),
                                     QStringLiteral("hr"), QStringLiteral("hour")};
    return units;
}

double InvoiceDraft::totalHours() const
{
    double hours = 0;
    for (const DraftLine& line : lines) {
        if (line.included && DraftLine::hourUnits().contains(line.unit.toLower()))
            hours += line.hours;
    }
    return hours;
}

double InvoiceDraft::totalAmount() const
{
    double amount = 0;
    for (const DraftLine& line : lines) {
        if (line.included)
            amount += line.amount;
    }
    return round2(amount);
}
