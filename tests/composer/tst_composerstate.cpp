/*
 * Checks the invoice composer's state object against a backend that the fixture starts: projects,
 * tasks, time and trips go in as rows, ComposerState reads them on start-up, and its composition,
 * VAT, draft and snapshot are compared with figures worked out by hand. The usual order is to set
 * the clock, insert the rows, construct the state and await startUp(); choices then change through
 * edit() or the named setters, and composition() is asked again for the new result. Saving goes
 * through a handler that the test installs. The tests at the end need no state object and call the
 * period, initials and brand functions directly.
 */
#include "ComposerSeed.h"
#include "backend/Supabase.h"
#include "composer/ClientInitials.h"
#include "composer/ComposerBrand.h"
#include "composer/ComposerPeriod.h"
#include "composer/ComposerState.h"
#include "invoices/StyleBrand.h"
#include "records/MoneyRounding.h"
#include "store/InvoiceSaver.h"
#include "store/StoreSeed.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "text/Loc.h"
#include "trips/TripList.h"

#include <QCoro/QCoroTimer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

namespace {

// Local time, not UTC: the period functions cut days and months at local midnight, so expected
// bounds written in UTC would only match on a machine whose zone is UTC.
QDateTime composerLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

// Saves what the composer hands over through the store's saver, as the
// invoice window does, with a stand-in for the printed PDF.
QCoro::Task<ComposerSaveOutcome> composerStateSave(InvoiceSaver* saver, AuthStore* auth,
                                                   ComposerSnapshot snapshot, InvoiceStatus status)
{
    // The snapshot came in by value and so lives in the coroutine's frame until the save is done;
    // saver and auth are plain pointers and must outlive the task.
    InvoiceSaveRequest request;
    request.invoiceNumber = snapshot.invoiceNumber;
    // Tells the saver whether the number is the composer's own proposal or one the user typed.
    request.numberSuggested = snapshot.numberProposed;
    request.currency = snapshot.currency;
    request.built = snapshot.composition.built;
    request.lines = snapshot.composition.lines();
    request.tasks = snapshot.composition.tasks;
    request.tripIds = snapshot.composition.tripIds();
    request.vat = snapshot.vat;
    request.status = status;
    // The number is a parameter and not read from the snapshot, so the bytes carry the number that
    // the saver passes in. The lambda captures nothing, so its coroutine does not depend on the
    // lambda object staying alive.
    const InvoicePdfRender render = [](QString number) -> QCoro::Task<QByteArray> {
        co_return QByteArray("%PDF-1.4 invoice ") + number.toUtf8();
    };
    const InvoiceSaveOutcome outcome = co_await saver->save(request, render, *auth);
    co_return ComposerSaveOutcome{outcome.invoice, outcome.message, std::nullopt};
}

// Keeps the order of the lines, so the result can serve for checks on order as well as on
// presence.
QStringList titles(const QList<Earnings::BuiltLine>& lines)
{
    QStringList made;
    for (const Earnings::BuiltLine& line : lines)
        made.append(line.title);
    return made;
}

} // namespace

// Qt Test calls the private slots by their names: a slot ending in _data fills the table for the
// test of the same name, which then runs once per row.
class ComposerStateTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    // Runs before each test function and each data row. The tests rely on starting from an empty
    // account: subtotals would otherwise include earlier rows, and the first proposed number would
    // not be 2026-0001.
    void init() { m_fx.reset(); }

    // Follows the seed account through the whole chain: groups, rows, billed lines, VAT groups,
    // draft and PDF metadata. The figures come from the hand calculation in the seed's header.
    void composesLoggedTime()
    {
        // Set before the state is made, because the default period counts back from the clock.
        // Declared first, it is also destroyed last.
        TestClock clock(ComposerSeed::now());
        const ComposerSeed seed = ComposerSeed::make(m_fx.me());
        ComposerState state(m_fx.store(), m_fx.auth());
        // The composition is only meaningful after this: start-up reads the account, proposes a
        // number and ticks the offered tasks.
        awaitTask(state.startUp());

        const Composition::Result composition = state.composition();
        // Groups by total, highest first; the archived project offers nothing.
        QStringList groups;
        for (const Composition::ProjectGroup& group : composition.groups)
            groups.append(group.projectName);
        // Logo at 800 stands before Harbour with 150 + 50 = 200 of work and Repairs with 80 + 70 =
        // 150. The indices 1, 0 and 2 used below rest on this order.
        QCOMPARE(groups, (QStringList{u"Logo"_s, u"Harbour"_s, u"Repairs"_s}));
        // Every offered task is ticked after the first reload.
        QCOMPARE(state.fields().selectedTaskIds,
                 (QSet<QString>{seed.survey.id, seed.report.id, seed.sketch.id, seed.callout.id}));

        const Composition::ProjectGroup& harbour = composition.groups[1];
        QCOMPARE(harbour.tasks[0].title, u"Survey"_s);
        QCOMPARE(harbour.tasks[0].amount, 150.0);
        // Survey 5400 s and Report 1800 s.
        QCOMPARE(harbour.totalSeconds, 7200);
        const Composition::ProjectGroup& logo = composition.groups[0];
        // Sketch has no line of its own; the 800 is carried by the group's pool, so the hour does
        // not change the amount.
        QVERIFY(!logo.tasks[0].main); // priced inside the project's fixed price
        QVERIFY(logo.pool);
        QCOMPARE(logo.totalAmount, 800.0);
        const Composition::TaskRow& callout = composition.groups[2].tasks[0];
        QCOMPARE(callout.main->amount, 80.0);
        // The minimum does not raise the main line. One hour stays at 80, and the 150 - 80 = 70
        // still lacking is a separate extra line.
        QCOMPARE(callout.extras.size(), 1);
        QCOMPARE(callout.extras[0].kind, Earnings::BuiltLine::Kind::minCharge);
        QCOMPARE(callout.extras[0].amount, 70.0);

        // The travel line of the ticked project comes after the work, with its trip.
        const QList<Earnings::BuiltLine> lines = composition.lines();
        QCOMPARE(lines.last().kind, Earnings::BuiltLine::Kind::travel);
        // The trip's 10,000 m are 10 km at 0.50.
        QCOMPARE(lines.last().amount, 5.0);
        QCOMPARE(composition.tripIds(), QStringList{seed.tripId});
        // 800 + 150 + 50 + 80 + 70 + 5.
        QCOMPARE(composition.subtotal(), 1155.0);

        const Earnings::VatResult vat = state.vat(composition);
        // Lines are gathered by percentage, not by project: Harbour's work and travel (205) and
        // Logo (800) share the 21 % group, and Repairs' 150 makes the 9 % group.
        QCOMPARE(vat.groups.size(), 2);
        QCOMPARE(vat.groups[0].percent, 21.0);
        QCOMPARE(vat.groups[0].base, 1005.0);
        QCOMPARE(vat.groups[0].amount, 211.05);
        QCOMPARE(vat.groups[1].percent, 9.0);
        QCOMPARE(vat.groups[1].amount, 13.5);
        // One rate for the whole invoice exists only when there is a single group; with 21 % and 9
        // % side by side it stays empty.
        QVERIFY(!vat.rate);

        const InvoiceDraft draft = state.liveDraft(composition);
        // Several projects are billed and no request picked one; the draft then carries the name
        // of Logo, which is also the first group.
        QCOMPARE(draft.projectName, u"Logo"_s);
        QCOMPARE(draft.lines.size(), lines.size());
        QCOMPARE(draft.totalAmount(), 1155.0);
        QCOMPARE(draft.currency, u"EUR"_s);

        const InvoiceMetadata metadata = state.pdfMetadata(composition);
        // The sum over both groups: 211.05 + 13.50.
        QCOMPARE(metadata.vatAmount, 224.55);
        QCOMPARE(metadata.vatGroups.size(), 2);
        QVERIFY(metadata.due);
        // No client was picked or typed, so the metadata leaves the name unset.
        QVERIFY(!metadata.clientName);
    }

    // The travel line writes its kilometres as the trips page writes them, in
    // the language of the words around them.
    void travelLineWritesKilometresAsTheTripsPage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("description");
        // The rows differ in the words, in singular form for one trip, and in the decimal sign: a
        // point in English, a comma in German and Dutch.
        QTest::newRow("English") << u"en"_s << u"1 trip, 10.0 km"_s;
        QTest::newRow("German") << u"de"_s << u"1 Fahrt, 10,0 km"_s;
        QTest::newRow("Dutch") << u"nl"_s << u"1 rit, 10,0 km"_s;
    }

    void travelLineWritesKilometresAsTheTripsPage()
    {
        QFETCH(QString, language);
        QFETCH(QString, description);
        // Set before the state is made, so that the lines are worded in this language from the
        // start.
        Loc::shared().setLang(language);
        // The language is shared by the whole process. A failing QCOMPARE returns from the
        // function at once, so only a guard brings English back for the tests that follow.
        const auto english = qScopeGuard([] { Loc::shared().setLang(u"en"_s); });
        TestClock clock(ComposerSeed::now());
        // The returned seed is not needed here; the rows it stored are.
        ComposerSeed::make(m_fx.me());
        ComposerState state(m_fx.store(), m_fx.auth());
        awaitTask(state.startUp());

        const Composition::Result composition = state.composition();
        QCOMPARE(composition.travel.size(), 1);
        QCOMPARE(composition.travel.first().line.description.value_or(QString()), description);
        // Ties the expected text to the trips page's own formatter for 10,000 m, so the table
        // cannot drift away from what that page shows.
        QVERIFY(description.endsWith(TripList::kmText(10000, language)));
        const InvoiceDraft draft = state.liveDraft(composition);
        // The draft must pass the wording on unchanged; travel is the last line there too.
        QCOMPARE(draft.lines.last().description.value_or(QString()), description);
    }

    // Start-up may look at the next number but must not take it, or opening and closing the window
    // would leave gaps in the numbering.
    void openingAComposerUsesUpNoNumber()
    {
        TestClock clock(ComposerSeed::now());
        ComposerSeed::make(m_fx.me());
        // Each pass makes and destroys a state of its own. Were the number taken by the first, the
        // second would propose 2026-0002.
        for (int opened = 0; opened < 2; ++opened) {
            ComposerState state(m_fx.store(), m_fx.auth());
            awaitTask(state.startUp());
            QCOMPARE(state.fields().invoiceNumber, u"2026-0001"_s);
            QVERIFY(state.snapshot().numberProposed);
        }
        // The backend still hands out the first number of the year.
        const QString next = awaitTask(Supabase::shared().callRPCReturning<QString>(
            u"next_invoice_number"_s, m_fx.me().token, QJsonObject{}));
        QCOMPARE(next, u"2026-0001"_s);

        // The backend's count goes on from the number it handed out, though
        // no invoice carries it.
        ComposerState later(m_fx.store(), m_fx.auth());
        awaitTask(later.startUp());
        QCOMPARE(later.fields().invoiceNumber, u"2026-0002"_s);
        // Editing the number field is enough to turn a proposal into a typed number; no separate
        // flag is set here.
        later.edit([](ComposerFields& f) { f.invoiceNumber = u"A-17"_s; });
        QVERIFY(!later.snapshot().numberProposed);

        // A number typed while the backend is asked stays.
        ComposerState typed(m_fx.store(), m_fx.auth());
        // A QCoro task starts running when it is called, so start-up is already under way here and
        // waiting for the backend while the test goes on.
        QCoro::Task<void> starting = typed.startUp();
        QVERIFY(typed.fields().invoiceNumber.isEmpty());
        typed.edit([](ComposerFields& f) { f.invoiceNumber = u"B-1"_s; });
        // Let the start-up finish after the edit: its answer arrives late and must not overwrite
        // B-1. The task is moved because it cannot be copied.
        awaitTask(std::move(starting));
        QCOMPARE(typed.fields().invoiceNumber, u"B-1"_s);
        QVERIFY(!typed.snapshot().numberProposed);
    }

    // A number typed that is on another of the user's invoices is refused
    // before the save; the proposed number is taken afresh at save.
    void aNumberInUseIsRefused()
    {
        TestClock clock(ComposerSeed::now());
        ComposerSeed::make(m_fx.me());
        // Stored before startUp(), so that the invoice is among those the state has read when it
        // compares numbers.
        StoreFixture::insertRow<AnyRow>(m_fx.me(), u"invoices"_s, QJsonObject{{u"number"_s, u"F-77"_s}});
        ComposerState state(m_fx.store(), m_fx.auth());
        int calls = 0;
        // Only counts the calls. A refused save must end before it gets here.
        state.setSaveHandler([&](ComposerSnapshot, InvoiceStatus) -> QCoro::Task<ComposerSaveOutcome> {
            ++calls;
            co_return ComposerSaveOutcome{};
        });
        awaitTask(state.startUp());
        QVERIFY(state.snapshot().numberProposed);
        QVERIFY(!state.numberTaken());
        QVERIFY(!state.savingDisabled());

        // Blanks around the number and the case of its letters make no difference: " f-77 " meets
        // the stored F-77. The message below shows the number as typed, without the outer blanks.
        state.edit([](ComposerFields& f) { f.invoiceNumber = u" f-77 "_s; });
        QVERIFY(state.numberTaken());
        QVERIFY(state.savingDisabled());
        QCOMPARE(state.numberTakenMessage(),
                 std::optional(u"Invoice number f-77 is already on another of your invoices. Choose another "
                               u"number."_s));
        // Saving is refused inside save() as well, not only through savingDisabled(), so a caller
        // that skips that check still cannot store the number.
        awaitTask(state.save(InvoiceStatus::draft));
        QCOMPARE(calls, 0);

        state.edit([](ComposerFields& f) { f.invoiceNumber = u"F-78"_s; });
        QVERIFY(!state.numberTaken() && !state.numberTakenMessage());
        awaitTask(state.save(InvoiceStatus::draft));
        QCOMPARE(calls, 1);
    }

    // Puts the same entry into the store's list twice and expects it to count by its id. Counted
    // twice, Survey would be 10,800 s and 300, and the subtotal 1,305.
    void entryListedTwiceIsBilledOnce()
    {
        TestClock clock(ComposerSeed::now());
        const ComposerSeed seed = ComposerSeed::make(m_fx.me());
        ComposerState state(m_fx.store(), m_fx.auth());
        awaitTask(state.startUp());
        QList<TimeEntry> twice = m_fx.store().billing().unbilledEntries();
        twice.append(seed.surveyEntry);
        // Replaces the store's list directly, after start-up, so that no reload from the backend
        // removes the repeated entry again.
        StoreSeed::unbilledEntries(m_fx.store(), twice);

        const Composition::Result composition = state.composition();
        QCOMPARE(composition.subtotal(), 1155.0);
        const Composition::TaskRow& survey = composition.groups[1].tasks[0];
        QCOMPARE(survey.seconds, 5400);
        QCOMPARE(survey.entryIds, QStringList{seed.surveyEntry.id});
    }

    // One state goes through a chain of choices, each step starting from what the step before
    // left, so the order of the blocks matters.
    void choicesChangeWhatIsBilled()
    {
        TestClock clock(ComposerSeed::now());
        const ComposerSeed seed = ComposerSeed::make(m_fx.me());
        // The template's rate is a percentage (9), while a project's or task's billing holds a
        // fraction (0.21, 0.09).
        StoreFixture::insertRow<AnyRow>(
            m_fx.me(), u"invoice_templates"_s,
            QJsonObject{{u"name"_s, u"House style"_s},
                        {u"is_default"_s, true},
                        {u"style"_s, QJsonObject{{u"company"_s, u"Acme"_s}, {u"vat_rate"_s, 9}}}});
        ComposerState state(m_fx.store(), m_fx.auth());
        awaitTask(state.startUp());
        QVERIFY(state.selectedTemplate());

        // Travel left off: offered still, billed no more.
        state.setChargeTravel(seed.harbour.id, false);
        // The result is a value made for the choices of this moment. It does not follow later
        // changes, so it is asked for again after each.
        Composition::Result composition = state.composition();
        // travelByProject holds what is on offer, so a switch can still be shown; travel holds
        // only what is billed.
        QVERIFY(composition.travelByProject.contains(seed.harbour.id));
        QVERIFY(composition.travel.isEmpty());
        // Switched on again first, so that in the next step travel can only vanish because no task
        // is ticked.
        state.setChargeTravel(seed.harbour.id, true);

        // No ticked task of the project: no travel either, and no work of it.
        state.toggleGroup({seed.survey.id, seed.report.id});
        composition = state.composition();
        QVERIFY(composition.travel.isEmpty());
        QVERIFY(!titles(composition.lines()).contains(u"Harbour \u00B7 Survey"_s));
        state.toggleGroup({seed.survey.id, seed.report.id});
        QCOMPARE(state.composition().travel.size(), 1);

        // The manual percent starts from the template's rate and taxes every line.
        state.setVatOverride(true);
        // The template says 9; the rates of the work itself, 21 % and 9 %, play no part in the
        // starting value.
        QCOMPARE(state.fields().vatPercent, 9.0);
        const Earnings::VatResult vat = state.vat(state.composition());
        QCOMPARE(vat.groups.size(), 1);
        QCOMPARE(vat.rate, std::optional<double>(9.0));
        // 1,155 at 9 %. The manual rate replaces the projects' own, so a single group remains and
        // the overall rate is set.
        QCOMPARE(vat.vatAmount, 103.95);
        // Blocked while its text is invalid; switching off unblocks and keeps the percent.
        state.edit([](ComposerFields& f) { f.vatInvalid = true; });
        QVERIFY(state.vatBlocked());
        QVERIFY(state.savingDisabled());
        state.setVatOverride(false);
        QVERIFY(!state.vatBlocked());
        QCOMPARE(state.fields().vatPercent, 9.0);

        // "Select all" while all are ticked empties the choice, also of ids not shown.
        state.edit([](ComposerFields& f) { f.selectedTaskIds.insert(u"gone"_s); });
        QSet<QString> shown;
        for (const Composition::ProjectGroup& group : state.composition().groups)
            shown.unite(group.allTaskIds());
        state.selectAllOrNone(shown);
        QVERIFY(state.fields().selectedTaskIds.isEmpty());
        QVERIFY(state.composition().lines().isEmpty());
        // With nothing ticked, the same call ticks exactly the ids it is given.
        state.selectAllOrNone(shown);
        QCOMPARE(state.fields().selectedTaskIds, shown);
    }

    void pendingRequestIsTakenOnce()
    {
        TestClock clock(ComposerSeed::now());
        const ComposerSeed seed = ComposerSeed::make(m_fx.me());
        // The seed functions are handed the user, not this store, so the store has to read the
        // rows before a request can be made for them.
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
        // Leaves a request in the store for the next composer. startUp() takes it, which is why
        // the pending context is empty afterwards.
        m_fx.store().billing().openInvoiceComposerForTaskIds({seed.report.id});
        ComposerState state(m_fx.store(), m_fx.auth());
        awaitTask(state.startUp());
        QVERIFY(!m_fx.store().view().pendingInvoiceContext());
        // The request named only a task; the project it belongs to is picked from it.
        QCOMPARE(state.fields().selectedProjectId, std::optional(seed.harbour.id));
        // The given tasks stay the choice: the reload ticks nothing more.
        QCOMPARE(state.fields().selectedTaskIds, QSet<QString>{seed.report.id});
        // Logo has the larger total, yet the draft takes the picked project's name.
        QCOMPARE(state.liveDraft(state.composition()).projectName, u"Harbour"_s);
    }

    // Billing one project offers the period's other work without ticking it:
    // one invoice would otherwise bill two projects, perhaps two clients.
    void requestForAProjectTicksOnlyItsWork()
    {
        TestClock clock(ComposerSeed::now());
        const ComposerSeed seed = ComposerSeed::make(m_fx.me());
        // Logo has work inside Harbour's period too.
        StoreFixture::insertEntry(m_fx.me(), seed.sketch, ComposerSeed::at(u"2026-12-12T09:00:00Z"_s), 1800);
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
        m_fx.store().billing().openInvoiceComposerForProjectIds({seed.harbour.id});
        ComposerState state(m_fx.store(), m_fx.auth());
        awaitTask(state.startUp());
        QCOMPARE(state.fields().selectedProjectId, std::optional(seed.harbour.id));
        // Ticking differs from a plain opening: the work on offer also includes Sketch, but only
        // the requested project's tasks are chosen.
        QCOMPARE(state.fields().selectedTaskIds, (QSet<QString>{seed.survey.id, seed.report.id}));
        QStringList offered;
        for (const Composition::ProjectGroup& group : state.composition().groups)
            offered.append(group.projectName);
        // Repairs is missing, since its only work, on 8 December, lies outside the period taken
        // from the request.
        QCOMPARE(offered, (QStringList{u"Logo"_s, u"Harbour"_s}));
        QCOMPARE(state.composition().selectedProjectIds(), QSet<QString>{seed.harbour.id});

        // Emptied by hand, the choice is filled as for any opening: the request was taken.
        state.edit([](ComposerFields& f) { f.selectedTaskIds.clear(); });
        // regenerate() fills an empty choice with what is offered. The period is still the one of
        // the request, so Call-out does not come back.
        awaitTask(state.regenerate());
        QCOMPARE(state.fields().selectedTaskIds,
                 (QSet<QString>{seed.survey.id, seed.report.id, seed.sketch.id}));
    }

    // Work without a VAT rate of its own is taxed at the rate the template
    // names, else at 0 %; "No VAT" (a rate of 0) holds under any template.
    // Studio, 60 an hour, Copy 1 h = 60, with the billing of the row ("old":
    // only the hourly rate column, as earlier releases wrote it).
    void vatOfWorkWithoutARate_data()
    {
        QTest::addColumn<QJsonValue>("billing");
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<std::optional<double>>("templateRate");
        QTest::addColumn<double>("percent");

        // A default QJsonValue is null and no object, so the test below leaves the billing field
        // out of the row altogether.
        const QJsonValue old;
        const QJsonObject noRate{{u"model"_s, u"hourly"_s}, {u"unit_price"_s, 60}};
        QJsonObject noVat = noRate;
        // A rate of 0 that is present, unlike noRate, where the key is missing. The two must not
        // be treated alike: 0 is a choice, a missing rate falls back to the template.
        noVat.insert(u"vat_rate"_s, 0);
        QJsonObject nine = noRate;
        nine.insert(u"vat_rate"_s, 0.09);
        const std::optional<double> none;
        QTest::newRow("old, no template") << old << false << none << 0.0;
        QTest::newRow("old, a template without a rate") << old << true << none << 0.0;
        QTest::newRow("old, a template at 21 %") << old << true << std::optional(21.0) << 21.0;
        QTest::newRow("no rate, a template at 9 %")
            << QJsonValue(noRate) << true << std::optional(9.0) << 9.0;
        QTest::newRow("no rate, a template without a rate") << QJsonValue(noRate) << true << none << 0.0;
        QTest::newRow("No VAT, a template at 21 %")
            << QJsonValue(noVat) << true << std::optional(21.0) << 0.0;
        QTest::newRow("9 %, a template at 21 %") << QJsonValue(nine) << true << std::optional(21.0) << 9.0;
    }

    void vatOfWorkWithoutARate()
    {
        QFETCH(QJsonValue, billing);
        QFETCH(bool, withTemplate);
        QFETCH(std::optional<double>, templateRate);
        QFETCH(double, percent);
        TestClock clock(ComposerSeed::now());
        // The hourly rate column is written for all rows and equals the unit price in the billing
        // objects, so the base is 60 whichever of the two is used.
        QJsonObject fields{{u"hourly_rate"_s, 60}};
        if (billing.isObject())
            fields.insert(u"billing"_s, billing);
        const Project studio = StoreFixture::insertProject(m_fx.me(), u"Studio"_s, fields);
        const TaskItem copy = StoreFixture::insertTask(m_fx.me(), studio.id, u"Copy"_s);
        StoreFixture::insertEntry(m_fx.me(), copy, ComposerSeed::at(u"2026-12-12T12:00:00Z"_s), 3600);
        if (withTemplate) {
            QJsonObject style{{u"company"_s, u"Studio Vos"_s}};
            // Left out rather than set to null or 0 when the row has no rate, so that the style
            // truly names none.
            if (templateRate)
                style.insert(u"vat_rate"_s, *templateRate);
            StoreFixture::insertRow<AnyRow>(
                m_fx.me(), u"invoice_templates"_s,
                QJsonObject{{u"name"_s, u"House style"_s}, {u"is_default"_s, true}, {u"style"_s, style}});
        }
        ComposerState state(m_fx.store(), m_fx.auth());
        awaitTask(state.startUp());
        // Makes sure the row tests what it says: the default template is picked without any action
        // by the user, and without a stored one there is none.
        QCOMPARE(bool(state.selectedTemplate()), withTemplate);

        const Earnings::VatResult vat = state.vat(state.composition());
        // At 21 % the amount is 12.60, at 9 % it is 5.40. At 0 % a group with base 60 and amount 0
        // is still expected, not an empty list.
        QCOMPARE(vat.groups, (QList<Earnings::VatGroup>{{percent, 60, round2(60 * percent / 100)}}));
        QCOMPARE(vat.rate, std::optional(percent));
        // The template's rate is handed on as it is, also where the work has a rate of its own,
        // and stays empty when no template names one.
        QCOMPARE(state.snapshot().vatDefaultPercent, templateRate);
        // The typed VAT starts from the template's rate, else from 21 %.
        state.setVatOverride(true);
        // The work's own rate is not used here: the row of 9 % work under a 21 % template starts
        // at 21, and so does work taxed at 0 % without a template.
        QCOMPARE(state.fields().vatPercent, templateRate.value_or(21.0));
    }

    void typedClientIsStoredOnce()
    {
        // No startUp() comes first: storing a typed client does not depend on the composer's
        // billing data.
        ComposerState state(m_fx.store(), m_fx.auth());
        // Outer blanks and line ends are cut off, the line break inside the address stays, and an
        // e-mail of blanks only is stored as null, not as an empty text.
        state.edit([](ComposerFields& f) {
            f.clientName = u"  Acme BV \n"_s;
            f.clientEmail = u"   "_s;
            f.clientAddress = u" Kade 1\nAmsterdam "_s;
        });
        const std::optional<QString> id = awaitTask(state.ensureClientId());
        QVERIFY(id);
        // Asking again answers the stored client and keeps it picked, however often.
        for (int again = 0; again < 2; ++again) {
            QCOMPARE(awaitTask(state.ensureClientId()), id);
            QCOMPARE(state.fields().selectedClientId, id);
        }
        // Read from the backend itself and not from the store, so a second row would show even if
        // the store kept one.
        const QList<AnyRow> rows = awaitTask(
            Supabase::shared().select<AnyRow>(u"clients"_s, m_fx.me().token, {{u"select"_s, u"*"_s}}));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].json[u"name"_s].toString(), u"Acme BV"_s);
        QCOMPARE(rows[0].json[u"address"_s].toString(), u"Kade 1\nAmsterdam"_s);
        QVERIFY(rows[0].json[u"email"_s].isNull());
        // The new client must also be in the store's list, without a refresh in between.
        QCOMPARE(m_fx.store().account().clients().first().id, *id);

        // With the switch off, or a name of blanks, nothing is stored.
        ComposerState blank(m_fx.store(), m_fx.auth());
        blank.edit([](ComposerFields& f) { f.clientName = u" \t"_s; });
        QVERIFY(!awaitTask(blank.ensureClientId()));
        blank.edit([](ComposerFields& f) {
            f.clientName = u"Other"_s;
            f.autoSaveClient = false;
        });
        QVERIFY(!awaitTask(blank.ensureClientId()));
    }

    // Walks through one successful and one failed save with a handler that stores nothing, so that
    // only the state's own part is tested: the lock, the client, the message and the reload.
    void saveRunsOnceAndStartsTheNextInvoice()
    {
        TestClock clock(ComposerSeed::now());
        ComposerSeed::make(m_fx.me());
        ComposerState state(m_fx.store(), m_fx.auth());
        int calls = 0;
        std::optional<ComposerSnapshot> handed;
        QString failure;
        state.setSaveHandler(
            [&](ComposerSnapshot snapshot, InvoiceStatus status) -> QCoro::Task<ComposerSaveOutcome> {
                ++calls;
                handed = snapshot;
                // A timer of 0 ms suspends the handler for a turn of the event loop. Without it
                // the first save could finish inside its own call, and the second press would no
                // longer fall in the middle of a save.
                QTimer turn;
                turn.setSingleShot(true);
                turn.start(0);
                co_await turn;
                // The text is captured by reference, so filling it later turns the same handler
                // into a failing one.
                if (!failure.isEmpty())
                    co_return ComposerSaveOutcome{std::nullopt, failure, std::nullopt};
                Invoice stored;
                stored.number = snapshot.invoiceNumber;
                stored.status = status;
                co_return ComposerSaveOutcome{stored, std::nullopt, std::nullopt};
            });
        // Nothing is saved before the billing state is read.
        awaitTask(state.save(InvoiceStatus::draft));
        QCOMPARE(calls, 0);
        awaitTask(state.startUp());

        state.edit([](ComposerFields& f) { f.clientName = u"Acme"_s; });
        // Started but not awaited: the saving flag has to be up as soon as the call returns, for
        // that flag is what holds off the second press.
        QCoro::Task<void> first = state.save(InvoiceStatus::sent);
        QVERIFY(state.fields().saving);
        awaitTask(state.save(InvoiceStatus::sent)); // a second press while saving
        awaitTask(std::move(first));
        QCOMPARE(calls, 1);
        QVERIFY(handed->selectedClientId); // the typed client was stored first
        // Logo's fixed price, Survey, Report, Call-out, its minimum charge and the travel line.
        QCOMPARE(handed->composition.lines().size(), 6);
        QCOMPARE(handed->metadata.clientName, std::optional(u"Acme"_s));
        QCOMPARE(state.fields().savedToast, std::optional(u"Invoice 2026-0001 saved"_s));
        QVERIFY(!state.fields().saving);
        QVERIFY(state.fields().rebillUnitKeys.isEmpty());
        // The handler kept the invoice in memory only, so the backend still has all entries
        // unbilled and the reload offers the same four tasks.
        QCOMPARE(state.fields().selectedTaskIds.size(), 4); // the reload ticked the offered work again

        failure = u"Save invoice failed: no"_s;
        // The handler's message must reach saveError word for word, and the saving flag must drop
        // after a failure too, or the user could not try again.
        awaitTask(state.save(InvoiceStatus::draft));
        QCOMPARE(calls, 2);
        QCOMPARE(state.fields().saveError, std::optional(failure));
        QVERIFY(!state.fields().saving);
    }

    void emptyPeriodExplainsItself()
    {
        TestClock clock(ComposerSeed::now());
        ComposerSeed::make(m_fx.me());
        ComposerState state(m_fx.store(), m_fx.auth());
        awaitTask(state.startUp());
        // A period in which the seed has no work; all its entries are from December.
        state.edit([](ComposerFields& f) {
            f.from = ComposerSeed::at(u"2026-10-01T12:00:00Z"_s);
            f.to = ComposerSeed::at(u"2026-10-31T12:00:00Z"_s);
        });
        QVERIFY(state.composition().groups.isEmpty());
        // Projects are counted over the whole account, so there are 3 although nothing is offered.
        // Open entries are counted within the chosen period, so the unbilled December work does
        // not appear.
        const Composition::EmptyFigures figures = Composition::emptyFigures(m_fx.store(), state.choices());
        QCOMPARE(figures.projects, 3); // not the archived one
        QCOMPARE(figures.openEntries, 0);
        QCOMPARE(figures.billed, 0);
        QCOMPARE(state.liveDraft(state.composition()).lines.size(), 0);
    }

    // A month billed whole, the next as its follow-up, then the first voided:
    // its pool's minimum charge and discount and its fixed price are on no
    // valid invoice any more, so composing that month again bills them, and
    // a later month is a follow-up of the invoice made again. By hand:
    //   Quay, a pool at 70 an hour with a minimum of 400 and 40 off; Logo, a
    //   task of its own at a fixed 500.
    //   October: Piles 3 h = 210, minimum 400 - 210 = 190, discount -40, Logo 500: 860
    //   November, a follow-up: Piles 2 h = 140, Logo's price not again (0): 140
    //   October again after its void: 860; December, a follow-up: Piles 1 h = 70
    void voidedInvoiceLeavesItsOneOffPartsDue()
    {
        // The three months share one state and one store on purpose: whether a part is due again
        // depends on the invoices saved and voided earlier in the test.
        TestClock clock(ComposerSeed::now());
        const Project quay =
            StoreFixture::insertProject(m_fx.me(), u"Quay"_s,
                                        {{u"billing"_s, QJsonObject{{u"model"_s, u"hourly"_s},
                                                                    {u"unit_price"_s, 70},
                                                                    {u"min_charge"_s, 400},
                                                                    {u"discount"_s, 40}}}});
        const Project brand = StoreFixture::insertProject(m_fx.me(), u"Brand"_s);
        const TaskItem piles = StoreFixture::insertTask(m_fx.me(), quay.id, u"Piles"_s);
        const TaskItem logo = StoreFixture::insertTask(
            m_fx.me(), brand.id, u"Logo"_s,
            {{u"billing"_s, QJsonObject{{u"model"_s, u"fixed"_s}, {u"amount"_s, 500}}}});
        StoreFixture::insertEntry(m_fx.me(), piles, ComposerSeed::at(u"2026-10-10T12:00:00Z"_s), 3 * 3600);
        StoreFixture::insertEntry(m_fx.me(), logo, ComposerSeed::at(u"2026-10-11T12:00:00Z"_s), 3600);
        StoreFixture::insertEntry(m_fx.me(), piles, ComposerSeed::at(u"2026-11-10T12:00:00Z"_s), 2 * 3600);
        StoreFixture::insertEntry(m_fx.me(), logo, ComposerSeed::at(u"2026-11-11T12:00:00Z"_s), 3600);
        StoreFixture::insertEntry(m_fx.me(), piles, ComposerSeed::at(u"2026-12-10T12:00:00Z"_s), 3600);

        // Declared before the state, so it is destroyed after it; the handler kept by the state
        // holds a pointer to the saver.
        InvoiceSaver saver(m_fx.store());
        ComposerState state(m_fx.store(), m_fx.auth());
        // The lambda is no coroutine itself. It hands copies of its captured pointers and the
        // moved snapshot to composerStateSave, whose frame keeps them while the save is waiting.
        state.setSaveHandler(
            [saver = &saver, auth = &m_fx.auth()](ComposerSnapshot snapshot, InvoiceStatus status) {
                return composerStateSave(saver, auth, std::move(snapshot), status);
            });
        awaitTask(state.startUp());
        // The month `offset` months from December, all of its work ticked.
        const auto compose = [&](int offset) {
            // Offset 0 is December, -1 November and -2 October, counted from the test clock.
            const std::optional<ComposerPeriod::Period> month = ComposerPeriod::month(clock.now(), offset);
            state.edit([&](ComposerFields& f) {
                f.from = month->from;
                f.to = month->to;
            });
            // Asked for after the period is set, since the offered groups depend on it. The ticks
            // are then replaced as a whole, so none are left over from the month before.
            QSet<QString> shown;
            for (const Composition::ProjectGroup& group : state.composition().groups)
                shown.unite(group.allTaskIds());
            state.edit([&](ComposerFields& f) { f.selectedTaskIds = shown; });
            return state.composition();
        };
        const auto save = [&]() {
            awaitTask(state.save(InvoiceStatus::sent));
            const QList<Invoice>& invoices = m_fx.store().account().invoices();
            // Shows the composer's own error if no invoice was stored, which says more than a
            // failing figure further on.
            QVERIFY2(!invoices.isEmpty(), qPrintable(state.fields().saveError.value_or(u"not saved"_s)));
        };

        QCOMPARE(compose(-2).subtotal(), 860.0);
        save();
        // A copy, not a reference: later saves and the void change the store's list, in which the
        // newest invoice comes first.
        const Invoice october = m_fx.store().account().invoices().first();
        QCOMPARE(october.subtotal, 860.0);
        // Two hours at 70. The minimum of 400 is not applied to this month alone, and the discount
        // of 40 is not given a second time.
        QCOMPARE(compose(-1).subtotal(), 140.0);
        save();

        // Voiding must free October's entries for billing and also take the invoice out of the
        // history that decides what is a follow-up.
        awaitTask(m_fx.store().invoices().voidInvoice(october, m_fx.auth()));
        const Composition::Result again = compose(-2);
        QCOMPARE(again.subtotal(), 860.0);
        // One unit is Quay's pool, the other the Logo task with its own price. November's invoice,
        // still valid, must not turn either into a follow-up.
        QCOMPARE(again.built.units.size(), 2);
        for (const Earnings::BuiltUnit& unit : again.built.units)
            QVERIFY2(!unit.followUp, qPrintable(unit.key));
        save();
        QCOMPARE(m_fx.store().account().invoices().first().subtotal, 860.0);

        const Composition::Result december = compose(0);
        // Brand has no work in December, so Quay's pool is the first unit: one hour at 70, with
        // neither minimum nor discount.
        QCOMPARE(december.subtotal(), 70.0);
        QVERIFY(december.built.units.first().followUp);
    }

    // Periods meet without a gap: work and trips that end in the last part of
    // a month's last second are billed with that month, those that end at the
    // next month's first moment with the next.
    void periodsMeetWithoutAGap_data()
    {
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("inNovember");
        QTest::newRow("last whole second") << composerLocal(2026, 11, 30, 23, 59, 59) << true;
        // 23:59:59.600 lies after the last whole second but before midnight. A period closed at
        // 23:59:59 would leave it out of both months.
        QTest::newRow("last part of the last second")
            << composerLocal(2026, 11, 30, 23, 59, 59).addMSecs(600) << true;
        QTest::newRow("first moment of December") << composerLocal(2026, 12, 1) << false;
    }

    void periodsMeetWithoutAGap()
    {
        QFETCH(QDateTime, end);
        QFETCH(bool, inNovember);
        TestClock clock(ComposerSeed::now());
        const QJsonObject travel{{u"mode"_s, u"per_km"_s}, {u"rate"_s, 0.5}};
        const Project site = StoreFixture::insertProject(
            m_fx.me(), u"Site"_s,
            {{u"billing"_s,
              QJsonObject{{u"model"_s, u"hourly"_s}, {u"unit_price"_s, 100}, {u"travel"_s, travel}}}});
        const TaskItem work = StoreFixture::insertTask(m_fx.me(), site.id, u"Work"_s);
        // The format with milliseconds is needed: plain ISO text would drop the 600 ms and make
        // the second row the same as the first.
        const QString endText = end.toUTC().toString(Qt::ISODateWithMs);
        // Work and trip start an hour earlier, so in the December row they start at 23:00 on 30
        // November. It is the end that decides the month.
        const QString startText = end.addSecs(-3600).toUTC().toString(Qt::ISODateWithMs);
        // Written out field by field so that the entry and the trip below carry exactly the same
        // two times.
        StoreFixture::insertRow<AnyRow>(m_fx.me(), u"time_entries"_s,
                                        QJsonObject{{u"task_id"_s, work.id},
                                                    {u"project_id"_s, site.id},
                                                    {u"started_at"_s, startText},
                                                    {u"ended_at"_s, endText},
                                                    {u"duration_seconds"_s, 3600}});
        TripInsert trip;
        trip.project_id = site.id;
        trip.started_at = startText;
        trip.ended_at = endText;
        trip.distance_m = 10000;
        trip.mode = u"car"_s;
        trip.source = u"manual"_s;
        trip.kind = u"business"_s;
        trip.billable = true;
        StoreFixture::insertRow<Trip>(m_fx.me(), u"trips"_s, trip.toJson());
        ComposerState state(m_fx.store(), m_fx.auth());
        awaitTask(state.startUp());

        // One hour at 100 and 10 km at 0.50, in exactly one of the two months.
        for (const int offset : {-1, 0}) {
            const std::optional<ComposerPeriod::Period> month = ComposerPeriod::month(clock.now(), offset);
            state.edit([&](ComposerFields& f) {
                f.from = month->from;
                f.to = month->to;
            });
            // True in the month that should bill the work. For a November row, offset -1 gives
            // true == true and offset 0 gives true == false; for the December row it is the other
            // way round.
            const bool billedHere = inNovember == (offset == -1);
            const Composition::Result composition = state.composition();
            QCOMPARE(composition.subtotal(), billedHere ? 105.0 : 0.0);
            QCOMPARE(composition.tripIds().size(), billedHere ? 1 : 0);
            // The count of open entries must use the same bounds as the composition, or the two
            // would disagree at the edge of a month.
            QCOMPARE(Composition::emptyFigures(m_fx.store(), state.choices()).openEntries,
                     billedHere ? 1 : 0);
        }
    }

    void periodPresets_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("preset"); // days back, or 100 + month offset, or 200 for the quarter
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<int>("days");
        const QDateTime wednesday = composerLocal(2026, 3, 11, 15, 0);
        // Seven days back from the 11th is the 4th, at midnight, while the end keeps the time of
        // day. Both end days count, hence 8.
        QTest::newRow("last 7 days") << wednesday << 7 << composerLocal(2026, 3, 4) << wednesday << 8;
        // A month ends on its last day, given as that day's midnight. The rest of the day is
        // covered once the period is widened to whole days.
        QTest::newRow("this month") << composerLocal(2026, 3, 11) << 100 << composerLocal(2026, 3, 1)
                                    << composerLocal(2026, 3, 31) << 31;
        // 99 means month offset -1; from January it has to cross into the year before.
        QTest::newRow("last month in January")
            << composerLocal(2026, 1, 20) << 99 << composerLocal(2025, 12, 1) << composerLocal(2025, 12, 31)
            << 31;
        // February has no 31st, so the month must be worked out without keeping the day. 2024 is a
        // leap year, hence the 29th.
        QTest::newRow("last month on 31 March")
            << composerLocal(2024, 3, 31) << 99 << composerLocal(2024, 2, 1) << composerLocal(2024, 2, 29)
            << 29;
        // A quarter stops at the present moment instead of its last day: 31 days of January and 15
        // of February make 46.
        QTest::newRow("this quarter") << composerLocal(2026, 2, 15, 10, 0) << 200 << composerLocal(2026, 1, 1)
                                      << composerLocal(2026, 2, 15, 10, 0) << 46;
    }

    void periodPresets()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, preset);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(int, days);
        // The test for 200 has to come first, since 200 is also at least 99 and would otherwise be
        // read as a month offset of 100.
        const ComposerPeriod::Period period = preset == 200 ? ComposerPeriod::quarter(now)
                                              : preset >= 99
                                                  ? ComposerPeriod::month(now, preset - 100).value()
                                                  : ComposerPeriod::daysBack(now, preset);
        QCOMPARE(period.from, from);
        QCOMPARE(period.to, to);
        QCOMPARE(ComposerPeriod::dayCount(period.from, period.to), days);
    }

    void periodCoversWholeDaysInEitherOrder()
    {
        // The later moment is passed first on purpose. The window still starts with the earlier
        // day and ends at midnight after the later one, so 10, 11 and 12 March are covered in
        // full.
        const Earnings::TimeWindow window =
            ComposerPeriod::wholeDays(composerLocal(2026, 3, 12, 16, 30), composerLocal(2026, 3, 10, 9, 0));
        QCOMPARE(window.from, composerLocal(2026, 3, 10));
        QCOMPARE(window.until, composerLocal(2026, 3, 13));
        // The count is signed: the dates are not put in order first.
        QCOMPARE(ComposerPeriod::dayCount(composerLocal(2026, 3, 10, 9, 0), composerLocal(2026, 3, 5, 9, 0)),
                 -4);
        // Both ends count, so a single day gives 1 whatever the hours. Going back from the 10th to
        // the 5th gives -5 + 1 = -4.
        QCOMPARE(
            ComposerPeriod::dayCount(composerLocal(2026, 3, 10, 9, 0), composerLocal(2026, 3, 10, 18, 0)), 1);
    }

    void clientInitials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // A single word gives its first two letters in capitals.
        QTest::newRow("one word") << u"acme"_s << u"AC"_s;
        // The first two words count, small ones included, and not the last: "de" gives the second
        // D.
        QTest::newRow("several words") << u"Dod de Zidad"_s << u"DD"_s;
        // The second space is not skipped, so the result is B and a blank instead of BE.
        QTest::newRow("two spaces") << u"Bo  Ek"_s << u"B "_s;
        QTest::newRow("one letter") << u"?"_s << u"?"_s;
        // A name of blanks only still gets a visible sign, a middle dot.
        QTest::newRow("blanks") << u" \t "_s << u"\u00B7"_s;
    }

    void clientInitials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        // The leading :: is needed because this test slot has the same name and would hide the
        // free function.
        QCOMPARE(::clientInitials(name), initials);
    }

    void brandFollowsTheStyleAsStored()
    {
        // Without a style the default brand is expected, equal to a BrandProfile nobody has filled
        // in.
        const BrandProfile fallback = styleBrand(std::nullopt);
        QCOMPARE(fallback, BrandProfile());
        QCOMPARE(fallback.palette.accent, u"#E8761A"_s);

        InvoiceTemplate chosen;
        chosen.name = u"House"_s;
        InvoiceStyle style;
        style.accent_hex = u" #1a2B3c "_s;
        style.ink_hex = u"#000000"_s;
        style.palette_banner = u"#101010"_s;
        style.font_body = u"Inter"_s;
        // The template gets a copy, so the changes made to chosen.style further down do not touch
        // the local style.
        chosen.style = style;
        const BrandProfile brand = styleBrand(style);
        QCOMPARE(brand.palette.accent, u" #1a2B3c "_s); // unchanged, blanks and all
        QCOMPARE(brand.palette.ink, u"#0C0A08"_s);      // ink only from palette_ink
        QCOMPARE(brand.palette.bannerBg, std::optional(u"#101010"_s));
        QCOMPARE(brand.fonts.body, std::optional(u"Inter"_s));
        // Unlike styleBrand, accentColour cuts off the blanks around the value. The case of the
        // letters is kept.
        QCOMPARE(ComposerBrand::accentColour(&chosen), std::optional(u"#1a2B3c"_s));
        // The style names no company yet, so the label falls back to the template's name.
        QCOMPARE(ComposerBrand::entryLabel(chosen), u"House"_s);

        // Five digits after the # are no full colour, so no accent is given at all rather than a
        // wrong one.
        chosen.style->accent_hex = u"#12345"_s;
        chosen.style->company = QString();
        QVERIFY(!ComposerBrand::accentColour(&chosen));
        QCOMPARE(ComposerBrand::entryLabel(chosen), QString()); // an empty company is shown empty
    }

private:
    // One fixture serves all tests, which is why init() has to reset it each time.
    StoreFixture m_fx;
};

// The moc include below it is needed because a class with Q_OBJECT is declared in a .cpp file;
// without it the class's meta-object code would be missing at link time.
VORNELO_TEST_GUILESS_MAIN(ComposerStateTest)
#include "tst_composerstate.moc"
