// The time-entry editor: the day, start and duration it derives from an
// entry and back, in Amsterdam time (the test runs with TZ set), and editing
// and deleting an entry through it against vornelo-server.
#include "TimerTestSupport.h"
#include "records/IsoDate.h"
#include "store/StoreFixture.h"
#include "support/TestMain.h"
#include "text/Formats.h"
#include "timer/EntryDraft.h"
#include "timer/views/TimeEntryEditor.h"
#include "ui/Theme.h"
#include "ui/UiTestSupport.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Builds a QDateTime with no time zone given, which Qt reads as local time, so the instant it
// names depends on the TZ the test process runs with.
QDateTime local(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Looks a button up by accessible name among all descendants, tool buttons and push buttons alike,
// and returns the first match. Null means that no such button exists, which some checks below rely
// on to prove that it is absent.
QAbstractButton* entryEditorButton(QWidget& panel, const QString& name)
{
    for (QAbstractButton* candidate : panel.findChildren<QAbstractButton*>()) {
        if (candidate->accessibleName() == name)
            return candidate;
    }
    return nullptr;
}

} // namespace

// The class carries Q_OBJECT inside a .cpp file, so the generated moc source has to be included at
// the end of the file for its slots to be found.
class EntryEditorTest : public QObject
{
    Q_OBJECT

private slots:
    // The server is started once for the whole class, while init() resets the fixture before each
    // test function and again before each data row, so no row sees what another one wrote.
    void initTestCase() { StoreFixture::startServer(); }
    void init() { m_fx.reset(); }

    void opensFromTheEntry_data();
    void opensFromTheEntry();
    void steppersClampWithoutWrapping();
    void labels_data();
    void labels();
    void startOnClockChangeDays_data();
    void startOnClockChangeDays();
    void presetsMoneyAndEnd();
    void editAndDeleteAnEntry();
    void dateFieldInTheLook_data();
    void dateFieldInTheLook();

private:
    StoreFixture m_fx;
};

void EntryEditorTest::opensFromTheEntry_data()
{
    QTest::addColumn<QDateTime>("started");
    QTest::addColumn<QDateTime>("ended");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<int>("minutes");
    // The duration comes from the true instants, not from the trimmed clock times: 10:15:42 to
    // 11:00:10 is 44 minutes and 28 seconds, so 44. Trimming both ends first would give 10:15 to
    // 11:00, which is 45.
    QTest::newRow("seconds dropped") << local(2026, 6, 2, 10, 15, 42) << local(2026, 6, 2, 11, 0, 10)
                                     << local(2026, 6, 2, 10, 15) << 44;
    // Thirty seconds hold no whole minute, so the duration is raised to the minimum of one.
    QTest::newRow("under a minute opens with one")
        << local(2026, 6, 2, 10, 0) << local(2026, 6, 2, 10, 0, 30) << local(2026, 6, 2, 10, 0) << 1;
    // An end one hour before the start gives a negative length, which lands on the same minimum
    // and leaves the start untouched.
    QTest::newRow("end before start opens with one")
        << local(2026, 6, 2, 10, 0) << local(2026, 6, 2, 9, 0) << local(2026, 6, 2, 10, 0) << 1;
    // Amsterdam's clock shows 02:30 twice on 25 October: at 00:30 and at 01:30 UTC.
    const QDateTime firstPass(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC);
    // The offset is two hours before the change and one hour after it, so both instants read 02:30
    // locally. QDateTime compares instants, so an editor that mixed up the passes would be off by
    // an hour and fail.
    const QDateTime secondPass(QDate(2026, 10, 25), QTime(1, 30), Qt::UTC);
    // 2700 seconds are 45 minutes. From the first pass the end falls at 01:15 UTC, which the clock
    // shows as 02:15, earlier than the 02:30 start. Subtracting clock times would therefore give a
    // negative length.
    QTest::newRow("first pass of a repeated hour") << firstPass << firstPass.addSecs(2700) << firstPass << 45;
    QTest::newRow("second pass of a repeated hour")
        << secondPass << secondPass.addSecs(2700) << secondPass << 45;
}

void EntryEditorTest::opensFromTheEntry()
{
    QFETCH(QDateTime, started);
    QFETCH(QDateTime, ended);
    QFETCH(QDateTime, start);
    QFETCH(int, minutes);
    // The instants go in as UTC, so the editor has to do the conversion to local time itself. The
    // last argument decides whether there is a delete button: it is false here, and the lookup at
    // the end expects none.
    TimeEntryEditor panel(started.toUTC(), ended.toUTC(), 0, u"EUR"_s, false);
    QCOMPARE(panel.draft().durationMinutes(), minutes);
    QCOMPARE(panel.startedAt(), start);
    // The end is derived from the trimmed start plus whole minutes, not kept from the entry: in
    // the first row it is 10:59, although the entry ended at 11:00:10.
    QCOMPARE(panel.endedAt(), start.addSecs(minutes * 60));
    QVERIFY(!entryEditorButton(panel, u"Delete entry"_s));
}

void EntryEditorTest::steppersClampWithoutWrapping()
{
    // Close to midnight, a step that wrapped or carried would show at once: hour 23 plus one stays
    // 23, and minute 57 plus five stops at 59 without touching the hour.
    EntryDraft draft = EntryDraft::fromEntry(local(2026, 6, 2, 23, 57), local(2026, 6, 2, 23, 58));
    draft.stepHour(1);
    QCOMPARE(draft.startHour(), 23);
    draft.stepMinute(5);
    QCOMPARE(draft.startMinute(), 59);
    // The same at the lower end: hour 0 stays 0, minute 3 goes up to 8, and ten less would be -2,
    // so it stops at 0.
    draft = EntryDraft::fromEntry(local(2026, 6, 2, 0, 3), local(2026, 6, 2, 0, 8));
    draft.stepHour(-1);
    QCOMPARE(draft.startHour(), 0);
    draft.stepMinute(5);
    QCOMPARE(draft.startMinute(), 8);
    draft.stepMinute(-10);
    QCOMPARE(draft.startMinute(), 0);

    // Still the five minutes from 00:03 to 00:08: stepping the start moves the entry and does not
    // stretch or shorten it.
    QCOMPARE(draft.durationMinutes(), 5);
    // Five less five would be zero, but a duration never goes below one minute, and a further step
    // down stays there.
    draft.stepDuration(-5);
    QCOMPARE(draft.durationMinutes(), 1);
    draft.stepDuration(-5);
    QCOMPARE(draft.durationMinutes(), 1);
    // Steps are added to the current value, not rounded to multiples of five, so one minute
    // becomes six.
    draft.stepDuration(5);
    QCOMPARE(draft.durationMinutes(), 6);
    // A full day is no upper limit: 1440 minutes plus five gives 1445.
    draft.setDurationMinutes(1440);
    draft.stepDuration(5);
    QCOMPARE(draft.durationMinutes(), 1445);
}

void EntryEditorTest::labels_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("preset");
    QTest::newRow("minutes") << 45 << u"45m"_s << u"45m"_s;
    QTest::newRow("whole hours") << 120 << u"2h"_s << u"2h"_s;
    // The two labels differ only here: the duration has a space between hours and minutes, the
    // preset has none. The preset form is also the accessible name by which the other tests find
    // the preset buttons.
    QTest::newRow("hours and minutes") << 90 << u"1h 30m"_s << u"1h30m"_s;
    QTest::newRow("one minute") << 1 << u"1m"_s << u"1m"_s;
}

void EntryEditorTest::labels()
{
    QFETCH(int, minutes);
    QFETCH(QString, duration);
    QFETCH(QString, preset);
    // The one minute the draft starts with is overwritten straight away, so the label depends on
    // the row's minutes alone.
    EntryDraft draft = EntryDraft::fromEntry(local(2026, 6, 2, 9, 0), local(2026, 6, 2, 9, 1));
    draft.setDurationMinutes(minutes);
    QCOMPARE(draft.durationLabel(), duration);
    QCOMPARE(EntryDraft::presetLabel(minutes), preset);
}

void EntryEditorTest::startOnClockChangeDays_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QDateTime>("expectedUtc");
    // Amsterdam: the clock goes from 02:00 to 03:00 on 29 March and back from 03:00 to 02:00 on 25 October.
    QTest::newRow("skipped 02:30 becomes 03:00")
        << QDate(2026, 3, 29) << QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC);
    // Before the clock goes back the offset is still two hours, so the first 02:30 is 00:30 UTC.
    // The second would be 01:30 UTC.
    QTest::newRow("doubled 02:30 is the first")
        << QDate(2026, 10, 25) << QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC);
}

void EntryEditorTest::startOnClockChangeDays()
{
    QFETCH(QDate, day);
    QFETCH(QDateTime, expectedUtc);
    // The draft takes 02:30 from an ordinary June day and setDay() changes only the day, so
    // start() has to settle what 02:30 means on a day when that time is missing or doubled.
    EntryDraft draft = EntryDraft::fromEntry(local(2026, 6, 2, 2, 30), local(2026, 6, 2, 3, 30));
    draft.setDay(day);
    QCOMPARE(draft.start().toUTC(), expectedUtc);
}

void EntryEditorTest::presetsMoneyAndEnd()
{
    // One hour across midnight at a rate of 80, so the end falls on the next day and the money
    // follows from the hours. The final true brings in the delete button.
    TimeEntryEditor panel(local(2026, 6, 2, 23, 30).toUTC(), local(2026, 6, 3, 0, 30).toUTC(), 80, u"EUR"_s,
                          true);
    QVERIFY(entryEditorButton(panel, u"Delete entry"_s));
    QList<QDateTime> told;
    // Each signal overwrites the list, so it holds the latest pair of dates.
    connect(&panel, &TimeEntryEditor::datesChanged, this, [&](const QDateTime& start, const QDateTime& end) {
        told = {start, end};
    });
    // 90 minutes from 23:30 end at 01:00 on the 3rd, and an hour and a half at 80 makes 120.
    QTest::mouseClick(entryEditorButton(panel, u"1h30m"_s), Qt::LeftButton);
    QCOMPARE(panel.draft().durationMinutes(), 90);
    QVERIFY(entryEditorButton(panel, u"1h30m"_s)->isChecked());
    QCOMPARE(panel.moneyText(), formatMoney(120, u"EUR"_s));
    QCOMPARE(panel.endText(), u"Ends at 01:00"_s);
    // value(1) yields an invalid date when the signal never came, so the comparison fails instead
    // of reading past the end of the list.
    QCOMPARE(told.value(1), local(2026, 6, 3, 1, 0));

    // Three steps of five minutes take 90 down to 75. That no longer equals the preset, so its
    // button has to lose its check.
    QTest::mouseClick(entryEditorButton(panel, u"Shorter"_s), Qt::LeftButton);
    QTest::mouseClick(entryEditorButton(panel, u"Shorter"_s), Qt::LeftButton);
    QTest::mouseClick(entryEditorButton(panel, u"Shorter"_s), Qt::LeftButton);
    QCOMPARE(panel.draft().durationMinutes(), 75);
    QVERIFY(!entryEditorButton(panel, u"1h30m"_s)->isChecked());
    QCOMPARE(panel.endText(), u"Ends at 00:45"_s);

    QList<QDateTime> saved;
    connect(&panel, &TimeEntryEditor::saveRequested, this, [&](const QDateTime& start, const QDateTime& end) {
        saved = {start, end};
    });
    QTest::mouseClick(entryEditorButton(panel, u"Save"_s), Qt::LeftButton);
    QCOMPARE(saved, (QList<QDateTime>{local(2026, 6, 2, 23, 30), local(2026, 6, 3, 0, 45)}));
    QCOMPARE(saved.value(0), panel.startedAt());
}

void EntryEditorTest::editAndDeleteAnEntry()
{
    const TestUser& me = m_fx.me();
    const Project project = StoreFixture::insertProject(me, u"Studio"_s);
    // The task is stored with a total of 3600 seconds to match the one-hour entry inserted below,
    // so that later changes to the entry can be read off the total.
    const TaskItem task =
        StoreFixture::insertTask(me, project.id, u"frame"_s, {{u"time_spent_seconds"_s, 3600}});
    const QDateTime ended = QDateTime::currentDateTimeUtc().addSecs(-7200);
    const TimeEntry entry = StoreFixture::insertEntry(me, task, ended, 3600);
    AppStore& store = m_fx.store();
    // The entries are fetched separately after the refresh, because the checks below read this
    // task's entries from the store.
    awaitTask(store.sync().refreshAll(m_fx.auth()));
    awaitTask(store.entries().fetchEntries(task.id, m_fx.auth()));
    // Reads the task's total from the store anew on each call, so it can be polled. A missing task
    // gives -1, which cannot be mistaken for the 0 expected after the delete.
    const auto total = [&] {
        for (const TaskItem& row : store.tasks().tasksByProject().value(project.id)) {
            if (row.id == task.id)
                return row.time_spent_seconds;
        }
        return qint64(-1);
    };
    QCOMPARE(total(), 3600);

    TimeEntryEditor editor(isoDate(entry.started_at).value(), isoDate(entry.ended_at).value(), 0, u"EUR"_s,
                           true);
    // The editor only reports what the user asked for, and the handlers here carry it out on the
    // store. The delete handler looks the entry up again, so it passes the one shortened by the
    // save and not the copy from the start.
    connect(&editor, &TimeEntryEditor::saveRequested, this,
            [&](const QDateTime& start, const QDateTime& end) {
                store.entries().updateEntry(entry, start, end, m_fx.auth());
            });
    connect(&editor, &TimeEntryEditor::deleteRequested, this, [&] {
        store.entries().deleteEntry(store.entries().entriesByTask().value(task.id).first(), m_fx.auth());
    });
    QTest::mouseClick(entryEditorButton(editor, u"30m"_s), Qt::LeftButton);
    QTest::mouseClick(entryEditorButton(editor, u"Save"_s), Qt::LeftButton);
    // The update goes through the server, so the total is polled until it drops from 3600 to 1800.
    QTRY_COMPARE(total(), 1800);
    QCOMPARE(store.entries().entriesByTask().value(task.id).first().duration_seconds, 1800);

    QTest::mouseClick(entryEditorButton(editor, u"Delete entry"_s), Qt::LeftButton);
    QTRY_COMPARE(total(), 0);
    QVERIFY(store.entries().entriesByTask().value(task.id).isEmpty());
    QCOMPARE(store.lastError(), std::nullopt);
}

void EntryEditorTest::dateFieldInTheLook_data()
{
    UiTest::addSchemeRows();
}

void EntryEditorTest::dateFieldInTheLook()
{
    QFETCH(ColorScheme, scheme);
    // Has to exist before the editor, so that the editor is built and drawn in the row's scheme.
    const UiTest::SchemeScope look(scheme);
    TimeEntryEditor editor(local(2026, 6, 2, 9, 0), local(2026, 6, 2, 10, 0), 0, u"EUR"_s, false);
    editor.show();
    QDateEdit* day = editor.findChild<QDateEdit*>();
    QVERIFY(day);
    // The field's ground as drawn, on average: dark in the dark look, light in the light one.
    const QImage drawn = day->grab().toImage();
    // Averages the HSL lightness, from 0 to 255, over every pixel, text and frame included. The
    // limits of 110 and 150 leave a gap between the looks, and a failure prints the measured
    // value.
    double lightness = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x)
            lightness += drawn.pixelColor(x, y).lightness();
    }
    lightness /= double(drawn.width()) * drawn.height();
    if (scheme == ColorScheme::dark)
        QVERIFY2(lightness < 110, qPrintable(QString::number(lightness)));
    else
        QVERIFY2(lightness > 150, qPrintable(QString::number(lightness)));
    QCOMPARE(day->palette().color(QPalette::Text), Theme::textPrimary());
    // Qt gives a calendar widget only when the field's calendar popup is switched on, so this line
    // depends on that setting too.
    QCOMPARE(day->calendarWidget()->palette().color(QPalette::Base), Theme::surfaceWarm());
}

VORNELO_TEST_MAIN(EntryEditorTest)
#include "tst_entryeditor.moc"
