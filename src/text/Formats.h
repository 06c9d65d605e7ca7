#pragma once

#include <QString>

// A duration as "59m" under an hour, else as "1h 30m"; seconds are dropped
// and minutes are not padded.
QString formatHM(qint64 seconds);

// The amount as money in the currency (an ISO 4217 code such as "EUR"), in
// the user's current locale; "%.2f" when the currency cannot be formatted.
QString formatMoney(double amount, const QString& currency);
