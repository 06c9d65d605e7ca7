#pragma once

#include <QLocale>
#include <QString>

// A duration as "59m" under an hour, else as "1h 30m"; seconds are dropped
// and minutes are not padded.
QString formatHM(qint64 seconds);

// The amount as money in the currency (an ISO 4217 code such as "EUR"), in
// the user's current locale; "%.2f" when the currency cannot be formatted.
QString formatMoney(double amount, const QString& currency);

// The locale that writes dates for the interface language `lang` ("nl"):
// the desktop's (QLocale's default) when it speaks that language, so that
// British English keeps its own order, else the language's own.
QLocale interfaceLocale(const QString& lang);

// A date with abbreviated weekday and month, day and year, in the order of
// the locale's long dates ("Mon, Dec 14, 2026"; "ma 14 dec. 2026").
QString shortWeekdayDate(const QDate& date, const QLocale& locale);
