/*
 * Picks a colour by hashing the normalised key and using the remainder as an index into the
 * palette. The same key gives the same colour as long as the palette's order and length stay as
 * they are.
 */
#include "PersonColor.h"

namespace PersonColor {

namespace {

constexpr quint32 offsetBasis = 2166136261u;
constexpr quint32 prime = 16777619u;

QString trimmedOfSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start))) {
        ++start;
    }
    while (end > start && blank(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

} // namespace

const QList<QColor>& palette()
{
    static const QList<QColor> colours{
        QColor(232, 118, 26), QColor(5, 130, 76),   QColor(47, 109, 176), QColor(181, 60, 115),
        QColor(124, 58, 197), QColor(217, 126, 22), QColor(22, 163, 163), QColor(194, 51, 27),
        QColor(107, 74, 44),  QColor(74, 109, 167), QColor(43, 122, 78),  QColor(168, 83, 15),
    };
    return colours;
}

quint32 hash(const QString& key)
{
    quint32 value = offsetBasis;
    for (const char byte : trimmedOfSpacesAndTabs(key.toLower()).toUtf8()) {
        // Through quint8 first: where char is signed, a byte above 127 would otherwise also flip
        // the upper 24 bits.
        value ^= quint32(quint8(byte));
        value *= prime;
    }
    return value;
}

QColor color(const std::optional<QString>& key)
{
    // A key of blanks only is not empty here: it hashes to offsetBasis, and 2166136261 mod 12 is
    // 1, the second colour.
    if (!key || key->isEmpty()) {
        return palette().first();
    }
    return palette().at(qsizetype(hash(*key) % quint32(palette().size())));
}

} // namespace PersonColor
