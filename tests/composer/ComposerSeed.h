#pragma once

#include "records/Trip.h"
#include "store/StoreFixture.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

// The account every composer test starts from, priced by hand (the clock
// stands at 2026-12-13 12:00 UTC; the composer's period is the last 30 days):
//
//   Harbour, 100 an hour, VAT 21 %, travel 0.50 a km
//     Survey 1 h 30 = 150, Report 30 min = 50; a business trip of 10 km = 5
//   Logo, a fixed price of 800 for the project, VAT 21 %
//     Sketch 1 h: inside the project's price
//   Repairs, no project price
//     Call-out, own price of 80 an hour with a minimum of 150, VAT 9 %: 1 h = 80 + 70
//   Old, archived: Ghost 1 h, never offered
//
//   subtotal 1,155; VAT 21 % on 1,005 = 211.05, 9 % on 150 = 13.50; total 1,379.55
struct ComposerSeed
{
    Project harbour;
    Project logo;
    Project repairs;
    TaskItem survey;
    TaskItem report;
    TaskItem sketch;
    TaskItem callout;
    TimeEntry surveyEntry;
    QString tripId;

    // A template, so that the invoice window shows its tabs instead of the design hub.
    static void houseStyle(const TestUser& me)
    {
        StoreFixture::insertRow<AnyRow>(
            me, u"invoice_templates"_s,
            QJsonObject{
                {u"name"_s, u"House style"_s},
                {u"is_default"_s, true},
                {u"style"_s, QJsonObject{{u"company"_s, u"Studio Vos"_s}, {u"accent_hex"_s, u"#2F6FDE"_s}}}});
    }

    static QDateTime now() { return QDateTime::fromString(u"2026-12-13T12:00:00Z"_s, Qt::ISODate); }
    static QDateTime at(const QString& text) { return QDateTime::fromString(text, Qt::ISODate); }

    static ComposerSeed make(const TestUser& me)
    {
        ComposerSeed seed;
        const QJsonObject travel{{u"mode"_s, u"per_km"_s}, {u"rate"_s, 0.5}};
        seed.harbour = StoreFixture::insertProject(me, u"Harbour"_s,
                                                   {{u"billing"_s, QJsonObject{{u"model"_s, u"hourly"_s},
                                                                               {u"unit_price"_s, 100},
                                                                               {u"vat_rate"_s, 0.21},
                                                                               {u"travel"_s, travel}}}});
        seed.logo = StoreFixture::insertProject(
            me, u"Logo"_s,
            {{u"billing"_s,
              QJsonObject{{u"model"_s, u"fixed"_s}, {u"amount"_s, 800}, {u"vat_rate"_s, 0.21}}}});
        seed.repairs = StoreFixture::insertProject(me, u"Repairs"_s);
        const Project old = StoreFixture::insertProject(me, u"Old"_s, {{u"status"_s, u"archived"_s}});

        seed.survey = StoreFixture::insertTask(me, seed.harbour.id, u"Survey"_s);
        seed.report = StoreFixture::insertTask(me, seed.harbour.id, u"Report"_s);
        seed.sketch = StoreFixture::insertTask(me, seed.logo.id, u"Sketch"_s);
        seed.callout = StoreFixture::insertTask(me, seed.repairs.id, u"Call-out"_s,
                                                {{u"billing"_s, QJsonObject{{u"model"_s, u"hourly"_s},
                                                                            {u"unit_price"_s, 80},
                                                                            {u"min_charge"_s, 150},
                                                                            {u"vat_rate"_s, 0.09}}}});
        const TaskItem ghost = StoreFixture::insertTask(me, old.id, u"Ghost"_s);

        seed.surveyEntry = StoreFixture::insertEntry(me, seed.survey, at(u"2026-12-10T12:00:00Z"_s), 5400);
        StoreFixture::insertEntry(me, seed.report, at(u"2026-12-11T12:00:00Z"_s), 1800);
        StoreFixture::insertEntry(me, seed.sketch, at(u"2026-12-09T12:00:00Z"_s), 3600);
        StoreFixture::insertEntry(me, seed.callout, at(u"2026-12-08T12:00:00Z"_s), 3600);
        StoreFixture::insertEntry(me, ghost, at(u"2026-12-08T12:00:00Z"_s), 3600);

        TripInsert trip;
        trip.project_id = seed.harbour.id;
        trip.started_at = u"2026-12-11T08:00:00Z"_s;
        trip.ended_at = u"2026-12-11T08:30:00Z"_s;
        trip.distance_m = 10000;
        trip.mode = u"car"_s;
        trip.source = u"manual"_s;
        trip.kind = u"business"_s;
        trip.billable = true;
        seed.tripId = StoreFixture::insertRow<Trip>(me, u"trips"_s, trip.toJson()).id;
        return seed;
    }
};
