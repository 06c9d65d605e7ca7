/*
 * Switches the sandbox off through the process environment, which child processes inherit.
 */
#include "app/WebEngineSandbox.h"

#include <QByteArray>
#include <QtGlobal>

namespace WebEngineSandbox {

bool leaveOffForRoot(unsigned effectiveUserId)
{
    if (effectiveUserId != 0)
        return false;
    // Limits only the warning to once; the variable is set on each root call.
    static bool told = false;
    if (!told) {
        told = true;
        qWarning("vornelo: running as root, so the web engine runs without its sandbox");
    }
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArrayLiteral("1"));
    return true;
}

} // namespace WebEngineSandbox
