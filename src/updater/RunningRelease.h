#pragma once

#include <QString>
#include <QStringView>

// The release this program was built as: the version shown to people and the
// build number that decides whether a published release is newer.
struct RunningRelease
{
    QString version;
    qint64 build = 0;

    // "1.0.0" when the built version is empty; the build number read with
    // buildNumber().
    static RunningRelease ofThisProgram();

    // A build number written as an optional "+" or "-" and one or more ASCII
    // digits, nothing else, that fits a signed 64-bit integer; 0 otherwise
    // (so "1.4.2" and " 412" count as 0).
    static qint64 buildNumber(QStringView text);
};
