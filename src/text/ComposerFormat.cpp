/*
 * Turns amounts and quantities into display text. An amount with a three-letter currency code goes
 * through an ICU currency formatter for the interface language, which each thread keeps and reuses
 * per locale and currency. If the code has another shape, or ICU reports an error, the amount
 * falls back to plain digits behind the code, so a text always comes back. Quantities skip ICU:
 * they are rounded first and then written with as few decimals as they need.
 */
#include "text/ComposerFormat.h"

#include "records/MoneyRounding.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <unicode/unum.h>

namespace ComposerFormat {

namespace {

// Only the first two letters count, in any case: "PT-br" becomes "pt" and gives "pt_PT". An empty
// or unlisted language falls to "en_GB".
QString moneyLocale(const QString& lang)
{
    static const QHash<QString, QString> locales = {
        {QStringLiteral("en"), QStringLiteral("en_GB")}, {QStringLiteral("nl"), QStringLiteral("nl_NL")},
        {QStringLiteral("de"), QStringLiteral("de_DE")}, {QStringLiteral("fr"), QStringLiteral("fr_FR")},
        {QStringLiteral("es"), QStringLiteral("es_ES")}, {QStringLiteral("it"), QStringLiteral("it_IT")},
        {QStringLiteral("pt"), QStringLiteral("pt_PT")}, {QStringLiteral("ja"), QStringLiteral("ja_JP")},
        {QStringLiteral("th"), QStringLiteral("th_TH")},
    };
    return locales.value(lang.toLower().left(2), QStringLiteral("en_GB"));
}

// Checks the shape, not whether the currency exists: "XYZ" passes, "EURO" and "" do not. Only
// ASCII letters count.
bool isCurrencyCode(const QString& currency)
{
    return currency.size() == 3 && std::all_of(currency.cbegin(), currency.cend(), [](QChar c) {
               return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
           });
}

// The formatter of a locale and currency, made once on each thread that
// formats (one is not to be shared between threads): making one takes far
// longer than formatting, and a long list formats thousands of amounts.
UNumberFormat* currencyFormatter(const QString& locale, const QString& currency)
{
    struct Close
    {
        void operator()(UNumberFormat* formatter) const { unum_close(formatter); }
    };
    // The cache owns the formatters, so callers must not close the pointer they get. The values
    // are shared_ptr because QHash copies its values, which a unique_ptr does not allow.
    thread_local QHash<QString, std::shared_ptr<UNumberFormat>> made;
    const QString key = locale + u'/' + currency;
    if (const auto found = made.constFind(key); found != made.cend())
        return found->get();
    UErrorCode status = U_ZERO_ERROR;
    std::shared_ptr<UNumberFormat> formatter(
        unum_open(UNUM_CURRENCY, nullptr, 0, locale.toLatin1().constData(), nullptr, &status), Close());
    // A failure is not cached, so the next call for the same pair tries again.
    if (U_FAILURE(status))
        return nullptr;
    unum_setTextAttribute(formatter.get(), UNUM_CURRENCY_CODE,
                          reinterpret_cast<const UChar*>(currency.utf16()), int32_t(currency.size()),
                          &status);
    // Fixes two decimals for currencies that ICU would write otherwise, such as JPY, which has
    // none. It comes after the currency is set, because a currency brings its own number of
    // digits.
    unum_setAttribute(formatter.get(), UNUM_MIN_FRACTION_DIGITS, 2);
    unum_setAttribute(formatter.get(), UNUM_MAX_FRACTION_DIGITS, 2);
    if (U_FAILURE(status))
        return nullptr;
    made.insert(key, formatter);
    return formatter.get();
}

std::optional<QString> currencyText(double amount, const QString& currency, const QString& locale)
{
    UNumberFormat* const formatter = currencyFormatter(locale, currency);
    if (!formatter) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    // The first call has no buffer and only measures: ICU returns the length needed and reports an
    // overflow, which is the expected result here. Any other status counts as failure.
    const int32_t length = unum_formatDouble(formatter, amount, nullptr, 0, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR || length <= 0) {
        return std::nullopt;
    }
    status = U_ZERO_ERROR;
    QString text(length, Qt::Uninitialized);
    // The buffer has room for the text but not for ICU's terminator. That gives a warning, which
    // U_FAILURE does not count as an error, and QString keeps its own terminator.
    unum_formatDouble(formatter, amount, reinterpret_cast<UChar*>(text.data()), length, nullptr, &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return text;
}

} // namespace

QString money(double amount, const QString& currency, const QString& lang)
{
    if (isCurrencyCode(currency)) {
        if (const auto text = currencyText(amount, currency, moneyLocale(lang))) {
            return *text;
        }
    }
    // Reached for a code of another shape and after an ICU failure. 12.5 with "EURO" gives "EURO
    // 12.50", and with an empty currency just "12.50", without a leading blank.
    const QString plain = QString::asprintf("%.2f", amount);
    return currency.isEmpty() ? plain : currency + u' ' + plain;
}

QString quantity(double value)
{
    const double rounded = round2(value);
    // The test is on the rounded value, so an amount that rounds to a whole number also loses its
    // decimals.
    if (rounded == std::trunc(rounded)) {
        return QString::number(rounded, 'f', 0);
    }
    QString text = QString::number(rounded, 'f', 2);
    // One zero at most has to go, since a value with two was whole and has returned above: "1.50"
    // becomes "1.5", "1.25" stays.
    if (text.endsWith(u'0')) {
        text.chop(1);
    }
    return text;
}

} // namespace ComposerFormat
