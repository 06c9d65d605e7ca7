/*
 * Checks the two ways dates are read: isoDate() turns a full timestamp into a UTC moment, and
 * DayKey converts between a moment and a yyyy-MM-dd day in a given time zone. Tables list the
 * accepted forms with their expected milliseconds since 1970, and the refused ones, which must
 * give no value instead of a guess. Zones are passed in explicitly, so the results don't depend on
 * the machine's own zone.
 */
#include "records/DayKey.h"
#include "records/IsoDate.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Builds the expected value from plain UTC fields, independently of the text parsing under test.
qint64 utcMs(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC).toMSecsSinceEpoch();
}

QTimeZone zone(const QByteArray& id)
{
    // Named zones come from the system's time zone data. Without it the run is aborted, since an
    // invalid zone would only produce misleading mismatches.
    const QTimeZone timeZone(id);
    if (!timeZone.isValid())
        qFatal("time zone %s is not installed", id.constData());
    return timeZone;
}

} // namespace

class TestDates : public QObject
{
    Q_OBJECT

private slots:
    void isoDateReadsTheBackendForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");

        // Most rows below write this same second in another form, so they differ only in the
        // fraction added.
        const qint64 base = utcMs(2026, 12, 13, 6, 49, 19);
        QTest::newRow("milliseconds and Z") << u"2026-12-13T06:49:19.123Z"_s << base + 123;
        QTest::newRow("no fraction and Z") << u"2026-12-13T06:49:19Z"_s << base;
        // Six fraction digits are accepted, but a QDateTime holds milliseconds, so .123456 comes
        // back as 123.
        QTest::newRow("backend's microseconds") << u"2026-12-13T06:49:19.123456+00:00"_s << base + 123;
        // The fraction is a decimal part, so .5 means 500 ms and not 5. Taking off the two hours
        // turns 08:49:19 into 06:49:19 UTC.
        QTest::newRow("one fraction digit and offset") << u"2026-12-13T08:49:19.5+02:00"_s << base + 500;
        // A negative offset is added back, minutes included: 01:19:19 plus 5:30 is 06:49:19.
        QTest::newRow("negative half-hour offset") << u"2026-12-13T01:19:19-05:30"_s << base;
        QTest::newRow("blank instead of T, offset") << u"2026-12-13 06:49:19+00:00"_s << base;
        QTest::newRow("blank instead of T, Z") << u"2026-12-13 06:49:19Z"_s << base;
        QTest::newRow("leap day") << u"2024-02-29T00:00:00Z"_s << utcMs(2024, 2, 29, 0, 0, 0);
        QTest::newRow("before 1970") << u"1969-12-31T23:59:59.999Z"_s << qint64(-1);
        QTest::newRow("offset crosses the year")
            << u"2026-12-31T23:30:00-01:00"_s << utcMs(2027, 1, 1, 0, 30, 0);
    }

    void isoDateReadsTheBackendForms()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        const std::optional<QDateTime> moment = isoDate(text);
        QVERIFY(moment.has_value());
        QCOMPARE(moment->toMSecsSinceEpoch(), expected);
        // The moment must be held in UTC even when the text carried another offset.
        QCOMPARE(moment->timeSpec(), Qt::UTC);
    }

    void isoDateRefusesEverythingElse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("leading blank") << u" 2026-12-13T06:49:19Z"_s;
        QTest::newRow("trailing blank") << u"2026-12-13T06:49:19Z "_s;
        QTest::newRow("no zone") << u"2026-12-13T06:49:19"_s;
        QTest::newRow("no zone, fraction") << u"2026-12-13T06:49:19.123"_s;
        QTest::newRow("date only") << u"2026-12-13"_s;
        QTest::newRow("point without digits") << u"2026-12-13T06:49:19.Z"_s;
        // The form with a blank is accepted only without a fraction; the same text with T and
        // these digits would pass.
        QTest::newRow("fraction with blank form") << u"2026-12-13 06:49:19.123+00:00"_s;
        QTest::newRow("zone without colon") << u"2026-12-13T06:49:19+0000"_s;
        QTest::newRow("zone hours only") << u"2026-12-13T06:49:19+00"_s;
        QTest::newRow("lower-case t") << u"2026-12-13t06:49:19Z"_s;
        QTest::newRow("lower-case z") << u"2026-12-13T06:49:19z"_s;
        QTest::newRow("no leap day") << u"2026-02-29T00:00:00Z"_s;
        QTest::newRow("day 31 of a 30-day month") << u"2026-04-31T00:00:00Z"_s;
        QTest::newRow("month 13") << u"2026-13-01T00:00:00Z"_s;
        // Qt's own ISO parser takes 24:00:00 as midnight of the following day, so this form needs
        // to be refused explicitly.
        QTest::newRow("hour 24") << u"2026-12-13T24:00:00Z"_s;
        QTest::newRow("second 60") << u"2026-12-13T23:59:60Z"_s;
        QTest::newRow("short year") << u"226-12-13T06:49:19Z"_s;
        QTest::newRow("single-digit month") << u"2026-1-13T06:49:19Z"_s;
        // The escape ends after four hex digits, so the year is a full-width 2 followed by 026.
        // Only ASCII digits count, although QChar::isDigit() accepts both.
        QTest::newRow("wide digits") << u"\uff12026-12-13T06:49:19Z"_s;
        QTest::newRow("offset hours 24") << u"2026-12-13T06:49:19+24:00"_s;
        QTest::newRow("two zones") << u"2026-12-13T06:49:19Z+00:00"_s;
        QTest::newRow("words") << u"yesterday"_s;
    }

    void isoDateRefusesEverythingElse()
    {
        QFETCH(QString, text);
        QCOMPARE(isoDate(text), std::nullopt);
    }

    void isoDateOfNothingIsNone() { QCOMPARE(isoDate(std::nullopt), std::nullopt); }

    void dayKeyOfAMomentDependsOnTheZone_data()
    {
        QTest::addColumn<QByteArray>("zoneId");
        QTest::addColumn<QString>("key");
        QTest::newRow("UTC") << "UTC"_ba << u"2026-12-13"_s;
        QTest::newRow("east of UTC") << "Asia/Tokyo"_ba << u"2026-12-14"_s;
        QTest::newRow("west of UTC") << "America/New_York"_ba << u"2026-12-13"_s;
    }

    void dayKeyOfAMomentDependsOnTheZone()
    {
        QFETCH(QByteArray, zoneId);
        QFETCH(QString, key);
        // At 23:30 UTC it is already 08:30 on the 14th in Tokyo, but 18:30 on the 13th in New
        // York.
        const QDateTime lateEvening = QDateTime::fromMSecsSinceEpoch(utcMs(2026, 12, 13, 23, 30, 0), Qt::UTC);
        QCOMPARE(DayKey::key(lateEvening, zone(zoneId)), key);
    }

    void dayKeyOfNoMomentIsEmpty() { QCOMPARE(DayKey::key(QDateTime(), QTimeZone::utc()), QString()); }

    void dayKeyStartsTheDayInTheZone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("zoneId");
        QTest::addColumn<qint64>("start");
        QTest::newRow("key in UTC") << u"2026-12-13"_s << "UTC"_ba << utcMs(2026, 12, 13, 0, 0, 0);
        // Amsterdam is one hour ahead of UTC in winter, so its day starts at 23:00 UTC the evening
        // before; in summer it is two hours, hence 22:00 in the next row.
        QTest::newRow("key in Amsterdam")
            << u"2026-12-13"_s << "Europe/Amsterdam"_ba << utcMs(2026, 12, 12, 23, 0, 0);
        QTest::newRow("summer in Amsterdam")
            << u"2026-07-01"_s << "Europe/Amsterdam"_ba << utcMs(2026, 6, 30, 22, 0, 0);
        // Only the first ten characters count. Converted as a moment, this text would be 09:59:59
        // UTC on the 14th and would give the wrong day.
        QTest::newRow("timestamp's date part wins")
            << u"2026-12-13T23:59:59-10:00"_s << "Europe/Amsterdam"_ba << utcMs(2026, 12, 12, 23, 0, 0);
    }

    void dayKeyStartsTheDayInTheZone()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, zoneId);
        QFETCH(qint64, start);
        const std::optional<QDateTime> day = DayKey::date(text, zone(zoneId));
        QVERIFY(day.has_value());
        QCOMPARE(day->toMSecsSinceEpoch(), start);
        // Going back from the start of the day must give the same key, provided both directions
        // use the same zone. left(10) cuts the timestamp row down to its date.
        QCOMPARE(DayKey::key(*day, zone(zoneId)), text.left(10));
    }

    void dayKeyRefusesWhatIsNoKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("short") << u"2026-12-1"_s;
        QTest::newRow("single-digit month") << u"2026-1-13"_s;
        QTest::newRow("slashes") << u"2026/12/13"_s;
        // Days that don't exist are refused, not rolled over into March.
        QTest::newRow("no such day") << u"2026-02-30"_s;
        QTest::newRow("month zero") << u"2026-00-10"_s;
        // QDate has no year 0, so this has the right shape but is no valid date.
        QTest::newRow("year zero") << u"0000-01-01"_s;
        QTest::newRow("leading blank") << u" 2026-12-13"_s;
    }

    void dayKeyRefusesWhatIsNoKey()
    {
        QFETCH(QString, text);
        QCOMPARE(DayKey::date(text, QTimeZone::utc()), std::nullopt);
    }
};

VORNELO_TEST_GUILESS_MAIN(TestDates)
#include "tst_dates.moc"
