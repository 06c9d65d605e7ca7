#include "text/Formats.h"

#include <memory>
#include <optional>
#include <unicode/uloc.h>
#include <unicode/unum.h>

QString formatHM(qint64 seconds)
{
    const qint64 minutes = seconds % 3600 / 60;
    if (seconds < 3600)
        return QString::number(minutes) + u'm';
    return QString::number(seconds / 3600) + QStringLiteral("h ") + QString::number(minutes) + u'm';
}

namespace {

std::optional<QString> currencyText(double amount, const QString& currency)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UNumberFormat, decltype(&unum_close)> formatter(
        unum_open(UNUM_CURRENCY, nullptr, 0, uloc_getDefault(), nullptr, &status), &unum_close);
    if (U_FAILURE(status))
        return std::nullopt;
    unum_setTextAttribute(formatter.get(), UNUM_CURRENCY_CODE,
                          reinterpret_cast<const UChar*>(currency.utf16()), int32_t(currency.size()),
                          &status);
    if (U_FAILURE(status))
        return std::nullopt;
    const int32_t length = unum_formatDouble(formatter.get(), amount, nullptr, 0, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::nullopt;
    status = U_ZERO_ERROR;
    QString text(length, Qt::Uninitialized);
    unum_formatDouble(formatter.get(), amount, reinterpret_cast<UChar*>(text.data()), length, nullptr,
                      &status);
    if (U_FAILURE(status) || text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

QString formatMoney(double amount, const QString& currency)
{
    if (const auto text = currencyText(amount, currency))
        return *text;
    return QString::asprintf("%.2f", amount);
}
