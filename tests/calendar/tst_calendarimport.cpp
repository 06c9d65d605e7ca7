#include "../store/StoreFixture.h"
#include "IcsFixture.h"
#include "calendar/CalendarImportSession.h"
#include "calendar/CalendarImporter.h"
#include "calendar/ImportedEvents.h"
#include "calendar/views/CalendarEventList.h"
#include "calendar/views/CalendarImportView.h"
#include "support/PopupMenus.h"
#include "support/Screenshots.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "support/TestZones.h"
#include "ui/PermissionDeniedCard.h"
#include "ui/UiTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

using TestZones::amsterdam;

// Monday 14 December 2026, 18:00 in Amsterdam.
QDateTime evening()
{
    return QDateTime(QDate(2026, 12, 14), QTime(18, 0), amsterdam);
}

QPushButton* buttonNamed(QWidget& root, const QString& name)
{
    for (QPushButton* button : root.findChildren<QPushButton*>()) {
        if (button->accessibleName() == name && button->isVisible())
            return button;
    }
    return nullptr;
}

CalendarEventListView* calendarImportList(QWidget& root)
{
    for (auto* list : root.findChildren<CalendarEventListView*>()) {
        if (list->isVisible())
            return list;
    }
    return nullptr;
}

// The shown row of the event titled `title`, or none.
std::optional<CalendarEventRow> calendarImportRow(QWidget& root, const QString& title)
{
    CalendarEventListView* list = calendarImportList(root);
    if (!list)
        return std::nullopt;
    for (int index = 0; index < list->model()->rowCount(); ++index) {
        if (list->eventModel()->row(index).event.title == title)
            return list->eventModel()->row(index);
    }
    return std::nullopt;
}

// Clicks the tick or the destination pill of the row titled `title`.
void calendarImportClick(QWidget& root, const QString& title, bool tick)
{
    CalendarEventListView* list = calendarImportList(root);
    QVERIFY(list);
    for (int index = 0; index < list->model()->rowCount(); ++index) {
        if (list->eventModel()->row(index).event.title != title)
            continue;
        const QRect row = list->visualRect(list->model()->index(index, 0));
        const QRect target =
            tick ? CalendarEventDelegate::tickRect(row) : CalendarEventDelegate::destinationRect(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, target.center());
        return;
    }
    QFAIL("no such row");
}

// The reading program the build made.
QString calendarImportReadingProgram()
{
    return qEnvironmentVariable("VORNELO_BUILD_DIR") + u"/src/app/vornelo-calendar"_s;
}

// True once the process `pid` is gone (ended and reaped).
bool calendarImportProcessGone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// A copy of the fuzz harness's seed `name` as the calendar file `path`.
bool calendarImportHostileCopy(const QString& name, const QString& path)
{
    QFile::remove(path);
    return QFile::copy(qEnvironmentVariable("VORNELO_SOURCE_DIR") + u"/tests/fuzz/seeds/ics/"_s + name, path);
}

// An ordinary calendar of `events` hourly events from 2010 on (none in
// December 2026), large enough that reading it takes a while; with the
// event `titled` from 13:00 to 14:00 on the shown day when given.
bool calendarImportLargeCalendar(const QString& path, int events, const QByteArray& titled = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n");
    if (!titled.isEmpty())
        file.write("BEGIN:VEVENT\r\nUID:" + titled + "\r\nSUMMARY:" + titled +
                   "\r\nDTSTART:20261214T120000Z\r\nDURATION:PT1H\r\nEND:VEVENT\r\n");
    const QDateTime first(QDate(2010, 1, 4), QTime(0, 0), QTimeZone::utc());
    for (int index = 0; index < events; ++index)
        file.write("BEGIN:VEVENT\r\nUID:m" + QByteArray::number(index) + "\r\nSUMMARY:Hour " +
                   QByteArray::number(index) + "\r\nDTSTART:" +
                   first.addSecs(qint64(index) * 3600).toString(u"yyyyMMdd'T'HHmmss'Z'"_s).toLatin1() +
                   "\r\nDURATION:PT30M\r\nEND:VEVENT\r\n");
    file.write("END:VCALENDAR\r\n");
    return file.error() == QFileDevice::NoError;
}

// The id of the reading process of `importer` once it is on `path`; 0 when none comes to it.
qint64 calendarImportProcessOn(const CalendarImporter& importer, const QString& path)
{
    if (!QTest::qWaitFor([&] { return importer.filesBeingRead().contains(path); }, 20000))
        return 0;
    return importer.readingProcessOf(path);
}

// Holds the reading process of `importer` once it is on `path`, so that the
// file takes as long as the test wants; answers the process's id.
qint64 calendarImportHoldReadingOn(const CalendarImporter& importer, const QString& path)
{
    const qint64 reading = calendarImportProcessOn(importer, path);
    return reading > 0 && ::kill(pid_t(reading), SIGSTOP) == 0 ? reading : 0;
}

// The longest wait between turns of the event loop while it runs for `span`, in milliseconds.
qint64 calendarImportLongestStall(std::chrono::milliseconds span)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    ticks.start(5);
    QTest::qWait(int(span.count()));
    return std::max(longest, clock.elapsed() - last);
}

// A small calendar of the one event `title` at 08:00 on the shown day.
bool calendarImportSmallCalendar(const QString& path, const QByteArray& title)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:" + title +
                      "\r\nSUMMARY:" + title +
                      "\r\nDTSTART:20261214T070000Z\r\nDURATION:PT30M\r\nEND:VEVENT\r\n"
                      "END:VCALENDAR\r\n") > 0;
}

QStringList shownTexts(QWidget& root)
{
    QStringList texts;
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (label->isVisible())
            texts.append(label->text());
    }
    return texts;
}

} // namespace

// The import sheet over a calendar file with repeating, moved, cancelled,
// all-day, overnight and foreign-zone events, logging onto new and existing
// tasks on vornelo-server; a second import of the day logs nothing again.
class CalendarImportTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;
    QTemporaryDir m_dir;
    QString m_file;

    std::unique_ptr<CalendarImportView>
    openView(const QStringList& others = {},
             std::chrono::milliseconds fileTimeLimit = CalendarImporter::fileTimeLimit)
    {
        const QStringList files = others + QStringList{m_file};
        auto* importer = new CalendarImporter(
            [files] {
                QList<CalendarFolders::CalendarFile> listed;
                for (const QString& file : files)
                    listed.append({file, {}});
                return listed;
            },
            amsterdam);
        importer->setFileTimeLimit(fileTimeLimit);
        auto view = std::make_unique<CalendarImportView>(m_fx.store(), m_fx.auth(), importer);
        view->show();
        return view;
    }

    QJsonArray serverRows(const QString& table, const QString& select)
    {
        const QList<AnyRow> rows = awaitTask(Supabase::shared().select<AnyRow>(
            table, m_fx.me().token, {{u"select"_s, select}, {u"order"_s, u"started_at.asc"_s}}));
        QJsonArray json;
        for (const AnyRow& row : rows)
            json.append(row.json);
        return json;
    }

    QJsonArray serverTasks()
    {
        const QList<AnyRow> rows = awaitTask(Supabase::shared().select<AnyRow>(
            u"tasks"_s, m_fx.me().token,
            {{u"select"_s, u"title,description"_s}, {u"order"_s, u"title.asc"_s}}));
        QJsonArray json;
        for (const AnyRow& row : rows)
            json.append(row.json);
        return json;
    }

private slots:
    void initTestCase()
    {
        CalendarImporter::setReadingProgram(calendarImportReadingProgram());
        StoreFixture::startServer();
        m_file = m_dir.filePath(u"work.ics"_s);
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(IcsFixture::week());
    }

    void init()
    {
        m_fx.reset();
        Loc::shared().setLang(u"en"_s);
    }

    void importsTheDayOnceOnNewAndExistingTasks()
    {
        const TestClock clock(evening());
        const Project acme = StoreFixture::insertProject(m_fx.me(), u"Acme"_s);
        StoreFixture::insertProject(m_fx.me(), u"Old"_s, {{u"status"_s, u"archived"_s}});
        const TaskItem sync = StoreFixture::insertTask(m_fx.me(), acme.id, u"weekly  Sync"_s);
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));

        auto view = openView();
        CalendarImportSession& session = view->session();
        QTRY_VERIFY_WITH_TIMEOUT(!session.importer().loading(), IcsFixture::readingWaitMs);
        QCOMPARE(session.importer().events().size(), 5);
        // Finished events are ticked; the evening review is still to come.
        QCOMPARE(session.selectedIds().size(), 4);
        QVERIFY(shownTexts(*view).contains(u"5 EVENTS"_s));
        QCOMPARE(calendarImportRow(*view, u"Evening review"_s)->status, u"Not over yet"_s);
        QCOMPARE(session.destination(u"sync-1@20261214T083000Z"_s),
                 CalendarDestination::existingTask(sync.id));
        QCOMPARE(session.destination(u"call-ny"_s), CalendarDestination::newTask(acme.id));

        // The one-minute untitled event stays out.
        calendarImportClick(*view, u"Untitled event"_s, true);
        QCOMPARE(session.selectedIds().size(), 3);
        QVERIFY(!calendarImportRow(*view, u"Untitled event"_s)->selected);
        QVERIFY(shownTexts(*view).contains(u"2h 45m total"_s));

        QTest::mouseClick(buttonNamed(*view, u"Import selection"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(session.imported(), 3, 20000);
        QTRY_VERIFY(!session.importing());
        QVERIFY(session.selectedIds().isEmpty());
        QTRY_VERIFY(shownTexts(*view).contains(u"Imported 3 events"_s));

        const QJsonArray entries = serverRows(u"time_entries"_s, u"started_at,ended_at,duration_seconds"_s);
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0][u"duration_seconds"_s].toInt(), 3600); // across midnight
        QCOMPARE(QDateTime::fromString(entries[1][u"started_at"_s].toString(), Qt::ISODate),
                 QDateTime(QDate(2026, 12, 14), QTime(10, 0), QTimeZone::utc()));
        QCOMPARE(QDateTime::fromString(entries[2][u"started_at"_s].toString(), Qt::ISODate),
                 QDateTime(QDate(2026, 12, 14), QTime(14, 0), QTimeZone::utc())); // 09:00 in New York
        const QJsonArray tasks = serverTasks();
        QCOMPARE(tasks.size(), 3);
        QCOMPARE(tasks[0][u"title"_s].toString(), u"Call with NY"_s);
        QCOMPARE(tasks[0][u"description"_s].toString(), u"Agenda: roadmap"_s);
        QCOMPARE(tasks[1][u"title"_s].toString(), u"Late deploy"_s);
        QVERIFY(tasks[1][u"description"_s].isNull());

        // A second screen on the same day: everything logged stays logged.
        view.reset();
        auto again = openView();
        CalendarImportSession& second = again->session();
        QTRY_VERIFY_WITH_TIMEOUT(!second.importer().loading(), IcsFixture::readingWaitMs);
        QCOMPARE(second.selectedIds(), QSet<QString>{u"untitled-1"_s});
        QVERIFY(second.loggedIds().contains(u"call-ny"_s));
        QTest::mouseClick(buttonNamed(*again, u"All"_s), Qt::LeftButton);
        QCOMPARE(second.selectedIds(), QSet<QString>{u"untitled-1"_s});
        QVERIFY(!calendarImportRow(*again, u"Call with NY"_s)->tickable());
        QTest::mouseClick(buttonNamed(*again, u"None"_s), Qt::LeftButton);
        QVERIFY(!buttonNamed(*again, u"Import selection"_s)->isEnabled());
        QCOMPARE(serverRows(u"time_entries"_s, u"id"_s).size(), 3);
    }

    // Another account signed in while the import runs ends it; the screen
    // can be used again, and nothing is logged into the other account.
    void anAccountChangeMidRunLeavesTheScreenUsable()
    {
        const TestClock clock(evening());
        const Project acme = StoreFixture::insertProject(m_fx.me(), u"Acme"_s);
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
        const TestUser other = StoreFixture::newUser(u"other"_s);
        auto view = openView();
        CalendarImportSession& session = view->session();
        QTRY_VERIFY_WITH_TIMEOUT(!session.importer().loading(), IcsFixture::readingWaitMs);
        QVERIFY(!session.selectedIds().isEmpty());

        QCoro::Task<void> importing = session.runImport();
        QVERIFY(session.importing());
        m_fx.auth().rememberCurrentAccount();
        m_fx.auth().endLocalSession();
        awaitTask(m_fx.auth().signIn(other.email, testPassword()));
        awaitTask(std::move(importing));
        QVERIFY(!session.importing());
        // The day is read again for the account now signed in.
        QTRY_VERIFY(buttonNamed(*view, u"Import selection"_s) &&
                    buttonNamed(*view, u"Import selection"_s)->isEnabled());
        const QList<AnyRow> theirs = awaitTask(
            Supabase::shared().select<AnyRow>(u"time_entries"_s, other.token, {{u"select"_s, u"id"_s}}));
        QVERIFY(theirs.isEmpty());
        Q_UNUSED(acme);
    }

    // After a switch to another account nothing of the first one's ticks,
    // destinations or logged events stays in the open sheet: the day is shown
    // afresh for the account now signed in.
    void anAccountSwitchShowsTheDayAfresh()
    {
        const TestClock clock(evening());
        const Project acme = StoreFixture::insertProject(m_fx.me(), u"Acme"_s);
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
        ImportedEvents::remember(m_fx.me().id, u"call-ny"_s);
        const TestUser other = StoreFixture::newUser(u"switched"_s);
        auto view = openView();
        CalendarImportSession& session = view->session();
        QTRY_VERIFY_WITH_TIMEOUT(!session.importer().loading(), IcsFixture::readingWaitMs);
        QVERIFY(session.loggedIds().contains(u"call-ny"_s));
        QCOMPARE(session.destination(u"untitled-1"_s), CalendarDestination::newTask(acme.id));
        session.selectNone();

        m_fx.auth().rememberCurrentAccount();
        m_fx.auth().endLocalSession();
        m_fx.store().account().replaceProjects({}); // as the end of a session empties the store
        awaitTask(m_fx.auth().signIn(other.email, testPassword()));
        QTRY_VERIFY_WITH_TIMEOUT(!session.importer().loading(), IcsFixture::readingWaitMs);
        QVERIFY(!session.loggedIds().contains(u"call-ny"_s));
        QCOMPARE(session.selectedIds().size(), 4);
        QVERIFY(session.selectedIds().contains(u"call-ny"_s));
        for (const CalendarEventDraft& event : session.importer().events())
            QCOMPARE(session.destination(event.id), std::nullopt);
    }

    // Without the calendar module beside the reading program the sheet says
    // that it cannot read the calendars and why; with the module back, a
    // recheck shows the day.
    void missingReaderIsShownAndRechecked()
    {
        const TestClock clock(evening());
        const QTemporaryDir lonely;
        const QString copied = lonely.filePath(u"vornelo-calendar"_s);
        QVERIFY(QFile::copy(calendarImportReadingProgram(), copied));
        CalendarImporter::setReadingProgram(copied);
        const auto restore =
            qScopeGuard([] { CalendarImporter::setReadingProgram(calendarImportReadingProgram()); });
        auto view = openView();
        QTRY_VERIFY(shownTexts(*view).contains(u"The calendar reader could not be loaded"_s));
        QVERIFY(shownTexts(*view).contains(view->session().importer().readerError()));

        CalendarImporter::setReadingProgram(calendarImportReadingProgram());
        auto* card = view->findChild<PermissionDeniedCard*>();
        QVERIFY(card);
        QTest::mouseClick(card->recheckButton(), Qt::LeftButton);
        QTRY_VERIFY(shownTexts(*view).contains(u"5 EVENTS"_s));
        QVERIFY(view->session().importer().readerError().isEmpty());
    }

    // Rules whose interval never reaches their days once kept libical walking
    // for a minute and more inside one call; they are known for what they are
    // now, and the sheet shows the day at once, the other calendars' events
    // with it.
    void hostileRulesAreReadPromptly_data()
    {
        QTest::addColumn<QString>("seed");
        for (const char* seed : {"monthly-never-the-31st", "monthly-never-the-31st-ten-events",
                                 "leap-day-every-fourth-year-from-2001", "zones-never-the-31st"})
            QTest::newRow(seed) << QString::fromLatin1(seed);
    }

    void hostileRulesAreReadPromptly()
    {
        QFETCH(QString, seed);
        const TestClock clock(evening());
        const QString hostile = m_dir.filePath(seed + u".ics"_s);
        QVERIFY(calendarImportHostileCopy(seed, hostile));
        auto view = openView({hostile});
        QTRY_VERIFY_WITH_TIMEOUT(!view->session().importer().loading(), IcsFixture::readingWaitMs);
        QVERIFY2(view->session().importer().events().size() >= 5,
                 qPrintable(shownTexts(*view).join(u" | "_s)));
        for (const QString& text : shownTexts(*view))
            QVERIFY2(!text.contains(u"took too long"_s), qPrintable(text));
    }

    // A file whose reading takes more work than the file time limit, or
    // far longer than that while its process does not work at all (held
    // here), has that process ended; the file is named and left out, and
    // the other calendars' events show.
    void aFileThatTakesTooLongIsLeftOut_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("limitMs");
        // Parsing the file takes several times the limit's work.
        QTest::newRow("working") << false << 120;
        QTest::newRow("held") << true << 300;
    }

    void aFileThatTakesTooLongIsLeftOut()
    {
        QFETCH(bool, held);
        QFETCH(int, limitMs);
        const TestClock clock(evening());
        const QString slow = m_dir.filePath(u"slow-archive.ics"_s);
        QVERIFY(calendarImportLargeCalendar(slow, 60000));
        auto view = openView({slow}, std::chrono::milliseconds(limitMs));
        const CalendarImporter& importer = view->session().importer();
        const qint64 reading =
            held ? calendarImportHoldReadingOn(importer, slow) : calendarImportProcessOn(importer, slow);
        QVERIFY(reading > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
        const QString note = u"“slow-archive” took too long to read; not shown"_s;
        QVERIFY2(shownTexts(*view).contains(note), qPrintable(shownTexts(*view).join(u" | "_s)));
        QVERIFY2(shownTexts(*view).contains(u"5 EVENTS"_s), qPrintable(shownTexts(*view).join(u" | "_s)));
        QTRY_VERIFY(calendarImportProcessGone(reading));
        if (held)
            QVERIFY(!Screenshots::save(view.get(), u"calendar-import-took-too-long"_s).isNull());

        // Left out on the other days too; a sheet opened again reads it again.
        QTest::mouseClick(buttonNamed(*view, u"Next day"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
        QCOMPARE(importer.events().size(), 1);
        QVERIFY(shownTexts(*view).contains(note));
        view.reset();
        auto again = openView({slow});
        const CalendarImporter& reopened = again->session().importer();
        QTRY_VERIFY(reopened.filesBeingRead().contains(slow));
        QTRY_VERIFY_WITH_TIMEOUT(!reopened.loading(), IcsFixture::readingWaitMs);
        QVERIFY2(!shownTexts(*again).contains(note), qPrintable(shownTexts(*again).join(u" | "_s)));
        QVERIFY(shownTexts(*again).contains(u"5 EVENTS"_s));
    }

    // The first read of a large ordinary file takes long on a busy machine
    // (its process is held here past the file time limit): it is named as
    // still being read, and shown when done.
    void aLargeFileReadSlowlyIsShownWhenDone()
    {
        const TestClock clock(evening());
        const QString large = m_dir.filePath(u"large-archive.ics"_s);
        QVERIFY(calendarImportLargeCalendar(large, 60000, "Archive review"));
        const std::chrono::milliseconds limit(4000);
        auto view = openView({large}, limit);
        const CalendarImporter& importer = view->session().importer();
        const qint64 held = calendarImportHoldReadingOn(importer, large);
        QVERIFY(held > 0);
        const auto resume = qScopeGuard([held] { ::kill(pid_t(held), SIGCONT); });
        QTest::qWait(int(limit.count()) + 500);
        QVERIFY(importer.loading());
        QVERIFY(importer.filesBeingRead().contains(large));
        const QString reading =
            u"“large-archive” is still being read; its events are added when it is done"_s;
        QVERIFY2(shownTexts(*view).contains(reading), qPrintable(shownTexts(*view).join(u" | "_s)));
        QCOMPARE(::kill(pid_t(held), SIGCONT), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
        const QStringList shown = shownTexts(*view);
        QVERIFY2(shown.contains(u"6 EVENTS"_s), qPrintable(shown.join(u" | "_s)));
        QVERIFY(!shown.contains(reading));
        QVERIFY(calendarImportRow(*view, u"Archive review"_s));
        QCOMPARE(importer.readingProcessOf(large), held);
    }

    // Of twenty calendars, each one's events show as soon as it is read: a
    // slow one (its process held here) is named as still being read while
    // the others show, ticked and ready, and its events join when it is
    // done, leaving the ticks made meanwhile as they are.
    void eachCalendarShowsAsItIsRead()
    {
        const TestClock clock(evening());
        const QString slow = m_dir.filePath(u"slow-first.ics"_s);
        QVERIFY(calendarImportLargeCalendar(slow, 60000, "Late archive"));
        QStringList files{slow};
        for (int index = 1; index <= 18; ++index) {
            files.append(m_dir.filePath(u"small-%1.ics"_s.arg(index)));
            QVERIFY(calendarImportSmallCalendar(files.last(), "Meeting " + QByteArray::number(index)));
        }
        auto view = openView(files, std::chrono::minutes(5));
        const CalendarImporter& importer = view->session().importer();
        const qint64 held = calendarImportHoldReadingOn(importer, slow);
        QVERIFY(held > 0);
        const auto resume = qScopeGuard([held] { ::kill(pid_t(held), SIGCONT); });
        const QString reading = u"“slow-first” is still being read; its events are added when it is done"_s;
        QTRY_VERIFY2(shownTexts(*view).contains(reading), qPrintable(shownTexts(*view).join(u" | "_s)));
        QVERIFY2(shownTexts(*view).contains(u"23 EVENTS"_s), qPrintable(shownTexts(*view).join(u" | "_s)));
        QVERIFY(importer.loading());
        QVERIFY(calendarImportRow(*view, u"Meeting 7"_s).value_or(CalendarEventRow{}).selected);
        calendarImportClick(*view, u"Meeting 7"_s, true);
        QTRY_VERIFY(!calendarImportRow(*view, u"Meeting 7"_s).value_or(CalendarEventRow{}).selected);

        QCOMPARE(::kill(pid_t(held), SIGCONT), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
        const QStringList shown = shownTexts(*view);
        QVERIFY2(shown.contains(u"24 EVENTS"_s), qPrintable(shown.join(u" | "_s)));
        QVERIFY(!shown.contains(reading));
        QVERIFY(calendarImportRow(*view, u"Late archive"_s).value_or(CalendarEventRow{}).selected);
        QVERIFY(!calendarImportRow(*view, u"Meeting 7"_s).value_or(CalendarEventRow{}).selected);
        QCOMPARE(view->session().selectedIds().size(), 22);
    }

    // Three calendars read for long (their processes held here) take every reading process; a new one,
    // larger than they are, does not wait for them: one more process reads it, its events show while the
    // three are still being read, and that process ends once free.
    void threeSlowCalendarsHoldNoNewOneBack()
    {
        const TestClock clock(evening());
        QList<CalendarFolders::CalendarFile> files;
        QStringList slow;
        for (int index = 1; index <= 3; ++index) {
            slow.append(m_dir.filePath(u"three-slow-%1.ics"_s.arg(index)));
            QVERIFY(calendarImportLargeCalendar(slow.last(), 30000));
            files.append({slow.last(), {}});
        }
        const QString fresh = m_dir.filePath(u"three-slow-fresh.ics"_s);
        QVERIFY(calendarImportLargeCalendar(fresh, 40000, "Fresh review"));
        files.append({fresh, {}});
        CalendarImporter importer([files] { return files; }, QTimeZone("Europe/Amsterdam"));
        importer.setFileTimeLimit(std::chrono::minutes(5));
        importer.load(QDate(2026, 12, 14));
        QList<qint64> held;
        const auto resume = qScopeGuard([&held] {
            for (const qint64 process : std::as_const(held))
                ::kill(pid_t(process), SIGCONT);
        });
        for (const QString& path : std::as_const(slow)) {
            held.append(calendarImportHoldReadingOn(importer, path));
            QVERIFY(held.last() > 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(importer.events().cbegin(), importer.events().cend(),
                        [](const CalendarEventDraft& event) { return event.title == u"Fresh review"_s; }),
            IcsFixture::readingWaitMs);
        QVERIFY(importer.loading());
        QStringList reading = importer.filesBeingRead();
        reading.sort();
        QCOMPARE(reading, slow);
        // The extra process ends once free, keeping nothing parsed.
        QTRY_COMPARE(importer.readingProcessOf(fresh), 0);
    }

    // A calendar read for long (its process held here) holds back no other:
    // a larger one, read after it when files were read one at a time, shows
    // while the slow one is still being read; the slow one joins when done.
    void aSlowCalendarHoldsNoOtherBack()
    {
        const TestClock clock(evening());
        const QString slow = m_dir.filePath(u"slow-smaller.ics"_s);
        QVERIFY(calendarImportLargeCalendar(slow, 30000, "Slow review"));
        const QString larger = m_dir.filePath(u"ordinary-larger.ics"_s);
        QVERIFY(calendarImportLargeCalendar(larger, 40000, "Archive review"));
        QVERIFY(QFileInfo(slow).size() < QFileInfo(larger).size());
        auto view = openView({slow, larger}, std::chrono::minutes(5));
        const CalendarImporter& importer = view->session().importer();
        const qint64 held = calendarImportHoldReadingOn(importer, slow);
        QVERIFY(held > 0);
        const auto resume = qScopeGuard([held] { ::kill(pid_t(held), SIGCONT); });
        QTRY_VERIFY_WITH_TIMEOUT(calendarImportRow(*view, u"Archive review"_s), 20000);
        QVERIFY(importer.loading());
        QVERIFY(importer.filesBeingRead().contains(slow));
        QVERIFY(!calendarImportRow(*view, u"Slow review"_s));
        QVERIFY2(shownTexts(*view).contains(u"6 EVENTS"_s), qPrintable(shownTexts(*view).join(u" | "_s)));

        QCOMPARE(::kill(pid_t(held), SIGCONT), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
        QVERIFY(calendarImportRow(*view, u"Slow review"_s));
        QVERIFY(shownTexts(*view).contains(u"7 EVENTS"_s));
    }

    // The window goes on while a file is read for long; closing the sheet
    // ends the reading process, and the sheet opened again reads the day.
    void closingTheSheetMidReadEndsItsProcess()
    {
        const TestClock clock(evening());
        const QString slow = m_dir.filePath(u"closed-mid-read.ics"_s);
        QVERIFY(calendarImportLargeCalendar(slow, 60000));
        auto view = openView({slow}, std::chrono::minutes(5));
        const CalendarImporter& importer = view->session().importer();
        const qint64 reading = calendarImportHoldReadingOn(importer, slow);
        QVERIFY(reading > 0);
        // Generous: the loop turns every 5 ms unless something holds it.
        QVERIFY(calendarImportLongestStall(std::chrono::milliseconds(400)) < 1000);
        QVERIFY(importer.loading());
        QVERIFY(!calendarImportProcessGone(reading));

        view.reset();
        QTRY_VERIFY(calendarImportProcessGone(reading));
        auto again = openView({slow});
        QTRY_VERIFY_WITH_TIMEOUT(!again->session().importer().loading(), IcsFixture::readingWaitMs);
        QVERIFY(shownTexts(*again).contains(u"5 EVENTS"_s));
        for (const QString& text : shownTexts(*again))
            QVERIFY2(!text.contains(u"not shown"_s), qPrintable(text));
    }

    // Moving to another day while a read does not stop (its process is held
    // here) ends its process at once; the file is not left out for that, and
    // the new day is read.
    void movingToAnotherDayMidRead()
    {
        const TestClock clock(evening());
        const QString slow = m_dir.filePath(u"moved-mid-read.ics"_s);
        QVERIFY(calendarImportLargeCalendar(slow, 60000));
        auto view = openView({slow});
        const CalendarImporter& importer = view->session().importer();
        const qint64 first = calendarImportHoldReadingOn(importer, slow);
        QVERIFY(first > 0);
        QTest::mouseClick(buttonNamed(*view, u"Next day"_s), Qt::LeftButton);
        QTRY_VERIFY(calendarImportProcessGone(first));
        // Another process is on the file again: the move left nothing out.
        QTRY_VERIFY(importer.readingProcessOf(slow) != first && importer.filesBeingRead().contains(slow));
        QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
        QCOMPARE(view->session().day(), QDate(2026, 12, 15));
        QCOMPARE(importer.events().size(), 1);
        for (const QString& text : shownTexts(*view))
            QVERIFY2(!text.contains(u"not shown"_s), qPrintable(text));
    }

    // The reading process's memory is capped (lowered here): a calendar that
    // needs more ends the process, is named, and the others show.
    void aFileThatNeedsTooMuchMemoryIsNamed()
    {
        const TestClock clock(evening());
        const QString large = m_dir.filePath(u"memory-hungry.ics"_s);
        QVERIFY(calendarImportLargeCalendar(large, 100000));
        qputenv("VORNELO_READ_CALENDAR_MEGABYTES", "150");
        const auto restore = qScopeGuard([] { qunsetenv("VORNELO_READ_CALENDAR_MEGABYTES"); });
        auto view = openView({large}, std::chrono::minutes(5));
        QTRY_VERIFY_WITH_TIMEOUT(!view->session().importer().loading(), 60000);
        QVERIFY2(shownTexts(*view).contains(
                     u"“memory-hungry” could not be read (its reading stopped); not shown"_s),
                 qPrintable(shownTexts(*view).join(u" | "_s)));
        QVERIFY(shownTexts(*view).contains(u"5 EVENTS"_s));
    }

    // A reading process that crashes on a file names that file; the other
    // calendars' events show, read by another process.
    void aCrashedReadIsNamed()
    {
        const TestClock clock(evening());
        const QString slow = m_dir.filePath(u"crashed-on.ics"_s);
        QVERIFY(calendarImportLargeCalendar(slow, 60000));
        auto view = openView({slow}, std::chrono::minutes(5));
        const CalendarImporter& importer = view->session().importer();
        const qint64 crashing = calendarImportHoldReadingOn(importer, slow);
        QVERIFY(crashing > 0);
        QCOMPARE(::kill(pid_t(crashing), SIGSEGV), 0);
        QCOMPARE(::kill(pid_t(crashing), SIGCONT), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
        QVERIFY(
            shownTexts(*view).contains(u"“crashed-on” could not be read (its reading stopped); not shown"_s));
        QVERIFY(shownTexts(*view).contains(u"5 EVENTS"_s));
        QVERIFY(calendarImportProcessGone(crashing));
        QVERIFY(importer.readingProcessOf(m_file) != crashing);
    }

    void daySwitcherMovesByDays()
    {
        const TestClock clock(evening());
        auto view = openView();
        CalendarImportSession& session = view->session();
        QVERIFY(!buttonNamed(*view, u"Today"_s));
        QVERIFY(shownTexts(*view).contains(u"MONDAY"_s));
        QTest::mouseClick(buttonNamed(*view, u"Next day"_s), Qt::LeftButton);
        QCOMPARE(session.day(), QDate(2026, 12, 15));
        QTRY_VERIFY_WITH_TIMEOUT(!session.importer().loading(), IcsFixture::readingWaitMs);
        QCOMPARE(session.importer().events().size(), 1);
        QVERIFY(shownTexts(*view).contains(u"December 15, 2026"_s));
        for (int click = 0; click < 5; ++click)
            QTest::mouseClick(buttonNamed(*view, u"Next day"_s), Qt::LeftButton);
        QCOMPARE(session.day(), QDate(2026, 12, 20));
        QTRY_VERIFY(shownTexts(*view).contains(u"No events on this day"_s));
        QTest::mouseClick(buttonNamed(*view, u"Today"_s), Qt::LeftButton);
        QCOMPARE(session.day(), QDate(2026, 12, 14));
        QVERIFY(!buttonNamed(*view, u"Today"_s));
    }

    // The count of the day's events, in each language of the interface: one
    // event is named in the singular.
    void theDaysEventsAreCounted_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("daysOn");
        QTest::addColumn<QString>("expected");
        QTest::newRow("five, English") << u"en"_s << 0 << u"5 EVENTS"_s;
        QTest::newRow("one, English") << u"en"_s << 1 << u"1 EVENT"_s;
        QTest::newRow("five, Dutch") << u"nl"_s << 0 << u"5 AFSPRAKEN"_s;
        QTest::newRow("one, Dutch") << u"nl"_s << 1 << u"1 AFSPRAAK"_s;
    }

    void theDaysEventsAreCounted()
    {
        QFETCH(QString, lang);
        QFETCH(int, daysOn);
        QFETCH(QString, expected);
        const TestClock clock(evening());
        Loc::shared().setLang(lang);
        auto view = openView();
        QTRY_VERIFY_WITH_TIMEOUT(!view->session().importer().loading(), IcsFixture::readingWaitMs);
        if (daysOn > 0) {
            view->session().shift(daysOn);
            QTRY_VERIFY_WITH_TIMEOUT(!view->session().importer().loading(), IcsFixture::readingWaitMs);
        }
        QTRY_VERIFY2(shownTexts(*view).contains(expected), qPrintable(shownTexts(*view).join(u" | "_s)));
    }

    void chosenDestinationIsUsed()
    {
        const TestClock clock(evening());
        const Project acme = StoreFixture::insertProject(m_fx.me(), u"Acme"_s);
        const Project beta = StoreFixture::insertProject(m_fx.me(), u"Beta"_s);
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
        auto view = openView();
        QTRY_VERIFY_WITH_TIMEOUT(!view->session().importer().loading(), IcsFixture::readingWaitMs);
        const QStringList offered = chooseInPopup(
            [&view] {
                calendarImportClick(*view, u"Call with NY"_s, false);
                QCoreApplication::processEvents();
            },
            u"Beta"_s);
        QVERIFY(offered.contains(u"Acme"_s));
        QTRY_COMPARE(view->session().destination(u"call-ny"_s), CalendarDestination::newTask(beta.id));
        QTRY_COMPARE(calendarImportRow(*view, u"Call with NY"_s)->destination, u"New task in Beta"_s);

        // From the keyboard: the list's current row, Space ticks and Return opens the menu.
        CalendarEventListView* list = calendarImportList(*view);
        list->setFocus();
        list->setCurrentIndex(list->model()->index(list->eventModel()->rowOf(u"call-ny"_s), 0));
        QTest::keyClick(list, Qt::Key_Space);
        QTRY_VERIFY(!view->session().selectedIds().contains(u"call-ny"_s));
        list = calendarImportList(*view);
        QCOMPARE(list->eventModel()->row(list->currentIndex().row()).event.id, u"call-ny"_s);
        chooseInPopup(
            [&list] {
                QTest::keyClick(list, Qt::Key_Return);
                QCoreApplication::processEvents();
            },
            u"Acme"_s);
        QTRY_COMPARE(view->session().destination(u"call-ny"_s), CalendarDestination::newTask(acme.id));
    }

    // Twenty once-a-second rules give 1,728,000 occurrences on the day, each
    // rule 1440 of them: the sheet lists the first hundred in one painted list,
    // says how many more there are, and names the rules on one line.
    void aCrowdedDayListsWhatItCanHold()
    {
        const TestClock clock(evening());
        QByteArray events;
        for (int index = 0; index < 20; ++index) {
            events += "BEGIN:VEVENT\r\nUID:s" + QByteArray::number(index) + "\r\nSUMMARY:Tick " +
                      QByteArray::number(index) + "\r\nDTSTART:20200101T0000" +
                      QByteArray::number(10 + index) +
                      "\r\nDURATION:PT2M\r\nRRULE:FREQ=SECONDLY\r\nEND:VEVENT\r\n";
        }
        const QString crowded = m_dir.filePath(u"crowded.ics"_s);
        QFile file(crowded);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n");
        file.close();

        auto view = openView({crowded});
        const CalendarImporter& importer = view->session().importer();
        QTRY_VERIFY_WITH_TIMEOUT(!importer.loading(), IcsFixture::readingWaitMs);
        QCOMPARE(importer.events().size(), CalendarImporter::shownEventLimit);
        // A rule keeps the first 1440 of its occurrences that run on the day,
        // from two minutes before it.
        QCOMPARE(importer.moreEvents(), 20 * 1440 + 5 - CalendarImporter::shownEventLimit);
        QCOMPARE(calendarImportList(*view)->model()->rowCount(), int(CalendarImporter::shownEventLimit));
        QVERIFY(shownTexts(*view).contains(QString::number(importer.moreEvents()) +
                                           u" more events on this day are not listed"_s));
        QVERIFY(shownTexts(*view).contains(QString::number(20 * 1440 + 5) + u" EVENTS"_s));
        const QStringList named = shownTexts(*view).filter(u"could not be worked out"_s);
        QCOMPARE(named.size(), 1);
        QVERIFY2(named.first().startsWith(u"Some repeats of “Tick 0”, “Tick 1”"_s) &&
                     named.first().contains(u" and 10 more in "_s),
                 qPrintable(named.first()));
        // One list, not a widget per event.
        QVERIFY(view->findChildren<QPushButton*>().size() < 20);
    }

    // A calendar whose time zone cannot be worked out is named with the
    // reason, and the calendar beside it shows its day.
    void aTroubledCalendarIsNamedBesideTheOthers()
    {
        const TestClock clock(evening());
        const QString odd = m_dir.filePath(u"odd.ics"_s);
        QFile file(odd);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Odd\r\nBEGIN:VTIMEZONE\r\nTZID:Odd/Zone\r\n"
            "BEGIN:STANDARD\r\nDTSTART:16010101T000000\r\nRRULE:FREQ=MINUTELY\r\nTZOFFSETFROM:+0100\r\n"
            "TZOFFSETTO:+0200\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\nUID:o\r\n"
            "DTSTART;TZID=Odd/Zone:20261214T100000\r\nDURATION:PT1H\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        file.close();
        auto view = openView({odd});
        QTRY_VERIFY_WITH_TIMEOUT(!view->session().importer().loading(), IcsFixture::readingWaitMs);
        QVERIFY(
            shownTexts(*view).contains(u"“Odd” was not read: its time zone “Odd/Zone” changes too often"_s));
        QVERIFY(shownTexts(*view).contains(u"5 EVENTS"_s));
    }

    // Events whose repeats could not be worked out (each counted a day at a
    // time from 1800) are named on one line, the first ten by title and the rest counted, and a file with
    // more repeat rules than are read is named with that reason.
    void repeatsNotWorkedOutAreNamedOnOneLine()
    {
        const TestClock clock(evening());
        QByteArray costly = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Costly\r\n";
        QStringList named;
        for (int index = 1; index <= 12; ++index) {
            const QByteArray title = "Rule " + QByteArray::number(index);
            if (index <= 10)
                named.append(u"“"_s + QString::fromLatin1(title) + u"”"_s);
            costly += "BEGIN:VEVENT\r\nUID:" + title + "\r\nSUMMARY:" + title +
                      "\r\nDTSTART:18000101T090000\r\nDURATION:PT30M\r\n"
                      "RRULE:FREQ=DAILY;COUNT=100000;BYDAY=MO,TU,WE,TH,FR;BYHOUR=9,10;BYSETPOS=1,2\r\nEND:"
                      "VEVENT\r\n";
        }
        costly += "END:VCALENDAR\r\n";
        QByteArray many = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Many\r\nBEGIN:VEVENT\r\nUID:m\r\n"
                          "DTSTART:20260101T090000\r\nDURATION:PT1H\r\n";
        // One more than an event may carry.
        for (int index = 0; index < 21; ++index)
            many += "RRULE:FREQ=DAILY;INTERVAL=2;BYMONTH=2;BYMONTHDAY=30\r\n";
        many += "END:VEVENT\r\nEND:VCALENDAR\r\n";
        QStringList paths;
        for (const auto& [name, content] :
             {std::pair{u"costly.ics"_s, costly}, std::pair{u"many.ics"_s, many}}) {
            paths.append(m_dir.filePath(name));
            QFile file(paths.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        auto view = openView(paths);
        QTRY_VERIFY_WITH_TIMEOUT(!view->session().importer().loading(), IcsFixture::readingWaitMs);
        const QStringList shown = shownTexts(*view);
        QVERIFY2(shown.contains(u"Some repeats of "_s + named.join(u", "_s) +
                                u" and 2 more in “Costly” could not be worked out for this day"_s),
                 qPrintable(shown.filter(u"could not be worked out"_s).join(u" | "_s)));
        QCOMPARE(shown.filter(u"could not be worked out"_s).size(), 1);
        QVERIFY(shown.contains(u"“Many” was not read: it has more repeat rules than can be worked out"_s));
        QVERIFY(shown.contains(u"5 EVENTS"_s));
    }

    // A download cut off inside its last event lists the events complete in
    // it, and the sheet names the file with the reason, as it names a file
    // that holds no calendar.
    void aFileCutShortShowsItsCompleteEvents()
    {
        const TestClock clock(evening());
        const QString cut = m_dir.filePath(u"trip-export.ics"_s);
        const QString card = m_dir.filePath(u"contacts.ics"_s);
        for (const auto& [path, content] :
             {std::pair{cut, QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:t1\r\n"
                                        "SUMMARY:Site visit\r\nDTSTART:20261214T130000Z\r\nDURATION:PT2H\r\n"
                                        "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:t2\r\nSUMMARY:Dinner\r\n"
                                        "DTSTART:20261214T1")},
              std::pair{card, QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD\r\n")}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        auto view = openView({cut, card});
        QTRY_VERIFY_WITH_TIMEOUT(!view->session().importer().loading(), IcsFixture::readingWaitMs);
        const QStringList shown = shownTexts(*view);
        QVERIFY(
            shown.contains(u"“trip-export” is incomplete (cut short): only its complete events are shown"_s));
        QVERIFY(shown.contains(u"“contacts” was not read: it is not an iCalendar file"_s));
        const std::optional<CalendarEventRow> visit = calendarImportRow(*view, u"Site visit"_s);
        QVERIFY(visit);
        QVERIFY(visit->selected);
        QVERIFY(!calendarImportRow(*view, u"Dinner"_s));
        QVERIFY(shown.contains(u"6 EVENTS"_s));
        QVERIFY(!Screenshots::save(view.get(), u"calendar-import-file-notes"_s).isNull());
    }

    void pictures_data() { UiTest::addLookRows(); }

    void pictures()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, language);
        Loc::shared().setLang(language);
        const UiTest::SchemeScope look(scheme);
        const TestClock clock(evening());
        const Project acme = StoreFixture::insertProject(m_fx.me(), u"Acme"_s);
        StoreFixture::insertTask(m_fx.me(), acme.id, u"Weekly sync"_s);
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
        auto view = openView();
        QTRY_VERIFY_WITH_TIMEOUT(!view->session().importer().loading(), IcsFixture::readingWaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QVERIFY(!Screenshots::save(view.get(), u"calendar-import"_s + UiTest::lookSuffix(scheme, language))
                     .isNull());
        Loc::shared().setLang(u"en"_s);
    }

    // The sheet while a calendar is still being read (its process held here).
    void stillBeingReadPictures_data() { UiTest::addLookRows(); }

    void stillBeingReadPictures()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, language);
        Loc::shared().setLang(language);
        const auto english = qScopeGuard([] { Loc::shared().setLang(u"en"_s); });
        const UiTest::SchemeScope look(scheme);
        const TestClock clock(evening());
        const QString slow = m_dir.filePath(u"archive.ics"_s);
        if (!QFileInfo::exists(slow))
            QVERIFY(calendarImportLargeCalendar(slow, 60000));
        auto view = openView({slow}, std::chrono::minutes(5));
        const qint64 held = calendarImportHoldReadingOn(view->session().importer(), slow);
        QVERIFY(held > 0);
        QTRY_VERIFY(!view->session().importer().stillBeingRead().isEmpty());
        QTRY_VERIFY(calendarImportList(*view));
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QVERIFY(!Screenshots::save(view.get(),
                                   u"calendar-import-still-reading"_s + UiTest::lookSuffix(scheme, language))
                     .isNull());
        view.reset();
        QTRY_VERIFY(calendarImportProcessGone(held));
    }
};

VORNELO_TEST_MAIN(CalendarImportTest)
#include "tst_calendarimport.moc"
