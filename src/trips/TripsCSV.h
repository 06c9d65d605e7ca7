#pragma once

#include "records/Trip.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>

// The kilometre log: one line per finished trip, cells separated by ";",
// lines ended with CR LF, written as UTF-8 with a byte-order mark.
namespace TripsCSV {

// Everything of the log that depends on the language.
struct Names
{
    QHash<QString, QString> projects; // project id to name
    QHash<QString, QString> clients;  // client id to name
    QStringList header;
    std::function<QString(const QString& kind)> kind;
    std::function<QString(const QString& mode)> mode;
    QString yes;
    QString no;

    // The words of the trip texts in `lang`; a mode text that names no mode is shown as it is.
    static Names localized(const QString& lang, const QHash<QString, QString>& projects,
                           const QHash<QString, QString>& clients);
};

// One cell as written: a text that a spreadsheet would run as a formula
// (starting with = + - @, a tab or a CR) gets a leading "'", and a text with
// a ";", a double quote, a CR or a LF is put in double quotes with its
// double quotes doubled.
QString cell(const QString& text);

// The log of the finished trips, ordered by start (equal starts in their
// given order), dates and times shown in `zone`.
QString build(const QList<Trip>& trips, const Names& names, const QTimeZone& zone);

// "vornelo-ritten-" and the UTC day of `now` ("yyyy-MM-dd"), then ".csv".
QString fileName(const QDateTime& now);

// The bytes of the file: the UTF-8 byte-order mark, then the text in UTF-8.
QByteArray fileData(const QString& text);

// Writes the file at `path` whole or not at all; false with `error` filled when it could not.
bool write(const QString& path, const QString& text, QString* error = nullptr);

} // namespace TripsCSV
