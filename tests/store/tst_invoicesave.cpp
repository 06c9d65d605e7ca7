/*
 * Drives InvoiceSaver::save end to end and then checks both sides of the result: the rows and file
 * on the server, and what the store holds in memory. A test calls seed() to write work on the
 * server and load it into the store, turns that into a request with requestFor(), and passes a
 * render callback that save calls with the invoice number. Results are read back through rows(),
 * which asks the server directly and so does not depend on the store being right. The store must
 * have been refreshed before a save, because a store that has not loaded the billed work saves
 * nothing.
 */
#include "StoreFixture.h"
#include "design/pdf/PdfFileReading.h"
#include "records/Trip.h"
#include "store/InvoiceNumbers.h"
#include "store/InvoiceSaver.h"
#include "support/TestMain.h"
#include "text/Loc.h"
#include "text/TripTexts.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Saving a composed invoice against vornelo-server: its row, lines, entry and
// trip links and stored PDF; the roll-back of a save that fails half way;
// one save per click; numbers taken at save, never shared.
class InvoiceSaveTest : public QObject
{
    Q_OBJECT

private:
    // Holds the signed-in user, the auth object and the main store that the tests share. It is
    // reset before each test, so rows made in one test are not meant for the next.
    StoreFixture m_fx;

    // A project billed by the hour with one task, two logged hours in two
    // entries and one trip.
    struct World
    {
        Project project;
        TaskItem task;
        TimeEntry first;
        TimeEntry second;
        Trip trip;
    };

    AppStore& store() { return m_fx.store(); }

    // Writes the rows straight to the server as the signed-in user and refreshes the store last.
    // Without that refresh the store would not know the billed work, and save would return neither
    // an invoice nor a message.
    World seed()
    {
        World world;
        world.project = StoreFixture::insertProject(
            m_fx.me(), u"Harbour"_s,
            QJsonObject{{u"billing"_s, QJsonObject{{u"model"_s, u"hourly"_s}, {u"unit_price"_s, 80}}}});
        world.task = StoreFixture::insertTask(m_fx.me(), world.project.id, u"Quay design"_s);
        const QDateTime end = QDateTime::currentDateTimeUtc().addDays(-1);
        world.first = StoreFixture::insertEntry(m_fx.me(), world.task, end, 3600);
        // Ends 7200 s before the first entry. With 3600 s each, the first covers the last hour
        // before end and the second the hour from three to two hours before it, so they do not
        // overlap.
        world.second = StoreFixture::insertEntry(m_fx.me(), world.task, end.addSecs(-7200), 3600);
        TripInsert trip;
        trip.project_id = world.project.id;
        trip.started_at = StoreFixture::isoText(end);
        trip.ended_at = trip.started_at;
        // 12000 m is the 12 km that the travel line in requestFor() bills.
        trip.distance_m = 12000;
        trip.mode = u"car"_s;
        trip.source = u"manual"_s;
        trip.kind = u"business"_s;
        world.trip = StoreFixture::insertRow<Trip>(m_fx.me(), u"trips"_s, trip.toJson());
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        return world;
    }

    // Two hours of work at 21 % VAT and the trip's kilometres at 9 %. The second
    // entry is listed by two composer tasks, the trip by two travel lines' ids.
    static InvoiceSaveRequest requestFor(const World& world)
    {
        InvoiceSaveRequest request;
        request.projectId = world.project.id;
        request.clientName = u"Pier & Co"_s;
        request.notes = u"Thanks"_s;
        Earnings::BuiltLine work;
        work.title = u"Quay design"_s;
        work.quantity = 2;
        work.unit = u"hours"_s;
        work.unitPrice = 80;
        // 2 hours at 80 make 160; the travel line below is 12 km at 0.23, which makes 2.76. The
        // amounts are written out here, so a changed quantity or price needs its amount changed
        // too.
        work.amount = 160;
        work.taskId = world.task.id;
        // Rates on a line are fractions, while vatDefaultPercent below is in percent: 0.21 here
        // and 21.0 there are the same rate.
        work.vatRate = 0.21;
        Earnings::BuiltLine travel;
        travel.kind = Earnings::BuiltLine::Kind::travel;
        travel.title = u"Travel"_s;
        travel.quantity = 12;
        travel.unit = u"km"_s;
        travel.unitPrice = 0.23;
        travel.amount = 2.76;
        travel.vatRate = 0.09;
        request.lines = {work, travel};
        Earnings::BuiltUnit unit;
        unit.projectId = world.project.id;
        unit.total = 160;
        unit.lines = {work};
        // The built part holds the work line alone, with a subtotal of 160, while request.lines
        // also has the travel line. The saved subtotal is expected to be 162.76, so it has to
        // cover the travel too.
        request.built.units = {unit};
        request.built.lines = {work};
        request.built.subtotal = 160;
        Earnings::ComposerTask both;
        both.task = world.task;
        both.entryIds = {world.first.id, world.second.id};
        Earnings::ComposerTask again = both;
        again.entryIds = {world.second.id};
        request.tasks = {both, again};
        request.tripIds = {world.trip.id, world.trip.id};
        request.vatDefaultPercent = 21.0;
        request.vat = Earnings::computeVat(request.lines, std::nullopt, request.vatDefaultPercent);
        return request;
    }

    // A real one-page PDF that prints the number it is saved under.
    static InvoicePdfRender numberPdf()
    {
        // The lambda captures nothing and takes the number by value, so the coroutine owns all it
        // needs and may outlive the function object that started it.
        return [](QString number) -> QCoro::Task<QByteArray> {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            {
                // The inner scope ends the painter first and the writer after it, which finishes
                // the document. Reading the buffer before that would give an incomplete PDF.
                QPdfWriter writer(&buffer);
                QPainter painter(&writer);
                painter.drawText(400, 400, u"Invoice "_s + number);
            }
            co_return buffer.data();
        };
    }

    // Reads a table from the server with the user's own token, past the store's memory. AnyRow
    // keeps the raw JSON, for columns a typed row may not show; name a row type to get its fields.
    template <typename Row = AnyRow>
    QList<Row> rows(const QString& table, QueryItems query = {})
    {
        query.prepend({u"select"_s, u"*"_s});
        return awaitTask(Supabase::shared().select<Row>(table, m_fx.me().token, query));
    }

    // Asks the server which entries are still free to bill. A set is returned so that two readings
    // can be compared whatever order the rows come in.
    QSet<QString> unbilledIds()
    {
        QSet<QString> ids;
        for (const TimeEntry& entry : rows<TimeEntry>(u"unbilled_time_entries"_s))
            ids.insert(entry.id);
        return ids;
    }

    // Reads the next number without taking it, so repeated calls agree until a save uses it. A
    // failed read has no value, and value() then throws instead of handing on an empty number.
    QString peek() { return awaitTask(store().invoices().peekInvoiceNumber(m_fx.auth())).value(); }

    static QByteArray download(const QUrl& url)
    {
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(url));
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // deleteLater only schedules the deletion for a later pass of the event loop, so the reply
        // can still be read on the next line.
        reply->deleteLater();
        return reply->readAll();
    }

    // An invoice of another save that already bills `column` = `id`.
    void billElsewhere(const QString& table, const QString& column, const QString& id)
    {
        // The link row needs the id of an existing invoice, so the invoice goes in first and its
        // id is taken from the returned row.
        const AnyRow other =
            StoreFixture::insertRow<AnyRow>(m_fx.me(), u"invoices"_s, QJsonObject{{u"number"_s, u"OLD-1"_s}});
        StoreFixture::insertRow<AnyRow>(m_fx.me(), table,
                                        QJsonObject{{u"invoice_id"_s, other.json[u"id"_s]}, {column, id}});
    }

private slots:
    // Qt Test calls this once before the first test and init() before each one: the server process
    // is shared and only the fixture is reset.
    void initTestCase() { StoreFixture::startServer(); }
    void init() { m_fx.reset(); }

    void savesTheInvoiceWithItsLinesLinksAndPdf()
    {
        const World world = seed();
        // Peeked before the save, as a composer would show it. With numberSuggested left at its
        // default the save is expected to keep this number and use it up, which the last check
        // confirms.
        const QString peeked = peek();
        InvoiceSaver saver(store());
        InvoiceSaveRequest request = requestFor(world);
        request.invoiceNumber = peeked;
        request.saveAsClient = true;
        const InvoiceSaveOutcome outcome = awaitTask(saver.save(request, numberPdf(), m_fx.auth()));
        QVERIFY2(outcome.invoice, qPrintable(outcome.message.value_or(u"no outcome"_s)));
        QVERIFY(!saver.saving());

        const QJsonObject row = rows(u"invoices"_s).first().json.toObject();
        QCOMPARE(row[u"number"_s].toString(), peeked);
        QCOMPARE(row[u"project_id"_s].toString(), world.project.id);
        // 160 + 2.76 = 162.76. VAT is 33.60 on the work and 0.2484, rounded to 0.25, on the
        // travel, together 33.85, which brings the total to 196.61.
        QCOMPARE(row[u"subtotal"_s].toDouble(), 162.76);
        QCOMPARE(row[u"vat_amount"_s].toDouble(), 33.85);
        QCOMPARE(row[u"total"_s].toDouble(), 196.61);
        // The fallback text comes back when the column is missing or null, so this passes only if
        // an empty string was really stored.
        QCOMPARE(row[u"cover_note"_s].toString(u"absent"_s), QString());
        // A key that is missing from the object is undefined, not null, so this check and the next
        // also require the columns to be present.
        QVERIFY(row[u"client_email"_s].isNull());
        QVERIFY(row[u"due_at"_s].isNull());
        const QString path = m_fx.me().id + u"/invoices/"_s + outcome.invoice->id + u".pdf"_s;
        QCOMPARE(row[u"pdf_path"_s].toString(), path);
        const QList<Client> clients = rows<Client>(u"clients"_s);
        QCOMPARE(clients.size(), 1);
        QCOMPARE(row[u"client_id"_s].toString(), clients.first().id);

        const QList<InvoiceLine> lines =
            rows<InvoiceLine>(u"invoice_lines"_s, {{u"order"_s, u"order_index.asc"_s}});
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).title, u"Quay design"_s);
        QCOMPARE(lines.at(0).task_id, std::optional<QString>(world.task.id));
        QCOMPARE(lines.at(1).title, u"Travel"_s);
        QCOMPARE(lines.at(1).order_index, 1);
        // Each line keeps the percent it was taxed at.
        const QList<AnyRow> taxed = rows(u"invoice_lines"_s, {{u"order"_s, u"order_index.asc"_s}});
        // The request gave fractions, 0.21 and 0.09; the column holds percents.
        QCOMPARE(taxed.at(0).json[u"vat_rate"_s].toDouble(), 21.0);
        QCOMPARE(taxed.at(1).json[u"vat_rate"_s].toDouble(), 9.0);

        // The entry listed twice is linked once; so is the trip.
        QCOMPARE(rows(u"invoice_entries"_s).size(), 2);
        QCOMPARE(rows(u"invoice_trips"_s).size(), 1);
        QVERIFY(unbilledIds().isEmpty());
        // No refresh is called after the save, so these checks show that save itself brought the
        // store's billed entries, billed trips and invoice list up to date.
        QVERIFY(store().billing().billedEntryIds().contains(world.second.id));
        QVERIFY(store().trips().billedTripIds().contains(world.trip.id));
        QCOMPARE(store().account().invoices().first().id, outcome.invoice->id);

        const std::optional<QUrl> link =
            awaitTask(store().invoices().invoicePdfURL(*outcome.invoice, m_fx.auth()));
        QVERIFY(link);
        // Reading the text back from the downloaded file shows that the render callback was given
        // the same number as the stored row.
        const PdfFileReading::Result read = PdfFileReading::read(download(*link));
        QVERIFY(read.reading && read.reading->text.contains(u"Invoice "_s + peeked));

        // The number was taken by the save: the next composer sees the one after it.
        QVERIFY(peek() != peeked);
    }

    // Each row names what goes wrong and how the message must begin. The messages are compared as
    // prefixes, since the upload case ends with an error text that is not fixed here.
    void aStepThatFailsLeavesNoInvoiceAndNothingBilled_data()
    {
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("message");
        QTest::newRow("hours on another invoice")
            << u"entry"_s << Loc::text(u"inv.err.alreadyBilled"_s, u"en"_s);
        QTest::newRow("trip on another invoice") << u"trip"_s << tripText(u"invoiceErrTripsTaken"_s, u"en"_s);
        QTest::newRow("PDF refused by the storage") << u"upload"_s << u"Save invoice failed: "_s;
    }

    void aStepThatFailsLeavesNoInvoiceAndNothingBilled()
    {
        QFETCH(QString, taken);
        QFETCH(QString, message);
        const World world = seed();
        InvoiceSaveRequest request = requestFor(world);
        InvoicePdfRender render = numberPdf();
        if (taken == u"entry"_s)
            billElsewhere(u"invoice_entries"_s, u"time_entry_id"_s, world.second.id);
        else if (taken == u"trip"_s)
            billElsewhere(u"invoice_trips"_s, u"trip_id"_s, world.trip.id);
        else
            render = [](QString) -> QCoro::Task<QByteArray> {
                // The render succeeds and the bytes start like a PDF, so the save gets as far as
                // the upload. The size, 51 MiB of filler, is what the storage is expected to
                // refuse.
                co_return QByteArray("%PDF-") + QByteArray(51 * 1024 * 1024, 'x');
            };
        // Taken after billElsewhere(), so in the entry case the second entry is already missing
        // from it. The failed save must leave exactly this set.
        const QSet<QString> unbilledBefore = unbilledIds();
        QVERIFY(unbilledBefore.contains(world.first.id));

        InvoiceSaver saver(store());
        const InvoiceSaveOutcome outcome = awaitTask(saver.save(request, render, m_fx.auth()));
        QVERIFY(!outcome.invoice);
        QVERIFY2(outcome.message && outcome.message->startsWith(message),
                 qPrintable(outcome.message.value_or(u"no message"_s)));
        // The outcome and the store must report the same text, because either can be what the user
        // gets to see.
        QCOMPARE(store().lastError(), outcome.message);

        // Only the other save's invoice is left, and no line, entry or trip of this one.
        const QList<AnyRow> invoices = rows(u"invoices"_s);
        // billElsewhere() leaves its own invoice behind in the entry and trip cases; the upload
        // case has none, so there the table must be empty.
        QCOMPARE(invoices.size(), taken == u"upload"_s ? 0 : 1);
        QVERIFY(rows(u"invoice_lines"_s).isEmpty());
        QCOMPARE(unbilledIds(), unbilledBefore);
        QCOMPARE(rows(u"invoice_trips"_s).size(), taken == u"trip"_s ? 1 : 0);
        QVERIFY(!store().billing().billedEntryIds().contains(world.first.id));
        QVERIFY(!saver.saving());
    }

    void aSecondClickWhileSavingSavesNothing()
    {
        const World world = seed();
        InvoiceSaver saver(store());
        // A QCoro task starts running when it is called, up to its first suspension. That is why
        // saving() is already true here although nothing has been awaited.
        QCoro::Task<InvoiceSaveOutcome> first = saver.save(requestFor(world), numberPdf(), m_fx.auth());
        QVERIFY(saver.saving());
        const InvoiceSaveOutcome second = awaitTask(saver.save(requestFor(world), numberPdf(), m_fx.auth()));
        // A refused click has neither an invoice nor a message: the first save is still on its
        // way, so there is no failure to show.
        QVERIFY(!second.invoice && !second.message);
        QVERIFY(awaitTask(std::move(first)).invoice);
        QCOMPARE(rows(u"invoices"_s).size(), 1);
    }

    void twoDevicesSavingAtOnceGetTwoNumbers()
    {
        const World world = seed();
        // A second store for the same user stands for the other device. It needs its own refresh,
        // since the main store's loaded state does not carry over to it.
        const std::unique_ptr<AppStore> there = m_fx.secondStore();
        awaitTask(there->sync().refreshAll(m_fx.auth()));
        InvoiceSaver here(store());
        InvoiceSaver elsewhere(*there);
        // Both composers were shown the same number.
        const QString shown = peek();
        InvoiceSaveRequest forHere = requestFor(world);
        forHere.invoiceNumber = shown;
        // Both requests would otherwise bill the same entries and trip, and the later save would
        // fail on taken work instead of reaching the question of the number.
        forHere.tasks.clear();
        forHere.tripIds.clear();
        InvoiceSaveRequest forThere = forHere;
        // Both saves are started before either is awaited, so they overlap on the server.
        QCoro::Task<InvoiceSaveOutcome> a = here.save(forHere, numberPdf(), m_fx.auth());
        QCoro::Task<InvoiceSaveOutcome> b = elsewhere.save(forThere, numberPdf(), m_fx.auth());
        const InvoiceSaveOutcome first = awaitTask(std::move(a));
        const InvoiceSaveOutcome second = awaitTask(std::move(b));
        QVERIFY(first.invoice && second.invoice);
        QVERIFY(first.invoice->number != second.invoice->number);
        // Either save may win, so the test only asks that one of them kept the number shown and
        // the other got a different one.
        QVERIFY(QSet<QString>({first.invoice->number, second.invoice->number}).contains(shown));
    }

    void aTypedNumberIsStoredAsTypedAndTakesNoNumber()
    {
        const World world = seed();
        const QString before = peek();
        InvoiceSaver saver(store());
        InvoiceSaveRequest request = requestFor(world);
        request.invoiceNumber = u"F-77"_s;
        // Marks the number as typed by the user. Such a number is stored unchanged, and the peek
        // at the end must still give the same next number as before.
        request.numberSuggested = false;
        request.due = QDate(2027, 1, 15);
        request.clientEmail = u"  "_s;
        const InvoiceSaveOutcome outcome = awaitTask(saver.save(request, numberPdf(), m_fx.auth()));
        QVERIFY(outcome.invoice);
        QCOMPARE(outcome.invoice->number, u"F-77"_s);
        QCOMPARE(outcome.invoice->due_at, std::optional<QString>(u"2027-01-15"_s));
        // Blanks count as typed.
        QCOMPARE(outcome.invoice->client_email, std::optional<QString>(u"  "_s));
        // saveAsClient was not set, so the client name on the request must not create a client.
        QVERIFY(rows(u"clients"_s).isEmpty());
        QCOMPARE(peek(), before);
    }

    // The save checks the number again: another device may have used it since
    // the composer looked.
    void aNumberInUseIsNotSavedAgain()
    {
        const World world = seed();
        StoreFixture::insertRow<AnyRow>(m_fx.me(), u"invoices"_s, QJsonObject{{u"number"_s, u"F-77"_s}});
        InvoiceSaver saver(store());
        InvoiceSaveRequest request = requestFor(world);
        // Differs from the stored F-77 in case and by a trailing blank and must still count as the
        // same number. The message shows it trimmed but in the case the user typed.
        request.invoiceNumber = u"f-77 "_s;
        request.numberSuggested = false;
        const InvoiceSaveOutcome outcome = awaitTask(saver.save(request, numberPdf(), m_fx.auth()));
        QVERIFY(!outcome.invoice);
        QCOMPARE(outcome.message, std::optional(InvoiceNumbers::takenMessage(u"f-77"_s)));
        QVERIFY(outcome.message->contains(u"f-77"_s));
        QCOMPARE(store().lastError(), outcome.message);
        QCOMPARE(rows(u"invoices"_s).size(), 1);
        QVERIFY(rows(u"invoice_entries"_s).isEmpty());

        // Another user's invoice of that number is no obstacle.
        request.invoiceNumber = u"G-1"_s;
        // The same saver and request are used again with a new number, so this also shows that a
        // refused save leaves the saver free and the work unbilled.
        const TestUser other = StoreFixture::newUser(u"other"_s);
        StoreFixture::insertRow<AnyRow>(other, u"invoices"_s, QJsonObject{{u"number"_s, u"G-1"_s}});
        QVERIFY(awaitTask(saver.save(request, numberPdf(), m_fx.auth())).invoice);
    }

    // Another device saves the number while the PDF is made, after the check:
    // the backend's unique rule refuses the second, and the user reads why.
    void aNumberTakenWhileThePdfIsMadeIsRefused()
    {
        const World world = seed();
        InvoiceSaver saver(store());
        InvoiceSaveRequest request = requestFor(world);
        request.invoiceNumber = u"F-80"_s;
        request.numberSuggested = false;
        const TestUser me = m_fx.me();
        const InvoicePdfRender otherDeviceFirst = [me](QString number) -> QCoro::Task<QByteArray> {
            // Runs when save asks for the PDF, which is after its own check of the number. The
            // leading blank and lower case show that the backend's rule also treats this as F-80.
            StoreFixture::insertRow<AnyRow>(me, u"invoices"_s, QJsonObject{{u"number"_s, u" f-80"_s}});
            return numberPdf()(number);
        };
        const InvoiceSaveOutcome outcome = awaitTask(saver.save(request, otherDeviceFirst, m_fx.auth()));
        QVERIFY(!outcome.invoice);
        QCOMPARE(outcome.message, std::optional(InvoiceNumbers::takenMessage(u"F-80"_s)));
        QCOMPARE(rows(u"invoices"_s).size(), 1);
        QVERIFY(rows(u"invoice_entries"_s).isEmpty());
    }

    // A next number the stalled server does not give in time is said in the
    // interface language, its time-out too.
    void aNumberThatIsNotReadIsSaidInTheInterfaceLanguage()
    {
        const QString language = Loc::currentCode();
        const Supabase::SessionLimits limits = Supabase::shared().sessionLimits();
        const auto restore = qScopeGuard([&] {
            // The guard runs on every way out, also when a check fails and returns early. The
            // server has to be resumed, or the tests that follow would wait on a frozen process.
            StoreFixture::server().signal(SIGCONT);
            Supabase::shared().setSessionLimits(limits);
            Loc::shared().setLang(language);
        });
        Loc::shared().setLang(u"nl"_s);
        // Short limits keep the wait for the time-out under a second or so; the same pair is used
        // for both sessions.
        const NetworkSession::Limits short_{250ms, 500ms, true};
        Supabase::shared().setSessionLimits(Supabase::SessionLimits{short_, short_});
        // SIGSTOP freezes the process but leaves its sockets open, so the request gets no answer
        // and times out instead of being refused at once.
        QVERIFY(StoreFixture::server().signal(SIGSTOP));
        QCOMPARE(awaitTask(store().invoices().peekInvoiceNumber(m_fx.auth())), std::nullopt);
        QCOMPARE(store().lastError(),
                 std::optional(u"Volgend factuurnummer lezen mislukt: Het verzoek duurde te lang."_s));
    }

    void nothingIsSavedBeforeTheBilledWorkIsKnown()
    {
        const World world = seed();
        // This store is deliberately not refreshed, so it cannot tell which work is already
        // billed. The save must end quietly, with no message, and leave the saver free.
        const std::unique_ptr<AppStore> fresh = m_fx.secondStore();
        InvoiceSaver saver(*fresh);
        const InvoiceSaveOutcome outcome = awaitTask(saver.save(requestFor(world), numberPdf(), m_fx.auth()));
        QVERIFY(!outcome.invoice && !outcome.message);
        QVERIFY(!saver.saving());
        QVERIFY(rows(u"invoices"_s).isEmpty());
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output is included below, after the class
// is complete. Drawing text with QPainter needs a QGuiApplication.
VORNELO_TEST_GUI_MAIN(InvoiceSaveTest)
#include "tst_invoicesave.moc"
