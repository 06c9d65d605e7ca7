/*
 * Sorts an invoiced fraction into a chip label and tint by testing the special cases first, so
 * just the rest is rounded: 0.374 becomes "37%".
 */
#include "projects/BilledShare.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace BilledShare {

Bucket classify(std::optional<double> fraction, bool compact)
{
    // NaN would fail both comparisons below and reach the rounding, so it leaves here.
    if (!fraction || !std::isfinite(*fraction))
        return {u"GEEN TIJD"_s, Tint::grey};
    if (*fraction <= 0)
        return {u"OPEN"_s, Tint::primaryDeep};
    if (*fraction >= 0.999)
        return {u"GEFACTUREERD"_s, Tint::success};
    const QString percent = QString::number(qint64(std::round(*fraction * 100))) + u'%';
    return {compact ? percent : percent + u" GEFACTUREERD"_s, Tint::primary};
}

} // namespace BilledShare
