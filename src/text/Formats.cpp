/*
 * Turns durations, amounts and dates into text for display. formatMoney tries ICU through
 * currencyText, which borrows a cached formatter from currencyFormatter, and falls back to a plain
 * number when either step gives nothing. The date functions work as a pair: interfaceLocale picks
 * the locale whose long date pattern shortWeekdayDate then shortens.
 */
#include "text/Formats.h"

#include <QByteArray>
#include <QDate>

#include <memory>
#include <optional>
#include <unicode/uloc.h>
#include <unicode/unum.h>

QString formatHM(qint64 seconds)
{
    // Takes the minutes left after whole hours: 3725 seconds leave 125, so 2 minutes, and the
    // result is "1h 2m". Hours do not roll over into days: 90000 seconds give "25h 0m".
    const qint64 minutes = seconds % 3600 / 60;
    if (seconds < 3600)
        return QString::number(minutes) + u'm';
    return QString::number(seconds / 3600) + QStringLiteral("h ") + QString::number(minutes) + u'm';
}

namespace {

using Formatter = std::unique_ptr<UNumberFormat, decltype(&unum_close)>;

// A currency formatter of the default locale, or none when ICU has none.
// Opening one costs far more than formatting with it, and lists format many
// amounts in one currency: each thread keeps the latest it opened.
UNumberFormat* currencyFormatter(const QString& currency)
{
    // The formatter is valid only for the locale and currency stored beside it. It belongs to this
    // cache, so a returned pointer lasts until the same thread asks for another currency or the
    // default locale changes.
    struct Kept
    {
        QByteArray locale;
        QString currency;
        Formatter formatter{nullptr, &unum_close};
    };
    thread_local Kept kept;
    const char* locale = uloc_getDefault();
    if (kept.formatter && kept.locale == locale && kept.currency == currency)
        return kept.formatter.get();
    // Once this is empty, the old locale and currency no longer count as a match. If a step below
    // fails, the next call therefore tries to open a formatter again instead of returning a stale
    // one.
    kept.formatter.reset();
    UErrorCode status = U_ZERO_ERROR;
    Formatter formatter(unum_open(UNUM_CURRENCY, nullptr, 0, locale, nullptr, &status), &unum_close);
    if (U_FAILURE(status))
        return nullptr;
    // Replaces the locale's own currency, so a US locale can still write euros. The length is
    // passed explicitly, and QString and ICU both use UTF-16, so no conversion is needed.
    unum_setTextAttribute(formatter.get(), UNUM_CURRENCY_CODE,
                          reinterpret_cast<const UChar*>(currency.utf16()), int32_t(currency.size()),
                          &status);
    if (U_FAILURE(status))
        return nullptr;
    kept.locale = locale;
    kept.currency = currency;
    kept.formatter = std::move(formatter);
    return kept.formatter.get();
}

std::optional<QString> currencyText(double amount, const QString& currency)
{
    UNumberFormat* formatter = currencyFormatter(currency);
    if (!formatter)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // A first pass without a buffer only measures the text. ICU reports the needed length together
    // with U_BUFFER_OVERFLOW_ERROR, which is the expected outcome here and not a failure.
    const int32_t length = unum_formatDouble(formatter, amount, nullptr, 0, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::nullopt;
    // ICU functions do nothing when handed a failed status, so the overflow from measuring must be
    // cleared before the second pass.
    status = U_ZERO_ERROR;
    QString text(length, Qt::Uninitialized);
    // The buffer has exactly the measured length, 9 units for "€1,234.50". Having no room for a
    // terminator gives ICU only a warning, which U_FAILURE ignores, and QString keeps its own
    // terminator.
    unum_formatDouble(formatter, amount, reinterpret_cast<UChar*>(text.data()), length, nullptr, &status);
    if (U_FAILURE(status) || text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

QString formatMoney(double amount, const QString& currency)
{
    if (const auto text = currencyText(amount, currency))
        return *text;
    // The fallback leaves out the currency and uses a point in any locale: 1234.5 gives "1234.50".
    return QString::asprintf("%.2f", amount);
}

QLocale interfaceLocale(const QString& lang)
{
    const QLocale desktop;
    const QLocale language(lang);
    // Compares the language only, not the country: a British desktop with "en" keeps en_GB, while
    // the same desktop with "nl" gets the Dutch locale.
    return desktop.language() == language.language() ? desktop : language;
}

QString shortWeekdayDate(const QDate& date, const QLocale& locale)
{
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    // Only the name lengths change: "dddd, MMMM d, yyyy" becomes "ddd, MMM d, yyyy". Order and
    // punctuation stay those of the locale, and a pattern without a weekday gains none.
    pattern.replace(QStringLiteral("dddd"), QStringLiteral("ddd"))
        .replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date, pattern);
}
