// The trips page over 5,000 trips (the model's rows and the first picture of
// the visible ones) and one redraw of the trip map with a 10,000-point route.
#include "store/AppStore.h"
#include "trips/Geo.h"
#include "trips/MapTiles.h"
#include "trips/views/TripListModel.h"
#include "trips/views/TripMapView.h"
#include "trips/views/TripRowDelegate.h"

#include <QApplication>
#include <QListView>
#include <QPixmap>

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

QList<Trip> manyTrips(int count)
{
    QList<Trip> trips;
    trips.reserve(count);
    const QDateTime first = QDateTime::fromString(QStringLiteral("2026-12-01T08:00:00Z"), Qt::ISODate);
    for (int i = 0; i < count; ++i) {
        Trip trip;
        trip.id = QStringLiteral("trip-%1").arg(i, 5, 10, QLatin1Char('0'));
        trip.user_id = QStringLiteral("me");
        trip.started_at = first.addSecs(-qint64(i) * 3 * 3600).toString(Qt::ISODate);
        if (i % 50 != 0)
            trip.ended_at = first.addSecs(-qint64(i) * 3 * 3600 + 1800).toString(Qt::ISODate);
        trip.start_label = QStringLiteral("Harbour street %1").arg(i % 97);
        trip.end_label = QStringLiteral("Studio lane %1").arg(i % 89);
        trip.distance_m = 1000 + (i * 137) % 40000;
        trip.mode = i % 3 == 0 ? QStringLiteral("bike") : QStringLiteral("car");
        trip.kind = i % 7 == 0 ? QStringLiteral("private") : QStringLiteral("business");
        trip.source = QStringLiteral("manual");
        trips.append(trip);
    }
    return trips;
}

void BM_TripsModelBuild(benchmark::State& state)
{
    AppStore store;
    for (const Trip& trip : manyTrips(5000))
        store.trips().upsertTripLocally(trip);
    TripListModel model(store);
    for (auto _ : state)
        model.rebuild();
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_TripsModelBuild)->Unit(benchmark::kMillisecond);

void BM_TripsPageBuild(benchmark::State& state)
{
    AppStore store;
    for (const Trip& trip : manyTrips(5000))
        store.trips().upsertTripLocally(trip);
    TripListModel model(store);
    QListView view;
    view.setItemDelegate(new TripRowDelegate(&view));
    view.setLayoutMode(QListView::Batched); // as the trips page lays its list out
    view.setBatchSize(200);
    view.resize(860, 800);
    view.setModel(&model);
    for (auto _ : state) {
        model.rebuild();
        benchmark::DoNotOptimize(view.grab());
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_TripsPageBuild)->Unit(benchmark::kMillisecond);

void BM_MapRedraw10kPoints(benchmark::State& state)
{
    MapTiles::setUrlTemplate(QString());
    QList<GeoPoint> points;
    points.reserve(10000);
    for (int i = 0; i < 10000; ++i)
        points.append({52.0 + i * 0.00005, 4.0 + 0.02 * std::sin(i / 200.0)});
    TripMapView map(230, QString());
    map.resize(584, 230);
    map.setTrip(Geo::encodePolyline(points), points.first(), points.last());
    QPixmap canvas(map.size());
    for (auto _ : state) {
        map.render(&canvas);
        benchmark::DoNotOptimize(canvas);
    }
}
BENCHMARK(BM_MapRedraw10kPoints)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
