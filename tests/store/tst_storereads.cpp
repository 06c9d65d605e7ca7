/*
 * Puts rows into a fresh AppStore and compares what its areas derive from them with values worked
 * out by hand. A test fills the store through its own replace calls or through StoreSeed and then
 * asks; several then change one input, such as the billed ids, the profile or the templates, and
 * ask again, to show that the answer follows the current state. Other tests call static helpers
 * that need no store. The language is set once before all of them, since part of the results is
 * text. The numbers are mostly chosen so that a missed filter or a rounding step in the wrong
 * place gives another result.
 */
#include "StoreSeed.h"
#include "records/UserDefaults.h"
#include "store/AppStore.h"
#include "store/InvoiceDraft.h"
#include "support/TestMain.h"
#include "text/Loc.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

// What the store answers from its current lists: invoiced shares, the inputs
// of project money, duration hints, draft totals, mileage still to invoice,
// trip work choices, manual-trip helpers and the template in use; and rows
// that the areas put in place without doubling them.
class StoreReadsTest : public QObject
{
    Q_OBJECT

private:
    // Tracked seconds and a creation time are optional because few tests need them. A task without
    // a creation time is also a case of its own when tasks are sorted by age.
    static TaskItem task(const QString& id, const QString& projectId, const QString& title,
                         qint64 seconds = 0, std::optional<QString> createdAt = std::nullopt)
    {
        TaskItem t;
        t.id = id;
        t.project_id = projectId;
        t.title = title;
        t.time_spent_seconds = seconds;
        t.created_at = std::move(createdAt);
        return t;
    }
    static TimeEntry entry(const QString& id, const QString& taskId, qint64 seconds)
    {
        TimeEntry e;
        e.id = id;
        e.task_id = taskId;
        e.duration_seconds = seconds;
        return e;
    }
    // Billing is given as JSON text. Text that does not parse ends up as an empty object and
    // raises no error here, so a typo in it shows only as a wrong result later on.
    static Project project(const QString& id, const QString& name,
                           std::optional<QString> billing = std::nullopt)
    {
        Project p;
        p.id = id;
        p.name = name;
        if (billing)
            p.billing = Billing::fromJson(QJsonDocument::fromJson(billing->toUtf8()).object());
        return p;
    }
    // The defaults describe a trip that can be invoiced: billable, for business and ended. Each of
    // the last three arguments switches off one of those conditions.
    static Trip trip(const QString& id, const QString& projectId, qint64 metres, bool billable = true,
                     const QString& kind = u"business"_s, bool ended = true)
    {
        Trip t;
        t.id = id;
        t.project_id = projectId;
        t.distance_m = metres;
        t.billable = billable;
        t.kind = kind;
        t.started_at = u"2026-12-01T08:00:00Z"_s;
        if (ended)
            t.ended_at = u"2026-12-01T09:00:00Z"_s;
        return t;
    }

private slots:
    // Both the stored setting and the live Loc object are set, so the English texts expected below
    // do not depend on what an earlier run or the system chose.
    void initTestCase()
    {
        UserDefaults::open().setValue(u"ui_language"_s, u"en"_s);
        Loc::shared().setLang(u"en"_s);
    }

    // The share is counted in seconds, not in entries or tasks. Where there are no seconds to
    // divide by, the answer is absent rather than 0, so nothing tracked stays apart from nothing
    // invoiced.
    void invoicedSharesOfTasksAndProjects()
    {
        AppStore store;
        const TaskItem a = task(u"a"_s, u"p"_s, u"A"_s);
        const TaskItem b = task(u"b"_s, u"p"_s, u"B"_s);
        const TaskItem idle = task(u"c"_s, u"q"_s, u"C"_s);
        store.tasks().replaceAllTasks({{u"p"_s, {a, b}}, {u"q"_s, {idle}}});
        store.entries().replaceAllEntries(
            {{u"a"_s, {entry(u"e1"_s, u"a"_s, 600), entry(u"e2"_s, u"a"_s, 1800)}},
             {u"b"_s, {entry(u"e3"_s, u"b"_s, 1200)}},
             {u"c"_s, {entry(u"e4"_s, u"c"_s, 0)}}},
            {});
        StoreSeed::billedEntryIds(store, {u"e1"_s, u"e3"_s});

        // Entry e1 has 600 of the 2400 seconds of task a, hence 0.25. Counting entries would give
        // 0.5.
        QCOMPARE(store.projects().billedFraction(a), std::optional(0.25));
        QCOMPARE(store.projects().billedFraction(b), std::optional(1.0));
        QCOMPARE(store.projects().billedFraction(idle), std::nullopt); // only 0 seconds
        QCOMPARE(store.projects().billedFraction(task(u"x"_s, u"p"_s, u"X"_s)), std::nullopt); // no entries
        // For the project, 600 plus 1200 billed seconds out of 3600 make 0.5. The average of the
        // two task shares would be 0.625.
        QCOMPARE(store.projects().billedFraction(u"p"_s), std::optional(1800.0 / 3600.0));
        QCOMPARE(store.projects().billedFraction(u"q"_s), std::nullopt);
        QCOMPARE(store.projects().billedFraction(u"none"_s), std::nullopt);
    }

    // Earned and projected money start from the same inputs and differ in the completedOnly flag.
    void moneyInputsOfAProject()
    {
        AppStore store;
        StoreSeed::projects(store, {project(u"p"_s, u"Site"_s)});
        TaskItem done = task(u"d"_s, u"p"_s, u"Done"_s, 3600);
        done.status = TaskStatus::completed;
        store.tasks().replaceAllTasks({{u"p"_s, {done, task(u"o"_s, u"p"_s, u"Open"_s, 1800)}}});
        Profile profile;
        profile.default_hourly_rate = 55;
        store.setProfile(profile);

        const ProjectArea::MoneyInputs earned = store.projects().earnedMoneyInputs(u"p"_s);
        QCOMPARE(earned.project.value().name, u"Site"_s);
        // Both tasks are handed over although only one is completed. The flag says which ones
        // count, and the filtering is left to whoever uses the inputs.
        QCOMPARE(earned.tasks.size(), 2);
        QCOMPARE(earned.defaultHourlyRate, 55.0);
        QVERIFY(earned.completedOnly);
        QVERIFY(!store.projects().projectedMoneyInputs(u"p"_s).completedOnly);

        // Without a profile the rate is 0, and an id the store does not know gives no project and
        // no tasks, so a caller gets usable inputs in either case.
        store.setProfile(std::nullopt);
        const ProjectArea::MoneyInputs unknown = store.projects().projectedMoneyInputs(u"gone"_s);
        QVERIFY(!unknown.project);
        QVERIFY(unknown.tasks.isEmpty());
        QCOMPARE(unknown.defaultHourlyRate, 0.0);
    }

    // Each row has a typed title, the tasks already done and the label of the hint, where an empty
    // label means no hint. A hint needs at least two similar tasks with more than 60 tracked
    // seconds each.
    void estimate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("titles"); // each "title|seconds"
        QTest::addColumn<QString>("label");
        // Nothing is left of the typed title once short and stop words are gone, so there is no
        // hint, even though both tasks contain those same words.
        QTest::newRow("stop words and short words only")
            << u"For the UI"_s << QStringList{u"fix the ui|7200"_s, u"the ui|3600"_s} << QString();
        QTest::newRow("one similar task")
            << u"Header layout"_s << QStringList{u"Header layout|3600"_s} << QString();
        // The tasks took 0.5 and 1.5 hours. With an even number the median is the mean of the
        // middle two, 1.0, and the p90 is the longer one.
        QTest::newRow("two similar tasks")
            << u"Header layout fix"_s << QStringList{u"Header layout|1800"_s, u"Footer layout fix|5400"_s}
            << u"~1.0h median (2 similar; p90 1.5h)"_s;
        // The task of exactly 60 seconds is ignored. The median of 61 and 2700 seconds is 1380.5
        // seconds, which shows as 23m. If the first task counted, there would be 3 similar ones
        // with a median of 1m.
        QTest::newRow("60 seconds do not count, 61 do")
            << u"Logo design"_s
            << QStringList{u"Logo design|60"_s, u"Logo design|61"_s, u"Logo design|2700"_s}
            << u"~23m median (2 similar; p90 45m)"_s;
        // Similarity weighs the shared words against all distinct words of both titles. Here that
        // is 1 of 6, which is below the limit.
        QTest::newRow("one shared word among six is too little")
            << u"alpha bravo charlie"_s
            << QStringList{u"alpha delta echo foxtrot|3600"_s, u"alpha delta echo golf|3600"_s} << QString();
        // The stop word is left out of the count, so brief is 1 shared word of 4, and that is
        // enough. The median of 30 and 45 minutes is 37.5, which rounds up to 38m.
        QTest::newRow("two words and a stop word against three words")
            << u"write the brief"_s << QStringList{u"brief review session|1800"_s, u"brief draft copy|2700"_s}
            << u"~38m median (2 similar; p90 45m)"_s;
    }

    void estimate()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, titles);
        QFETCH(QString, label);
        QList<TaskItem> tasks;
        for (const QString& line : titles) {
            // Each line holds a title and its seconds, so a title in the table may not contain the
            // | sign. The index serves as the id and keeps the ids distinct.
            const QStringList parts = line.split(u'|');
            tasks.append(task(QString::number(tasks.size()), u"p"_s, parts[0], parts[1].toLongLong()));
        }
        const std::optional<AssistantArea::Estimate> hint = AssistantArea::estimate(typed, {{u"p"_s, tasks}});
        QCOMPARE(hint ? hint->label() : QString(), label);
    }

    // Eleven tasks are similar enough, but only the eight best matches are used for the figures.
    void estimateTakesTheEightMostAlike()
    {
        QList<TaskItem> tasks;
        for (int i = 1; i <= 10; ++i)
            tasks.append(task(QString::number(i), u"p"_s, u"Invoice export step%1"_s.arg(i), i * 3600));
        // Added last so that it can only get in by its score. The first eight in list order would
        // run from 1 to 8 hours, and a p90 of 10 could not come from them.
        tasks.append(task(u"exact"_s, u"p"_s, u"Invoice export"_s, 36000));
        const std::optional<AssistantArea::Estimate> hint =
            AssistantArea::estimate(u"invoice export"_s, {{u"p"_s, tasks}});
        QCOMPARE(hint.value().similarCount, 8);
        QCOMPARE(hint->p90Hours, 10.0); // the exact title scores highest and stays in
    }

    // The line whose flag is false adds to neither total. Hours are summed only from lines with an
    // hour unit, in any capitals, so Uur counts and km does not.
    void draftTotals()
    {
        InvoiceDraft draft;
        draft.lines = {DraftLine{{}, u"a"_s, 2, 0.1, 50, u"Uur"_s, {}, true, {}},
                       DraftLine{{}, u"b"_s, 3, 0.2, 50, u"h"_s, {}, false, {}},
                       DraftLine{{}, u"c"_s, 40, 0.2, 0.23, u"km"_s, {}, true, {}}};
        QCOMPARE(draft.totalHours(), 2.0);
        // The stored amounts are added up, 0.1 and 0.2, and not quantity times rate, which would
        // give 100 for the first line alone.
        QCOMPARE(draft.totalAmount(), 0.3);
    }

    // Only billable, ended business trips that are not billed yet count. Of the four trips of
    // project km, t2, t3 and t4 each miss one of the first three conditions, which leaves t1.
    void mileageStillToInvoice()
    {
        AppStore store;
        StoreSeed::projects(
            store, {project(u"km"_s, u"Per km"_s, uR"({"model":"hourly","travel":{"mode":"per_km"}})"_s),
                    project(u"trip"_s, u"Per trip"_s,
                            uR"({"model":"hourly","travel":{"mode":"per_trip","rate":"12,50"}})"_s),
                    project(u"free"_s, u"No travel"_s, uR"({"model":"hourly"})"_s)});
        StoreSeed::trips(store, {trip(u"t1"_s, u"km"_s, 12349), trip(u"t2"_s, u"km"_s, 1000, false),
                                 trip(u"t3"_s, u"km"_s, 5000, true, u"private"_s),
                                 trip(u"t4"_s, u"km"_s, 5000, true, u"business"_s, false),
                                 trip(u"t5"_s, u"trip"_s, 100), trip(u"t6"_s, u"trip"_s, 100)});
        // Before the trips are marked as loaded the answer is absent, as a sum over a partial list
        // could be too low.
        QCOMPARE(store.travel().travelToInvoice(u"km"_s), std::nullopt); // not loaded yet

        StoreSeed::tripsLoaded(store);
        StoreSeed::billedTripIds(store, {});
        Profile profile;
        // The project km names a mode but no rate, so the rate comes from the profile.
        profile.travel = JSONValue(JSONValue::Object{{u"rate_per_km"_s, JSONValue(0.19)}});
        store.setProfile(profile);
        // The distance is rounded to a tenth of a kilometre before it is multiplied: 12.3 times
        // 0.19 is 2.337, so 2.34. Using 12.349 directly would give 2.35.
        QCOMPARE(store.travel().travelToInvoice(u"km"_s), std::optional(2.34)); // 12.3 km at 0.19
        // Two trips at 12.50 each make 25, whatever their distance. The rate is stored with a
        // decimal comma, so it has to be read that way.
        QCOMPARE(store.travel().travelToInvoice(u"trip"_s), std::optional(25.0));
        QCOMPARE(store.travel().travelToInvoice(u"free"_s), std::nullopt);
        QCOMPARE(store.travel().travelToInvoice(u"gone"_s), std::nullopt);

        StoreSeed::billedTripIds(store, {u"t1"_s});
        // With t1 billed, nothing is left and the answer is 0. It is not absent, because that is
        // kept for projects without travel and unknown ones.
        QCOMPARE(store.travel().travelToInvoice(u"km"_s), std::optional(0.0));
    }

    // The distance goes in as finished text with its own decimal comma. The labels only choose
    // between the singular and the plural by the number of trips.
    void mileageLabels()
    {
        const Travel::Labels labels = TravelArea::travelLabels(u"nl"_s);
        QCOMPARE(labels.title, u"Reiskosten"_s);
        QCOMPARE(labels.km, u"km"_s);
        QCOMPARE(labels.describe(1, u"12,4"_s), u"1 rit, 12,4 km"_s);
        QCOMPARE(labels.describe(3, u"40,0"_s), u"3 ritten, 40,0 km"_s);
    }

    // Choices come in three groups: no project, the projects by name, and the tasks with the
    // newest first.
    void tripWorkChoices()
    {
        AppStore store;
        StoreSeed::projects(store, {project(u"pb"_s, u"Beta"_s), project(u"pa"_s, u"alpha"_s)});
        store.tasks().replaceAllTasks(
            {{u"pb"_s,
              {task(u"a"_s, u"pb"_s, u"Same time a"_s, 0, u"2026-12-01T08:00:00Z"_s),
               task(u"b"_s, u"pb"_s, u"Same time b"_s, 0, u"2026-12-01T08:00:00.000+00:00"_s),
               task(u"old"_s, u"pb"_s, u"No time"_s)}},
             {u"gone"_s, {task(u"x"_s, u"gone"_s, u"Orphan"_s, 0, u"2026-12-05T08:00:00Z"_s)}}});
        // The ids carry a prefix, p: for a project and t: for a task, so the two kinds cannot
        // clash. Projects sort without regard to capitals, as otherwise Beta would precede alpha.
        // The tasks a and b name one moment in two notations and come out as b, a, the reverse of
        // the list. The task without a time goes last, and the one whose project is unknown is not
        // offered, although it is the newest.
        QStringList ids;
        for (const TripWork::WorkOption& option : store.travel().tripWorkOptions(u"en"_s))
            ids.append(option.id + u'=' + option.title);
        QCOMPARE(ids, (QStringList{u"none=No project"_s, u"p:pa=Whole project, no task"_s,
                                   u"p:pb=Whole project, no task"_s, u"t:b=Same time b"_s,
                                   u"t:a=Same time a"_s, u"t:old=No time"_s}));

        // The project decides what is shown. Without a known one the task is ignored, and with a
        // known project but an unknown task the project name stands alone.
        QCOMPARE(store.travel().tripWorkText(std::nullopt, u"a"_s, u"en"_s), u"No project"_s);
        QCOMPARE(store.travel().tripWorkText(u"deleted"_s, std::nullopt, u"en"_s), u"No project"_s);
        QCOMPARE(store.travel().tripWorkText(u"pb"_s, u"a"_s, u"en"_s), u"Beta > Same time a"_s);
        QCOMPARE(store.travel().tripWorkText(u"pa"_s, u"nothing"_s, u"nl"_s), u"alpha"_s);
    }

    void manualTripHelpers()
    {
        QCOMPARE(ManualTrip::isoMillis(0), u"1970-01-01T00:00:00.000Z"_s);
        // One millisecond before the epoch must give 999 milliseconds of the previous second.
        // Rounding toward zero would go wrong for negative values.
        QCOMPARE(ManualTrip::isoMillis(-1), u"1969-12-31T23:59:59.999Z"_s);
        QCOMPARE(ManualTrip::isoMillis(1796107759123), u"2026-12-01T06:49:19.123Z"_s);

        // The names can mislead: far lies exactly on the point that is searched from, and near
        // lies about 111 m away. That is why far wins the first search, although it is listed
        // last.
        Client far;
        far.name = u"far"_s;
        far.lat = 52.0;
        far.lng = 5.0;
        Client near = far;
        near.name = u"near"_s;
        near.lat = 52.0 + 0.001; // about 111 m north
        Client noPlace;
        noPlace.name = u"nowhere"_s;
        const GeoPoint at{52.0, 5.0};
        QCOMPARE(ManualTrip::nearestClient({noPlace, near, far}, at, 200).value().name, u"far"_s);
        QCOMPARE(ManualTrip::nearestClient({near}, at, 200).value().name, u"near"_s);
        // At about 111 m the client is found within 200 m but not within 100 m, so the maximum
        // filters even when there is just one candidate.
        QVERIFY(!ManualTrip::nearestClient({near}, at, 100));
        QVERIFY(!ManualTrip::nearestClient({noPlace}, at, 200));
        QVERIFY(!ManualTrip::nearestClient({}, at, 200));
        // Exactly at the maximum counts.
        const double radian = 3.141592653589793 / 180;
        // The longitudes are equal, so the distance depends on the latitudes alone. The steps are
        // kept in this order because a rearranged sum could differ in its last digits, and a
        // slightly smaller maximum would no longer include the client.
        const double exact = 12742017.6 * std::asin(std::sin(((52.0 + 0.001) * radian - 52.0 * radian) / 2));
        QVERIFY(ManualTrip::nearestClient({near}, at, exact));
    }

    // A template marked as default goes before one that is not, whatever their dates. An absent
    // flag counts as not default.
    void activeTemplate()
    {
        AppStore store;
        QVERIFY(!store.invoices().activeInvoiceTemplate());
        auto made = [](const QString& id, std::optional<bool> isDefault, const QString& created) {
            InvoiceTemplate t;
            t.id = id;
            t.is_default = isDefault;
            t.created_at = created;
            return t;
        };
        store.account().putInvoiceTemplateFirst(made(u"a"_s, true, u"2026-01-01T00:00:00Z"_s));
        store.account().putInvoiceTemplateFirst(made(u"c"_s, std::nullopt, u"2026-12-01T00:00:00Z"_s));
        store.account().putInvoiceTemplateFirst(made(u"b"_s, true, u"2026-06-01T00:00:00.5+00:00"_s));
        // Both a and b are defaults, and b is the newer one. Its time is written in another
        // notation than the others.
        QCOMPARE(store.invoices().activeInvoiceTemplate()->id, u"b"_s);
        store.account().removeInvoiceTemplateLocally(u"b"_s);
        // The remaining list starts with c, which is also newer, yet a is chosen because it is the
        // default. Only when a is gone as well does c get its turn.
        QCOMPARE(store.invoices().activeInvoiceTemplate()->id, u"a"_s);
        store.account().removeInvoiceTemplateLocally(u"a"_s);
        QCOMPARE(store.invoices().activeInvoiceTemplate()->id, u"c"_s);
    }

    // A new row can arrive twice, once as a realtime change and once as the answer to the request
    // that created it. Rows are matched by id, so the second arrival may not add another copy.
    void rowsEchoedBeforeTheirAnswerAreNotDoubled()
    {
        AppStore store;
        const Project mine = project(u"p1"_s, u"Mine"_s);
        store.sync().applyRealtimeChange(
            RealtimeClient::Change::projectUpserted(project(u"p0"_s, u"Older"_s)));
        store.sync().applyRealtimeChange(RealtimeClient::Change::projectUpserted(mine));
        // The project p1 is already in the list from the realtime change. Adding it again as the
        // new project leaves two projects, with this one in front.
        StoreSeed::newProject(store, mine);
        QCOMPARE(store.account().projects().size(), 2);
        QCOMPARE(store.account().projects().first(), mine);

        Client zed;
        zed.id = u"c1"_s;
        zed.name = u"zed"_s;
        Client anna = zed;
        anna.id = u"c2"_s;
        anna.name = u"Anna"_s;
        store.account().addClientLocally(zed);
        store.account().addClientLocally(anna);
        // The repeated id is not added again. The clients are in order of name and not of arrival,
        // and both client lists have to agree.
        store.account().addClientLocally(zed);
        QCOMPARE(store.account().clients(), (QList<Client>{anna, zed}));
        QCOMPARE(store.account().allClients(), (QList<Client>{anna, zed}));
    }
};

VORNELO_TEST_GUILESS_MAIN(StoreReadsTest)
#include "tst_storereads.moc"
