/*
 * Stores the flag as a dynamic property and looks it up afresh along the parent chain.
 */
#include "CompactLayout.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr auto compactLayoutProperty = "qelCompactLayout";
}

bool isCompactLayout(const QWidget* widget)
{
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        const QVariant value = current->property(compactLayoutProperty);
        // A stored false is valid too, so it overrides a compact container further out.
        if (value.isValid()) {
            return value.toBool();
        }
    }
    return false;
}

void setCompactLayout(QWidget* container, bool compact)
{
    container->setProperty(compactLayoutProperty, compact);
}
