/*
 * Trims, measures and formats text. Length checks combine withoutOuter, which strips the ends,
 * with perceivedLength, which counts what is left.
 */
#include "brief/CaptureRules.h"

#include <QTextBoundaryFinder>

namespace CaptureRules {

QString trimmed(const QString& text)
{
    return text.trimmed();
}

int perceivedLength(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder starts at 0 and returns -1 past the end, so each positive position closes one
    // character and empty text counts 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString withoutOuter(const QString& text, bool (*blank)(QChar))
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

int lengthWithoutOuterBlanks(const QString& text)
{
    return perceivedLength(withoutOuter(text, [](QChar c) { return c == u' ' || c == u'\t'; }));
}

QString clockText(qint64 seconds)
{
    const qint64 whole = qMax<qint64>(0, seconds);
    // 3725 seconds give 01:02:05, and 360000 give 100:00:00; negative input was raised to 0.
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600, 2, 10, QLatin1Char('0'))
        .arg((whole % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString taskCountText(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" tasks");
}

} // namespace CaptureRules
