/*
 * Scans the invoices once and adds one to the user's highest number of the year; with none found,
 * 2025 gives 2025-0001.
 */
#include "composer/InvoiceNumberPeek.h"

#include <QRegularExpression>

#include <algorithm>

QString peekInvoiceNumber(const QList<Invoice>& invoices, const QString& userId, int year)
{
    const QString prefix = QStringLiteral("%1-").arg(year);
    // Eighteen digits fit a qint64 even after adding one; an ending such as 12b is skipped.
    static const QRegularExpression counted(QStringLiteral("^[0-9]{1,18}$"));
    qint64 highest = 0;
    for (const Invoice& invoice : invoices) {
        if (invoice.user_id != userId || !invoice.number.startsWith(prefix))
            continue;
        const QString digits = invoice.number.mid(prefix.size());
        if (counted.match(digits).hasMatch())
            highest = std::max(highest, digits.toLongLong());
    }
    const qint64 next = highest + 1;
    return prefix +
           (next < 1000 ? QStringLiteral("%1").arg(next, 4, 10, QLatin1Char('0')) : QString::number(next));
}
