/*
 * Escapes ampersands for Qt menus, and works out the text a menu shows.
 */
#include "MenuText.h"

QString menuText(const QString& name)
{
    return QString(name).replace(u'&', QStringLiteral("&&"));
}

QString shownMenuText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Drops the marker and keeps what follows: "&File" gives "File", "A && B" gives "A & B". A
        // single ampersand at the end is dropped.
        if (text[i] == u'&' && ++i == text.size())
            break;
        shown.append(text[i]);
    }
    return shown;
}
