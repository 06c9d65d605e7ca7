#include "records/MoneyRounding.h"

#include <QByteArray>

#include <cmath>

double round2(double amount)
{
    if (!std::isfinite(amount))
        return 0;
    double cents = std::fabs(amount) * 100;
    bool ok = false;
    const double reread = QByteArray::number(cents, 'g', 15).toDouble(&ok);
    if (ok)
        cents = reread;
    const double rounded = std::round(cents) / 100;
    if (rounded == 0)
        return 0;
    return amount < 0 ? -rounded : rounded;
}
