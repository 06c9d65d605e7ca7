#include "MenuText.h"

QString menuText(const QString& name)
{
    return QString(name).replace(u'&', QStringLiteral("&&"));
}
