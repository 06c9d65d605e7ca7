/*
 * Clicks a DateStepper's buttons and checks the text it shows, the number of dateChanged signals
 * and the time of day it keeps. Each data row gives a start date, a signed number of presses and
 * the expected text, and one test body runs them all. The body ends with a date set from outside,
 * which must change the text but raise no signal.
 */
#include "support/TestMain.h"
#include "ui/DateStepper.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The compact date field: its text, and steps of one calendar day.
class TestDateStepper : public QObject
{
    Q_OBJECT

private slots:
    void stepsByCalendarDays_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("presses"); // negative: back
        QTest::addColumn<QString>("shown");
        QTest::newRow("text") << QDate(2025, 3, 5) << 0 << u"05-03-2025"_s;
        QTest::newRow("back over a month") << QDate(2026, 3, 1) << -1 << u"28-02-2026"_s;
        QTest::newRow("back over a year") << QDate(2026, 1, 1) << -1 << u"31-12-2025"_s;
        QTest::newRow("into a leap day") << QDate(2024, 2, 28) << 1 << u"29-02-2024"_s;
        QTest::newRow("no leap day") << QDate(2025, 2, 28) << 1 << u"01-03-2025"_s;
        // Five days on from 30 December are 31 December and then 1, 2, 3 and 4 January, so the
        // roll-over comes in the middle of the presses.
        QTest::newRow("many presses") << QDate(2026, 12, 30) << 5 << u"04-01-2027"_s;
    }

    void stepsByCalendarDays()
    {
        QFETCH(QDate, start);
        QFETCH(int, presses);
        QFETCH(QString, shown);
        const QTime time(15, 45);
        DateStepper stepper(QDateTime(start, time, Qt::LocalTime));
        stepper.show();
        // The spy starts after construction, so only the presses below are counted. The "text" row
        // has none and expects 0 signals.
        QSignalSpy changes(&stepper, &DateStepper::dateChanged);
        QPushButton* button = presses < 0 ? stepper.backButton() : stepper.forwardButton();
        for (int press = 0; press < std::abs(presses); ++press)
            QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(changes.size(), std::abs(presses));
        QCOMPARE(stepper.dateButton()->text(), shown);
        QCOMPARE(stepper.date().toLocalTime().time(), time); // the time of day stays
        // A change from the owner is shown and not reported back.
        stepper.setDate(QDateTime(QDate(2025, 3, 5), time, Qt::LocalTime));
        QCOMPARE(stepper.dateButton()->text(), u"05-03-2025"_s);
        QCOMPARE(changes.size(), std::abs(presses));
    }
};

VORNELO_TEST_MAIN(TestDateStepper)
#include "tst_datestepper.moc"
