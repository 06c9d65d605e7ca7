/*
 * Opens the settings store under one fixed organisation and application name.
 */
#include "records/UserDefaults.h"

namespace UserDefaults {

QSettings open()
{
    return QSettings(QStringLiteral("ostrivagen"), QStringLiteral("vornelo"));
}

} // namespace UserDefaults
