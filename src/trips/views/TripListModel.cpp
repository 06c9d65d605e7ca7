/*
 * Turns the store's trips into one flat list of ready-made display rows. Each rebuild filters the
 * trips by the chosen project, groups them by day in the system time zone and writes a header row
 * followed by that day's trip rows. The store's change signals and setProjectId both lead to a
 * rebuild, which resets the whole model. data() then just hands out the texts built there, so it
 * formats nothing beyond joining them for display and accessibility.
 */
#include "trips/views/TripListModel.h"

#include "records/IsoDate.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "text/TripTexts.h"
#include "trips/TripDates.h"
#include "trips/TripList.h"

using namespace Qt::StringLiterals;

namespace {

// Gives an empty text when the start is missing or cannot be read, and the start time alone when
// the end is; rebuild leaves empty parts out of the meta line.
QString timeText(const Trip& trip, const QString& lang, const QByteArray& zoneId)
{
    const std::optional<QDateTime> start = isoDate(trip.started_at);
    if (!start)
        return {};
    const QString from = TripDates::format(*start, u"HHmm"_s, lang, zoneId);
    const std::optional<QDateTime> end = isoDate(trip.ended_at);
    if (!end)
        return from;
    return from + u" - "_s + TripDates::format(*end, u"HHmm"_s, lang, zoneId);
}

// An empty label counts as missing, so both get the "no address" text.
QString labelOr(const std::optional<QString>& label, const QString& lang)
{
    return label && !label->isEmpty() ? *label : tripText(u"tripNoAddress"_s, lang);
}

} // namespace

TripListModel::TripListModel(AppStore& store, QObject* parent) : QAbstractListModel(parent), m_store(store)
{
    connect(&store.trips(), &TripArea::tripsChanged, this, &TripListModel::rebuild);
    connect(&store.account(), &AccountData::projectsChanged, this, &TripListModel::rebuild);
    connect(&store.account(), &AccountData::allClientsChanged, this, &TripListModel::rebuild);
    rebuild();
}

// Resets the model even when the id is the same as before.
void TripListModel::setProjectId(const std::optional<QString>& projectId)
{
    m_projectId = projectId;
    rebuild();
}

void TripListModel::rebuild()
{
    const QString lang = Loc::currentCode();
    // The same system zone groups the days and formats the times, so a trip's printed start time
    // agrees with the day it is listed under.
    const QByteArray zoneId = QTimeZone::systemTimeZoneId();
    const QTimeZone zone(zoneId);
    const QList<Project>& projects = m_store.account().projects();
    const QList<Client>& clients = m_store.account().allClients();
    // m_shown and m_rows change together between begin and end of the reset, so views drop their
    // old indexes before either list is replaced.
    beginResetModel();
    m_shown = TripList::shown(m_store.trips().trips(), m_projectId);
    m_rows.clear();
    // The extra 64 leaves room for header rows; the list still grows if there are more days.
    m_rows.reserve(m_shown.size() + 64);
    for (const TripList::Day& day : TripList::days(m_shown, zone)) {
        Row header;
        header.header = true;
        header.routeText = TripList::dayLabel(day.key, lang, zone).toUpper();
        header.rightText = TripList::kmText(TripList::finished(day.trips, false).meters, lang);
        m_rows.append(header);
        for (const Trip& trip : day.trips) {
            Row row;
            row.id = trip.id;
            // Depends on whether an end is set at all, not on whether it can be read.
            row.inProgress = !trip.ended_at;
            row.mode = trip.mode;
            row.routeText =
                labelOr(trip.start_label, lang) + u" > "_s +
                (row.inProgress ? tripText(u"tripInProgress"_s, lang) : labelOr(trip.end_label, lang));
            QStringList meta;
            for (const QString& part :
                 {timeText(trip, lang, zoneId), TripList::subtitle(trip, projects, clients),
                  trip.kind == u"private"_s ? tripText(u"tripKindPrivate"_s, lang) : QString()}) {
                if (!part.isEmpty())
                    meta.append(part);
            }
            row.metaText = meta.join(u"  ·  "_s);
            row.rightText = row.inProgress ? tripText(u"tripInProgress"_s, lang)
                                           : TripList::kmText(trip.distance_m, lang);
            m_rows.append(row);
        }
    }
    endResetModel();
}

int TripListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a row has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

Qt::ItemFlags TripListModel::flags(const QModelIndex& index) const
{
    // Day headers stay enabled but cannot be selected.
    if (!index.isValid() || m_rows.at(index.row()).header)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant TripListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.header ? row.routeText + u", "_s + row.rightText
                          : row.routeText + u", "_s + row.metaText + u", "_s + row.rightText;
    case isHeaderRole:
        return row.header;
    case tripIdRole:
        return row.id;
    case routeTextRole:
        return row.routeText;
    case metaTextRole:
        return row.metaText;
    case rightTextRole:
        return row.rightText;
    case inProgressRole:
        return row.inProgress;
    case modeRole:
        return row.mode;
    default:
        return {};
    }
}

#include "moc_TripListModel.cpp"
