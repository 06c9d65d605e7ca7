#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The texts that every invoice renderer writes the same way. Invoices follow
// Dutch conventions whatever the interface language: dates in Dutch in the
// Europe/Amsterdam time zone, Dutch unit names; money follows the user's
// system settings in the invoice's currency, quantities use a decimal point.
namespace InvoiceText {

// HTML escaping: &, <, >, " and ' as entities (the ampersand first, so the
// later entities are not escaped again). Line feeds stay.
QString escape(const QString& text);

// Escaped, with "<br>" for each line feed.
QString escapeWithBreaks(const QString& text);

// Escaped, with `separator` for each line feed.
QString escapeJoiningLines(const QString& text, const QString& separator);

// A key-value line of the signature layout; empty when the value is empty.
// Both parts must be escaped already.
QString sigKV(const QString& label, const QString& value);

// The date in Dutch with a date pattern ("d MMM yyyy", "dd-MM-yyyy", "MM.yy"),
// taken in Europe/Amsterdam.
QString formatDate(const QDateTime& date, const QString& pattern);
std::optional<QString> formatDate(const std::optional<QDateTime>& date, const QString& pattern);

// The calendar year of the date in the system's time zone ("2025").
QString gregorianYear(const QDateTime& date);

// The quarter (1 to 4) of the date's month in the system's time zone, as text.
QString quarterTag(const QDateTime& date);

// The Dutch long name of a billing unit ("h" and "hour" give "uur"); an
// unknown unit is returned as it is, the empty unit as empty text.
QString unitLongLabel(const QString& unit);

// " / " and the long label, or empty text for an empty unit.
QString unitSlashSuffix(const QString& unit);

// The quantity brought to cents, whole numbers without decimals ("3"), else
// with a point and at most two decimals ("1.5", "1.25").
QString formatQuantity(double quantity);

// The amount in the currency (an ISO 4217 code), in the user's locale;
// "%.2f" when it cannot be formatted.
QString money(double amount, const QString& currency);

} // namespace InvoiceText
