/*
 * Sets the names from which Qt derives settings and data locations, and the display name for
 * windows.
 */
#include "app/ApplicationName.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace ApplicationName {

void apply()
{
    QCoreApplication::setOrganizationName(u"ostrivagen"_s);
    QCoreApplication::setApplicationName(u"vornelo"_s);
    QGuiApplication::setApplicationDisplayName(u"Vornelo"_s);
}

} // namespace ApplicationName
