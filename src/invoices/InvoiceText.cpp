/*
 * Turns raw invoice values into the strings that renderers place in a page. The functions keep no
 * state between calls beyond constant tables and a locale built on first use. Escaping and label
 * lookup are layered, with the shorter helpers calling the general ones, so a change to escape or
 * unitLongLabel reaches their callers too.
 */
#include "invoices/InvoiceText.h"

#include "records/MoneyRounding.h"
#include "text/Formats.h"

#include <QCalendar>
#include <QLocale>
#include <QTimeZone>

#include <cmath>

using namespace Qt::StringLiterals;

namespace InvoiceText {

QString escape(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'&', u"&amp;"_s);
    escaped.replace(u'<', u"&lt;"_s);
    escaped.replace(u'>', u"&gt;"_s);
    escaped.replace(u'"', u"&quot;"_s);
    escaped.replace(u'\'', u"&#39;"_s);
    return escaped;
}

QString escapeWithBreaks(const QString& text)
{
    return escapeJoiningLines(text, u"<br>"_s);
}

QString escapeJoiningLines(const QString& text, const QString& separator)
{
    // Escaping comes first so that markup in the separator, such as "<br>", survives.
    return escape(text).replace(u'\n', separator);
}

QString sigKV(const QString& label, const QString& value)
{
    if (value.isEmpty())
        return QString();
    return u"<div class='sig-kv'><span class='sig-kv-k'>"_s + label + u"</span><span class='sig-kv-v'>"_s +
           value + u"</span></div>"_s;
}

QString formatDate(const QDateTime& date, const QString& pattern)
{
    static const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    QTimeZone zone("Europe/Amsterdam");
    // Without this zone in the system's time zone data, dates fall back to the machine's own zone.
    if (!zone.isValid())
        zone = QTimeZone::systemTimeZone();
    return dutch.toString(date.toTimeZone(zone), pattern, QCalendar(QCalendar::System::Gregorian));
}

std::optional<QString> formatDate(const std::optional<QDateTime>& date, const QString& pattern)
{
    if (!date)
        return std::nullopt;
    return formatDate(*date, pattern);
}

QString gregorianYear(const QDateTime& date)
{
    return QString::number(date.toLocalTime().date().year(QCalendar(QCalendar::System::Gregorian)));
}

QString quarterTag(const QDateTime& date)
{
    // Integer division groups the months in threes: May gives (5 - 1) / 3 + 1 = 2, December 11 / 3
    // + 1 = 4.
    return QString::number((date.toLocalTime().date().month() - 1) / 3 + 1);
}

QString unitLongLabel(const QString& unit)
{
    static const QList<std::pair<QStringList, QString>> table = {
        {{u"h"_s, u"u"_s, u"hr"_s, u"hour"_s, u"uur"_s}, u"uur"_s},
        {{u"m2"_s, u"m²"_s}, u"m²"_s},
        {{u"m3"_s, u"m³"_s}, u"m³"_s},
        {{u"stuk"_s, u"pcs"_s, u"pc"_s}, u"stuk"_s},
        {{u"dag"_s, u"day"_s}, u"dag"_s},
        {{u"km"_s}, u"km"_s},
        {{u"ton"_s}, u"ton"_s},
        {{u"kg"_s}, u"kg"_s},
        {{u"woord"_s, u"word"_s}, u"woord"_s},
        {{u"pagina"_s, u"page"_s}, u"pagina"_s},
        {{u"regel"_s, u"line"_s}, u"regel"_s},
    };
    // Only the lookup ignores case, so "HR" finds "uur" while an unknown unit keeps its own
    // capitals.
    const QString lower = unit.toLower();
    for (const auto& [texts, label] : table) {
        if (texts.contains(lower))
            return label;
    }
    return unit;
}

QString unitSlashSuffix(const QString& unit)
{
    const QString label = unitLongLabel(unit);
    return label.isEmpty() ? QString() : u" / "_s + label;
}

QString formatQuantity(double quantity)
{
    const double rounded = round2(quantity);
    // Tested after rounding, so that 2.999 counts as whole and gives "3".
    if (rounded == std::trunc(rounded))
        return QString::asprintf("%.0f", rounded);
    QString text = QString::asprintf("%.2f", rounded);
    // One zero at most can go, since whole numbers have already returned: "1.50" becomes "1.5",
    // "1.25" stays.
    if (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

QString money(double amount, const QString& currency)
{
    return formatMoney(amount, currency);
}

} // namespace InvoiceText
