/*
 * Builds a filled copy of a text in one pass, copying the stretches between placeholders as they
 * stand. One function takes its values by position and relies on a helper that measures each
 * conversion; the other takes them by name from a map. Both move their position forward in the
 * source only and never search the result, which is why inserted values are not scanned again.
 */
#include "text/TextFill.h"

#include <QSet>

namespace TextFill {

namespace {

// Length of the conversion that starts at the "%" at `start`, or 0 when the
// characters there are not one this helper fills.
qsizetype conversionLength(QStringView format, qsizetype start)
{
    qsizetype at = start + 1;
    if (at < format.size() && (format[at] == u'@' || format[at] == u'%')) {
        return 2;
    }
    qsizetype lengthModifiers = 0;
    // At most two "l" are passed over: "%lld" gives 4, while "%llld" stops at the third "l" and
    // gives 0.
    while (at < format.size() && format[at] == u'l' && lengthModifiers < 2) {
        ++at;
        ++lengthModifiers;
    }
    if (at < format.size() && (format[at] == u'd' || format[at] == u'i')) {
        return at - start + 1;
    }
    return 0;
}

} // namespace

QString printfStyle(QStringView format, const QList<Argument>& arguments)
{
    QString result;
    result.reserve(format.size());
    qsizetype nextArgument = 0;
    qsizetype at = 0;
    while (at < format.size()) {
        const qsizetype percent = format.indexOf(u'%', at);
        if (percent < 0) {
            result += format.mid(at);
            break;
        }
        result += format.mid(at, percent - at);
        const qsizetype length = conversionLength(format, percent);
        // Only the "%" is passed and no argument is used up, so "%5d" comes out as written and a
        // "%d" after it still gets the first argument.
        if (length == 0) {
            result += u'%';
            at = percent + 1;
            continue;
        }
        const QStringView conversion = format.mid(percent, length);
        if (conversion == u"%%") {
            result += u'%';
        } else if (nextArgument < arguments.size()) {
            result += arguments[nextArgument++].text();
        } else {
            result += conversion;
        }
        at = percent + length;
    }
    return result;
}

QString braces(QStringView text, const QHash<QString, QString>& values)
{
    QString result;
    result.reserve(text.size());
    QSet<QString> filled;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'{', at);
        if (open < 0) {
            result += text.mid(at);
            break;
        }
        result += text.mid(at, open - at);
        const qsizetype close = text.indexOf(u'}', open + 1);
        if (close < 0) {
            result += text.mid(open);
            break;
        }
        const QString name = text.mid(open + 1, close - open - 1).toString();
        const auto value = values.constFind(name);
        if (value != values.cend() && !filled.contains(name)) {
            filled.insert(name);
            result += *value;
            at = close + 1;
            continue;
        }
        // Only the brace is passed, so a later one inside the rejected stretch still counts: in
        // "{a {n}" the name "a {n" is unknown, but "{n}" is then found and filled.
        result += u'{';
        at = open + 1;
    }
    return result;
}

} // namespace TextFill
