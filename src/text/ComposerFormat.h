#pragma once

#include <QString>

// Money and quantity texts of the invoice composer; the stand-up and the recap
// write money the same way.
namespace ComposerFormat {

// The amount in the currency (an ISO 4217 code such as "EUR"), with exactly two
// fraction digits, in the locale of the interface language: "en" writes as
// "en_GB", "nl" as "nl_NL", "pt-BR" as "pt_PT"; an unknown language as "en_GB".
// A currency code that is not three letters gives the code, a blank and "%.2f".
QString money(double amount, const QString& currency, const QString& lang);

// The quantity brought to cents: a whole number without decimals ("2"), else
// with a point and at most two decimals ("1.5", "1.25").
QString quantity(double value);

} // namespace ComposerFormat
