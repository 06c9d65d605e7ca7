#include "composer/ClientInitials.h"

QString clientInitials(const QString& name)
{
    qsizetype start = 0;
    qsizetype end = name.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(name[start]))
        ++start;
    while (end > start && blank(name[end - 1]))
        --end;
    const QString trimmed = name.mid(start, end - start);
    if (trimmed.isEmpty())
        return QStringLiteral("\u00B7");
    const qsizetype space = trimmed.indexOf(u' ');
    if (space < 0)
        return trimmed.left(2).toUpper();
    return (trimmed.left(1) + trimmed.mid(space + 1, 1)).toUpper();
}
