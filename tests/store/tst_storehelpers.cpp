/*
 * Compares what the store's helper functions return with hand-worked results, using rows built by
 * small factories that fill just the fields a case needs. A slot whose name ends in _data fills a
 * table, and Qt Test runs the slot of the same name once for each of its rows. Tests that need an
 * AppStore create their own and put the rows in before they ask anything, and the test class
 * itself holds no state that could pass between slots. The two invoice tests also fix the clock
 * first, because the period they expect ends at the present moment.
 */
#include "StoreSeed.h"
#include "store/AppStore.h"
#include "store/NameHints.h"
#include "store/ProfileBodies.h"
#include "store/TitleWords.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

// The store's pure helpers: vocabulary hints, title words, hour labels, the
// invoice composer request and the onboarding bodies.
class StoreHelpersTest : public QObject
{
    Q_OBJECT

private:
    // The name doubles as the id, so two projects with the same name in one test would also share
    // an id.
    static Project project(const QString& name, std::optional<QString> updatedAt = std::nullopt)
    {
        Project p;
        p.id = name;
        p.name = name;
        p.updated_at = std::move(updatedAt);
        return p;
    }
    // An absent archived flag is a case of its own, apart from true and false, which is why the
    // parameter is an optional without a default.
    static Client client(const QString& name, std::optional<bool> archived)
    {
        Client c;
        c.name = name;
        c.archived = archived;
        return c;
    }
    // The title doubles as the id, so entries and id lists in the tests refer to a task by its
    // title. A task meant for another project than p needs projectId passed as well, since the key
    // it is stored under does not set project_id.
    static TaskItem task(const QString& title, TaskStatus status = TaskStatus::notStarted,
                         std::optional<QString> updatedAt = std::nullopt, const QString& projectId = u"p"_s)
    {
        TaskItem t;
        t.id = title;
        t.title = title;
        t.project_id = projectId;
        t.status = status;
        t.updated_at = std::move(updatedAt);
        return t;
    }
    // Times are taken as plain text and not checked, which lets a test pass unreadable ones.
    // Without endedAt the entry has a null end text.
    static TimeEntry entry(const QString& id, const QString& taskId, const QString& startedAt,
                           const QString& endedAt = {})
    {
        TimeEntry e;
        e.id = id;
        e.task_id = taskId;
        e.started_at = startedAt;
        e.ended_at = endedAt;
        return e;
    }
    // Text ending in Z is read as UTC, so the expected moments do not depend on the time zone of
    // the machine.
    static QDateTime at(const QString& text) { return QDateTime::fromString(text, Qt::ISODate); }

private slots:
    void hintsPutRecentProjectsFirstThenActiveClientsThenOpenTasks()
    {
        // Two pairs of cases hide in this input. The projects Same time A and B name one moment in
        // two notations, so they must be compared as times, and the tie keeps their given order.
        // The client NEW repeats the project New in other capitals and is dropped as a duplicate.
        const QStringList hints = transcriptionNameHints(
            {project(u"Old"_s, u"2026-12-01T10:00:00Z"_s), project(u"Undated"_s),
             project(u"New"_s, u"2026-12-12T10:00:00Z"_s),
             project(u"Same time A"_s, u"2026-12-05T10:00:00Z"_s),
             project(u"Same time B"_s, u"2026-12-05T10:00:00+00:00"_s)},
            {client(u"Archived"_s, true), client(u"NEW"_s, false), client(u"Unknown flag"_s, std::nullopt)},
            {task(u"Done"_s, TaskStatus::completed, u"2026-12-12T10:00:00Z"_s),
             task(u"Older task"_s, TaskStatus::notStarted, u"2026-11-01T10:00:00Z"_s),
             task(u"Running"_s, TaskStatus::inProgress, u"2026-12-10T10:00:00Z"_s)});

        // Undated comes after every dated project. A client with an unknown archived flag counts
        // as active, while the archived one is missing. Of the tasks, the completed one is left
        // out although it is the newest, and the other two follow with the latest update first.
        QCOMPARE(hints, (QStringList{u"New"_s, u"Same time A"_s, u"Same time B"_s, u"Old"_s, u"Undated"_s,
                                     u"Unknown flag"_s, u"Running"_s, u"Older task"_s}));
    }

    // The list is capped at 100 hints and filled group by group, so a later group gets just the
    // room the earlier ones leave.
    void projectsCrowdOutTheRest()
    {
        QList<Project> projects;
        for (int i = 0; i < 80; ++i)
            projects << project(u"Project %1"_s.arg(i));
        QList<Client> clients;
        for (int i = 0; i < 30; ++i)
            clients << client(u"Client %1"_s.arg(i), false);
        QList<TaskItem> tasks;
        for (int i = 0; i < 50; ++i)
            tasks << task(u"Task %1"_s.arg(i));

        // 80 projects leave 20 places. Clients 0 to 19 take them, at indexes 80 to 99, so 10
        // clients and all 50 tasks fall away. None of the projects has a date, and they keep their
        // given order, which puts Project 79 at index 79.
        const QStringList hints = transcriptionNameHints(projects, clients, tasks);
        QCOMPARE(hints.size(), 100);
        QCOMPARE(hints[79], u"Project 79"_s);
        QCOMPARE(hints[80], u"Client 0"_s);
        QCOMPARE(hints.last(), u"Client 19"_s);
    }

    // Runs the same rules through the account area, which gathers projects, clients and tasks from
    // the store itself. The client acme is a duplicate of the project Acme, and the completed task
    // is skipped, so one hint of each kind remains.
    void storeHintsReadItsOwnLists()
    {
        AppStore store;
        store.account().replaceProjects({project(u"Acme"_s)});
        StoreSeed::clients(store, {client(u"acme"_s, false), client(u"Beta"_s, false)});
        store.tasks().replaceAllTasks(
            {{u"p"_s, {task(u"Logo"_s)}}, {u"q"_s, {task(u"Done"_s, TaskStatus::completed)}}});
        QCOMPARE(store.account().transcriptionNameHints(), (QStringList{u"Acme"_s, u"Beta"_s, u"Logo"_s}));
    }

    // Each row pairs a title with the words that should survive. Splitting happens at punctuation
    // as well as spaces: to-do becomes two words of two letters, and both are too short to keep.
    void titleWords_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("words");

        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("only short and filler words") << u"a to-do of my ... for the UI!"_s << QStringList{};
        // Lower-casing comes before duplicates are removed, so Design and DESIGN end up as one
        // word.
        QTest::newRow("lower case, repeats once")
            << u"Design the DESIGN system"_s << QStringList{u"design"_s, u"system"_s};
        QTest::newRow("long stop words") << u"that this with from your our"_s << QStringList{};
        // The word v2 is dropped for its length, not for its digit, as 2026 stays.
        QTest::newRow("digits are word characters")
            << u"Report 2026 v2"_s << QStringList{u"report"_s, u"2026"_s};
        // Accents are kept and capitals beyond ASCII are lowered too, so an ASCII-only split or
        // lower-casing would break this row. The three Japanese characters form one word that is
        // just long enough.
        QTest::newRow("accents and other scripts")
            << u"Café-Übersicht 東京駅"_s << QStringList{u"café"_s, u"übersicht"_s, u"東京駅"_s};
    }

    void titleWords()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, words);
        // The expected list is turned into a set, so neither the order of the words nor a repeat
        // in the row matters.
        QCOMPARE(TitleWords::tokens(title), QSet<QString>(words.cbegin(), words.cend()));
    }

    // Below one hour the label is in whole minutes, and from exactly 1.0 on it is in hours with
    // one decimal. 0.001 hour is 3.6 seconds, or 0.06 minute, which shows as 0m and not as an
    // empty label.
    void hourLabels_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("label");
        QTest::newRow("half an hour") << 0.5 << u"30m"_s;
        QTest::newRow("a few seconds") << 0.001 << u"0m"_s;
        QTest::newRow("one hour") << 1.0 << u"1.0h"_s;
        QTest::newRow("two and a half") << 2.5 << u"2.5h"_s;
    }

    void hourLabels()
    {
        QFETCH(double, hours);
        QFETCH(QString, label);
        QCOMPARE(Estimate::formatHours(hours), label);
    }

    // An empty title has no words to match and gives no candidates, rather than all tasks. With a
    // title given, a task that shares no word with it is left out.
    void titleCandidates()
    {
        const QList<TaskItem> tasks{task(u"Homepage design"_s), task(u"Invoice run"_s)};
        QVERIFY(TitleWords::titleCandidates(QString(), tasks).isEmpty());
        QCOMPARE(TitleWords::titleCandidates(u"Homepage design"_s, tasks), QList<TaskItem>{tasks[0]});
        QVERIFY(TitleWords::titleCandidates(u"Quarterly taxes"_s, tasks).isEmpty());
    }

    // The start of the period is the earliest readable time among the unbilled entries of the
    // chosen projects. The test asks twice, before and after the unbilled view is loaded, because
    // the source of those entries changes at that point.
    void invoicePeriodStartsAtTheOldestUnbilledTime()
    {
        AppStore store;
        const QDateTime now = at(u"2026-12-13T12:00:00Z"_s);
        // The clock needs a name to live until the end of the test, as the composer request below
        // must carry exactly this moment as its end.
        const TestClock clock(now);
        store.tasks().replaceAllTasks(
            {{u"p"_s, {task(u"t1"_s), task(u"t2"_s)}},
             {u"q"_s, {task(u"t3"_s, TaskStatus::notStarted, std::nullopt, u"q"_s)}},
             {u"empty"_s, {}}});
        // For project p, e1 starts on 3 March, the January entry is billed, e2 has no readable
        // start but ends on 1 March, and e3 has no readable time at all and is passed over. That
        // leaves 1 March. The entry of t3 belongs to q and matters once both projects are asked
        // for.
        store.entries().replaceAllEntries(
            {
                {u"t1"_s,
                 {entry(u"e1"_s, u"t1"_s, u"2026-03-03T09:00:00Z"_s),
                  entry(u"billed"_s, u"t1"_s, u"2026-01-01T09:00:00Z"_s)}},
                {u"t2"_s,
                 {entry(u"e2"_s, u"t2"_s, u"garbage"_s, u"2026-03-01T09:00:00Z"_s),
                  entry(u"e3"_s, u"t2"_s, u"x"_s, u"y"_s)}},
                {u"t3"_s, {entry(u"e4"_s, u"t3"_s, u"2026-02-10T08:30:00Z"_s)}},
            },
            {});
        StoreSeed::billedEntryIds(store, {u"billed"_s});

        // Unbilled view not loaded: the held entries minus the billed ones; an
        // unreadable start falls back to the end.
        QCOMPARE(store.billing().smartInvoiceStartDate(u"p"_s), at(u"2026-03-01T09:00:00Z"_s));
        // A project without tasks has no unbilled time, so there is no start to propose, and no
        // default such as today is put in its place.
        QCOMPARE(store.billing().smartInvoiceStartDate(u"empty"_s), std::nullopt);

        // With q included, the entry of 10 February is older than the 1 March of p, so one start
        // serves the whole request. The task ids stay absent because the request was made for
        // projects.
        store.billing().openInvoiceComposerForProjectIds({u"p"_s, u"q"_s});
        QCOMPARE(
            store.view().pendingInvoiceContext(),
            (ViewState::InvoiceContext{{u"p"_s, u"q"_s}, std::nullopt, at(u"2026-02-10T08:30:00Z"_s), now}));

        // Loaded: only the view counts, also for entries the lists never held.
        StoreSeed::unbilledEntries(store, {entry(u"old"_s, u"t2"_s, u"2025-11-30T10:00:00Z"_s),
                                           entry(u"other"_s, u"t3"_s, u"2020-01-01T00:00:00Z"_s)});
        // The entry of January 2020 is older still but belongs to t3 in project q, so it may not
        // move the start of p. The task list is what links an entry to its project here.
        QCOMPARE(store.billing().smartInvoiceStartDate(u"p"_s), at(u"2025-11-30T10:00:00Z"_s));
    }

    // Opening the composer by task ids also has to work out the projects behind them, which it can
    // do just for tasks the store holds.
    void invoiceRequestForTasks()
    {
        AppStore store;
        const QDateTime now = at(u"2026-12-13T12:00:00Z"_s);
        const TestClock clock(now);
        store.tasks().replaceAllTasks(
            {{u"p"_s, {task(u"t1"_s)}},
             {u"q"_s, {task(u"t3"_s, TaskStatus::notStarted, std::nullopt, u"q"_s)}}});
        store.entries().replaceAllEntries({{u"t1"_s, {entry(u"e1"_s, u"t1"_s, u"2026-03-03T09:00:00Z"_s)}}},
                                          {});

        // The id t1 is passed twice on purpose. The task ids come back as given, repeat included,
        // while each project is named once.
        store.billing().openInvoiceComposerForTaskIds({u"t1"_s, u"t3"_s, u"t1"_s});
        ViewState::InvoiceContext context = store.view().pendingInvoiceContext().value();
        // The order of the project ids is not part of what is checked, so they are sorted before
        // the comparison.
        context.projectIds.sort();
        QCOMPARE(context, (ViewState::InvoiceContext{{u"p"_s, u"q"_s},
                                                     QStringList{u"t1"_s, u"t3"_s, u"t1"_s},
                                                     at(u"2026-03-03T09:00:00Z"_s),
                                                     now}));

        // An id the store does not know still opens the composer: the id is kept, but there is no
        // project and no start.
        store.billing().openInvoiceComposerForTaskIds({u"unknown"_s});
        QCOMPARE(store.view().pendingInvoiceContext(),
                 (ViewState::InvoiceContext{{}, QStringList{u"unknown"_s}, std::nullopt, now}));
    }

    // The answers are laid over the stored object key by key. The role changes from designer to
    // developer, ai_consent_at survives because no answer names it, and a null answer such as
    // track is written as a string value instead of being skipped.
    void onboardingRecordKeepsForeignKeys()
    {
        const JSONValue::Object stored{{u"role"_s, JSONValue(u"designer"_s)},
                                       {u"ai_consent_at"_s, JSONValue(u"2026-01-01"_s)}};
        const QMap<QString, QString> answers{{u"role"_s, u"developer"_s},
                                             {u"track"_s, QString()},
                                             {u"teamSize"_s, u"2-5"_s},
                                             {u"referral"_s, u"friend"_s}};
        const JSONValue::Object merged = onboardingObject(stored, answers);
        QCOMPARE(merged, (JSONValue::Object{{u"role"_s, JSONValue(u"developer"_s)},
                                            {u"ai_consent_at"_s, JSONValue(u"2026-01-01"_s)},
                                            {u"track"_s, JSONValue(QString())},
                                            {u"teamSize"_s, JSONValue(u"2-5"_s)},
                                            {u"referral"_s, JSONValue(u"friend"_s)}}));
    }

    void onboardingPatchLeavesOutWhatItLacks()
    {
        // The patch is filled by position, with language before currency. ProfilePatch further
        // down has them the other way round, so check the order of the fields before changing
        // either list.
        OnboardingPatch patch{QString(), u"nl"_s, std::nullopt, u"EUR"_s, std::nullopt, true, std::nullopt};
        // Absent values, and a null display name too, leave no key at all in the JSON. A key with
        // an empty or null value would be a different body.
        QCOMPARE(patch.toJson(),
                 (QJsonObject{
                     {u"language"_s, u"nl"_s}, {u"currency"_s, u"EUR"_s}, {u"onboarding_complete"_s, true}}));

        patch.display_name = u"Ada"_s;
        patch.default_hourly_rate = 85.5;
        patch.onboarding = JSONValue::Object{{u"role"_s, JSONValue(u"dev"_s)}};
        patch.timezone = u"Europe/Amsterdam"_s;
        QCOMPARE(patch.toJson(), (QJsonObject{{u"display_name"_s, u"Ada"_s},
                                              {u"language"_s, u"nl"_s},
                                              {u"default_hourly_rate"_s, 85.5},
                                              {u"currency"_s, u"EUR"_s},
                                              {u"onboarding"_s, QJsonObject{{u"role"_s, u"dev"_s}}},
                                              {u"onboarding_complete"_s, true},
                                              {u"timezone"_s, u"Europe/Amsterdam"_s}}));

        // In this type the currency is the third value and the language the fourth.
        const ProfilePatch profile{std::nullopt, std::nullopt, u"USD"_s, u"de"_s};
        QCOMPARE(profile.toJson(), (QJsonObject{{u"currency"_s, u"USD"_s}, {u"language"_s, u"de"_s}}));
    }

    // The sources are tried in order: the guess, then the part of the e-mail address before the @,
    // then a fixed name.
    void displayNameForAProfileWithout_data()
    {
        QTest::addColumn<std::optional<QString>>("guess");
        QTest::addColumn<std::optional<QString>>("email");
        QTest::addColumn<QString>("name");
        QTest::newRow("guess, trimmed") << std::optional<QString>(u" \tAda Lovelace "_s)
                                        << std::optional<QString>(u"x@y.z"_s) << u"Ada Lovelace"_s;
        // The guess has a value but nothing is left of it after trimming, so it counts as missing
        // and the address is used.
        QTest::newRow("blank guess, e-mail")
            << std::optional<QString>(u"  "_s) << std::optional<QString>(u"ada@example.com"_s) << u"ada"_s;
        QTest::newRow("e-mail starting with @")
            << std::optional<QString>() << std::optional<QString>(u"@@ada@example.com"_s) << u"ada"_s;
        QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>() << u"Vornelo"_s;
    }

    void displayNameForAProfileWithout()
    {
        QFETCH(std::optional<QString>, guess);
        QFETCH(std::optional<QString>, email);
        QFETCH(QString, name);
        QCOMPARE(onboardingDisplayName(guess, email), name);
    }

    // The allowed range is above 0 up to and including 525600 minutes, which is 365 days of 1440
    // minutes.
    void loggableMinutes_data()
    {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<bool>("loggable");
        QTest::newRow("ninety") << 90.0 << true;
        QTest::newRow("a year") << 525600.0 << true;
        QTest::newRow("more than a year") << 525600.5 << false;
        QTest::newRow("zero") << 0.0 << false;
        QTest::newRow("negative") << -1.0 << false;
        // Comparisons with NaN are false, so a check that only asks whether the value is too low
        // or too high would let it through. This row keeps such a check from slipping in.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false;
        QTest::newRow("huge") << 1e300 << false;
    }

    void loggableMinutes()
    {
        QFETCH(double, minutes);
        QFETCH(bool, loggable);
        // The helper returns a problem or nothing, so the minutes are loggable when it has no
        // value.
        QCOMPARE(!loggableMinutesProblem(minutes).has_value(), loggable);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so its generated moc code has to be included
// below, after the full declaration.
VORNELO_TEST_GUILESS_MAIN(StoreHelpersTest)
#include "tst_storehelpers.moc"
