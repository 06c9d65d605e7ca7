/*
 * Turns trips into the text of a semicolon-separated log and saves it. Names::localized gathers
 * the words for one language, build sorts the finished trips and passes each row through line and
 * cell, and write encodes the text with fileData before saving. Escaping happens in cell alone, so
 * build hands over plain values.
 */
#include "trips/TripsCSV.h"

#include "records/DayKey.h"
#include "records/IsoDate.h"
#include "text/TripTexts.h"

#include <QSaveFile>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

QString shown(const std::optional<QDateTime>& moment, const QString& format, const QTimeZone& zone)
{
    return moment ? moment->toTimeZone(zone).toString(format) : QString();
}

// Rounds to tenths of a kilometre in whole numbers, halves upwards: 1250 m gives (1250 + 50) / 100
// = 13, written "1,3", while 49 m gives "0,0". A negative distance counts as zero.
QString kmCell(qint64 metres)
{
    const qint64 tenths = (std::max<qint64>(metres, 0) + 50) / 100;
    return QString::asprintf("%.1f", double(tenths) / 10.0).replace(u'.', u',');
}

QString line(const QStringList& cells)
{
    QStringList written;
    written.reserve(cells.size());
    for (const QString& text : cells)
        written.append(TripsCSV::cell(text));
    return written.join(u';');
}

} // namespace

namespace TripsCSV {

Names Names::localized(const QString& lang, const QHash<QString, QString>& projects,
                       const QHash<QString, QString>& clients)
{
    Names names;
    names.projects = projects;
    names.clients = clients;
    names.header = tripText(u"tripsCsvHeader"_s, lang).split(u'|');
    const QString business = tripText(u"tripKindBusiness"_s, lang);
    const QString personal = tripText(u"tripKindPrivate"_s, lang);
    // Both lambdas capture their texts by value because they outlive this call inside the returned
    // Names. A kind other than "business" gets the private word.
    names.kind = [business, personal](const QString& kind) {
        return kind == "business"_L1 ? business : personal;
    };
    names.mode = [lang](const QString& mode) {
        const std::optional<TripMode> known = fromRaw<TripMode>(mode);
        if (!known)
            return mode;
        switch (*known) {
        case TripMode::car:
            return tripText(u"tripModeCar"_s, lang);
        case TripMode::bike:
            return tripText(u"tripModeBike"_s, lang);
        case TripMode::walk:
            return tripText(u"tripModeWalk"_s, lang);
        case TripMode::transit:
            return tripText(u"tripModeTransit"_s, lang);
        case TripMode::other:
            break;
        }
        return tripText(u"tripModeOther"_s, lang);
    };
    names.yes = tripText(u"csvYes"_s, lang);
    names.no = tripText(u"csvNo"_s, lang);
    return names;
}

QString cell(const QString& text)
{
    QString value = text;
    // The apostrophe goes in before the quoting, so it ends up inside the quotes: =A;B is written
    // as "'=A;B".
    if (!value.isEmpty() && QStringView(u"=+-@\t\r").contains(value.front()))
        value.prepend(u'\'');
    if (!value.contains(u';') && !value.contains(u'"') && !value.contains(u'\n') && !value.contains(u'\r'))
        return value;
    // Inner quotes are doubled before the outer pair is added, otherwise the outer pair would be
    // doubled too: a"b becomes "a""b".
    value.replace(u"\""_s, u"\"\""_s);
    return u'"' + value + u'"';
}

QString build(const QList<Trip>& trips, const Names& names, const QTimeZone& zone)
{
    struct Row
    {
        // Points into the caller's list, which stays unchanged while the rows are in use.
        const Trip* trip;
        // Parsed once here, then used for both the sorting and the cells. It is empty when the
        // text is not a readable date, and the date and start cells are then empty as well.
        std::optional<QDateTime> start;
    };
    QList<Row> rows;
    for (const Trip& trip : trips) {
        if (trip.ended_at)
            rows.append({&trip, isoDate(trip.started_at)});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.start && b.start)
            return *a.start < *b.start;
        return a.trip->started_at < b.trip->started_at;
    });

    QStringList lines{line(names.header)};
    for (const Row& row : rows) {
        const Trip& trip = *row.trip;
        const std::optional<QDateTime> end = isoDate(trip.ended_at);
        // A private trip is written as not charged even when its billable flag is set.
        const bool charged = trip.billable && trip.kind == "business"_L1;
        // The order of these twelve cells must match the header, which comes from a translated
        // text split at "|". Changing a column means changing that text in each language.
        lines.append(line({
            shown(row.start, u"dd-MM-yyyy"_s, zone),
            shown(row.start, u"HH:mm"_s, zone),
            shown(end, u"HH:mm"_s, zone),
            trip.start_label.value_or(QString()),
            trip.end_label.value_or(QString()),
            kmCell(trip.distance_m),
            names.mode ? names.mode(trip.mode) : trip.mode,
            names.kind ? names.kind(trip.kind) : trip.kind,
            trip.project_id ? names.projects.value(*trip.project_id) : QString(),
            trip.client_id ? names.clients.value(*trip.client_id) : QString(),
            trip.purpose.value_or(QString()),
            charged ? names.yes : names.no,
        }));
    }
    return lines.join(u"\r\n"_s) + u"\r\n"_s;
}

// The day is the UTC one, so around midnight it can differ from the local day.
QString fileName(const QDateTime& now)
{
    return u"vornelo-ritten-"_s + DayKey::key(now, QTimeZone::utc()) + u".csv"_s;
}

QByteArray fileData(const QString& text)
{
    // Spreadsheets commonly need the mark to recognise the text as UTF-8.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool write(const QString& path, const QString& text, QString* error)
{
    // QSaveFile writes to a temporary file and replaces the target on commit. Leaving without a
    // successful commit discards the new data and keeps an existing file.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        const QByteArray bytes = fileData(text);
        if (file.write(bytes) == bytes.size() && file.commit())
            return true;
    }
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace TripsCSV
