/*
 * Builds the release record from the version and build number compiled in as macros, parsing the
 * number strictly so that malformed text counts as 0.
 */
#include "updater/RunningRelease.h"

using namespace Qt::StringLiterals;

RunningRelease RunningRelease::ofThisProgram()
{
    const QString version = QString::fromUtf8(VORNELO_VERSION);
    return {version.isEmpty() ? u"1.0.0"_s : version, buildNumber(QString::fromUtf8(VORNELO_BUILD_NUMBER))};
}

qint64 RunningRelease::buildNumber(QStringView text)
{
    QStringView digits = text;
    if (digits.startsWith(u'+') || digits.startsWith(u'-'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return 0;
    // Checked by hand because toLongLong would also accept surrounding spaces.
    for (const QChar character : digits) {
        if (character < u'0' || character > u'9')
            return 0;
    }
    bool fits = false;
    // A minus stays in the text so that "-5" gives -5, while "+412" is read from its digits.
    // Overflow clears `fits`.
    const qint64 value = text.startsWith(u'+') ? digits.toLongLong(&fits) : text.toLongLong(&fits);
    return fits ? value : 0;
}
