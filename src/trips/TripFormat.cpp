#include "trips/TripFormat.h"

#include <QLocale>

namespace TripFormat {

QString kmNumber(double km, const QString& lang)
{
    const QLocale locale(lang);
    const QString text = locale.toString(km, 'f', 1);
    return text.isEmpty() ? QString::asprintf("%.1f", km) : text;
}

} // namespace TripFormat
