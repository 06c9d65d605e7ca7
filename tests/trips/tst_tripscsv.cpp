/*
 * Builds the kilometre log from hand-made trips and checks the text by parsing it again. Most
 * tests take one route: tripsCsvTrip makes a finished trip, the test changes a few fields, rowOf
 * turns it into text with TripsCSV::build and hands that to readCsv, and the cells are compared by
 * column number. The shared names and the Amsterdam time zone are constant members, so the tests
 * do not depend on each other's order. The header, the file name and the bytes on disk are checked
 * directly.
 */
#include "support/TestMain.h"
#include "trips/TripsCSV.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Reads CSV text as RFC 4180 describes it, with ";" between cells. Fails the
// test on a stray quote, so a cell that was not written properly shows.
QList<QStringList> readCsv(const QString& text)
{
    // Three levels build up together: characters go into the cell, cells into the row, rows into
    // the result. A separator or line end counts only outside quotes, so a quoted cell may hold
    // ";" and line breaks.
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // A doubled quote inside a quoted cell stands for one quote. The second is skipped, or
            // it would be taken for the end of the cell: "The ""big"" one" in quotes reads as The
            // "big" one.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            if (!cell.isEmpty() || wasQuoted)
                qWarning("quote inside an unquoted cell at %lld", qlonglong(i));
            quoted = wasQuoted = true;
        } else if (c == u';') {
            row.append(cell);
            cell.clear();
            // Only CR and LF together end a row. Outside quotes a lone CR or LF falls through to
            // the last branch and becomes part of the cell.
            wasQuoted = false;
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            row.append(cell);
            rows.append(row);
            row.clear();
            cell.clear();
            wasQuoted = false;
            ++i;
        } else {
            cell += c;
        }
    }
    // Text that does not end with a line end gets an extra marker cell, so its last row has one
    // cell too many and a comparison of the row or its size fails. Empty text gives no rows at
    // all.
    if (quoted || !row.isEmpty() || !cell.isEmpty())
        rows.append(row << cell << u"<unterminated>"_s);
    return rows;
}

// The trip ends at the moment it starts, which is enough to count as finished. A test that needs a
// running trip has to reset ended_at.
Trip tripsCsvTrip(const QString& id, const QString& start, qint64 metres)
{
    Trip t;
    t.id = id;
    t.started_at = start;
    t.ended_at = start;
    t.distance_m = metres;
    t.mode = u"car"_s;
    t.kind = u"business"_s;
    t.billable = true;
    return t;
}

} // namespace

// The kilometre log, read back as a spreadsheet would read it.
class TripsCsvTest : public QObject
{
    Q_OBJECT

private:
    // The project name holds the separator and the client name begins like a formula, so quoting
    // and the formula guard are also tested on looked-up names, not just on text typed into the
    // trip.
    const TripsCSV::Names english = TripsCSV::Names::localized(u"en"_s, {{u"p1"_s, u"Acme; site"_s}},
                                                               {{u"c1"_s, u"=HYPERLINK(\"http://x\")"_s}});
    const QTimeZone amsterdam{"Europe/Amsterdam"};

    // The one trip row of the log of `t`.
    QStringList rowOf(const Trip& t)
    {
        const QList<QStringList> rows = readCsv(TripsCSV::build({t}, english, amsterdam));
        // Two rows are the header and the trip. Any other number comes back as a single cell such
        // as "<1 rows>", so the failed comparison shows what went wrong instead of reading past
        // the list.
        return rows.size() == 2 ? rows[1] : QStringList{u"<%1 rows>"_s.arg(rows.size())};
    }

private slots:
    void headerAndLineEnds()
    {
        // No trips still give a header with its line end. The whole text is compared, which also
        // fixes the order of the columns that other tests address by number.
        const QString text = TripsCSV::build({}, english, amsterdam);
        QCOMPARE(text,
                 u"Date;Departure;Arrival;From;To;Km;Travel by;Type;Project;Client;Purpose;Charged\r\n"_s);
        const QStringList dutch = TripsCSV::Names::localized(u"nl"_s, {}, {}).header;
        QCOMPARE(dutch.size(), 12);
        QCOMPARE(dutch.first(), u"Datum"_s);
    }

    void cellsComeBackAsWritten_data()
    {
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("read");
        QTest::newRow("plain") << u"Meeting"_s << u"Meeting"_s;
        QTest::newRow("comma") << u"Meeting, lunch"_s << u"Meeting, lunch"_s;
        QTest::newRow("semicolon") << u"Meeting; lunch"_s << u"Meeting; lunch"_s;
        QTest::newRow("quotes") << u"The \"big\" one"_s << u"The \"big\" one"_s;
        QTest::newRow("line breaks") << u"Day one\r\nday two\nend"_s << u"Day one\r\nday two\nend"_s;
        // From here to the carriage return row, the first character could make a spreadsheet
        // evaluate the cell, so an apostrophe is expected in front. The last row shows that such a
        // sign further on changes nothing.
        QTest::newRow("formula") << u"=SUM(A1:A9)"_s << u"'=SUM(A1:A9)"_s;
        QTest::newRow("plus") << u"+31 6 1234"_s << u"'+31 6 1234"_s;
        QTest::newRow("minus") << u"-5 km detour"_s << u"'-5 km detour"_s;
        QTest::newRow("at") << u"@client"_s << u"'@client"_s;
        QTest::newRow("tab") << u"\tcmd"_s << u"'\tcmd"_s;
        QTest::newRow("carriage return") << u"\r=1"_s << u"'\r=1"_s;
        QTest::newRow("formula sign later") << u"a=b"_s << u"a=b"_s;
    }
    void cellsComeBackAsWritten()
    {
        QFETCH(QString, purpose);
        QFETCH(QString, read);
        Trip t = tripsCsvTrip(u"t"_s, u"2026-03-05T08:00:00Z"_s, 1000);
        // The same text goes into Purpose (column 10) and From (column 3), so both free-text cells
        // must be written by the same rules.
        t.purpose = purpose;
        t.start_label = purpose;
        const QStringList row = rowOf(t);
        QCOMPARE(row.value(10), read);
        QCOMPARE(row.value(3), read);
        // Twelve cells show that no separator or line break in the text split the row.
        QCOMPARE(row.size(), 12);
    }

    void namesOfTheRow()
    {
        // Amsterdam is an hour ahead of UTC in early March, so 23:30 UTC on the 5th becomes 00:30
        // on the 6th, and the date column follows the local day. The end, 00:10:59.999 UTC,
        // becomes 01:10: seconds are cut off, not rounded.
        Trip t = tripsCsvTrip(u"t"_s, u"2026-03-05T23:30:00.250Z"_s, 12345);
        t.ended_at = u"2026-03-06T00:10:59.999+00:00"_s;
        t.project_id = u"p1"_s;
        t.client_id = u"c1"_s;
        t.end_label = u"Rotterdam"_s;
        QCOMPARE(rowOf(t), (QStringList{u"06-03-2026"_s, u"00:30"_s, u"01:10"_s, QString(), u"Rotterdam"_s,
                                        u"12,3"_s, u"Car"_s, u"Business"_s, u"Acme; site"_s,
                                        u"'=HYPERLINK(\"http://x\")"_s, QString(), u"Yes"_s}));
        // Values that cannot be resolved: an unknown project id leaves its cell empty, an unknown
        // mode is written as it stands, and an unreadable start empties both date and departure
        // while the arrival stays.
        t.project_id = u"gone"_s;
        t.mode = u"scooter"_s;
        t.kind = u"private"_s;
        t.started_at = u"yesterday"_s;
        QCOMPARE(rowOf(t).mid(0, 9), (QStringList{QString(), QString(), u"01:10"_s, QString(), u"Rotterdam"_s,
                                                  u"12,3"_s, u"scooter"_s, u"Private"_s, QString()}));
        // The trip is still marked billable here; being private is enough to make Charged "No".
        QCOMPARE(rowOf(t).value(11), u"No"_s);
    }

    void kilometres_data()
    {
        QTest::addColumn<qint64>("metres");
        QTest::addColumn<QString>("km");
        QTest::newRow("none") << qint64(0) << u"0,0"_s;
        QTest::newRow("below half") << qint64(12345) << u"12,3"_s;
        // A half rounds up: 12350 m is 12.35 km and becomes 12,4, while 12345 m stays at 12,3.
        // Negative distances become zero, and thousands get no grouping sign.
        QTest::newRow("half") << qint64(12350) << u"12,4"_s;
        QTest::newRow("negative") << qint64(-500) << u"0,0"_s;
        QTest::newRow("far") << qint64(1234567) << u"1234,6"_s;
    }
    void kilometres()
    {
        QFETCH(qint64, metres);
        QFETCH(QString, km);
        QCOMPARE(rowOf(tripsCsvTrip(u"t"_s, u"2026-03-05T08:00:00Z"_s, metres)).value(5), km);
    }

    void onlyFinishedTripsInOrderOfStart()
    {
        // The distances identify the trips in the result. Comparing the start texts would put 4,0
        // before 3,0, because "09:00" sorts before "10:00"; as moments both are 09:00 UTC, so they
        // keep the order of the input. The start without a time comes first, and the running trip
        // is left out.
        Trip running = tripsCsvTrip(u"running"_s, u"2026-03-01T08:00:00Z"_s, 1000);
        running.ended_at.reset();
        const QList<Trip> trips{
            tripsCsvTrip(u"late"_s, u"2026-03-05T10:00:00+01:00"_s, 3000), // 09:00 UTC
            running,
            tripsCsvTrip(u"early"_s, u"2026-03-05T08:30:00Z"_s, 1000),
            tripsCsvTrip(u"same"_s, u"2026-03-05T09:00:00Z"_s, 4000),
            tripsCsvTrip(u"unread"_s, u"2026-03-04"_s, 2000),
        };
        QStringList kms;
        for (const QStringList& row : readCsv(TripsCSV::build(trips, english, QTimeZone::utc())).mid(1))
            kms.append(row.value(5));
        QCOMPARE(kms, (QStringList{u"2,0"_s, u"1,0"_s, u"3,0"_s, u"4,0"_s}));
    }

    void fileNameCarriesTheUtcDay()
    {
        // Amsterdam is two hours ahead in May, so half past midnight on 1 May is 22:30 UTC on 30
        // April, and the name carries the earlier day.
        const QDateTime localMidnight(QDate(2026, 5, 1), QTime(0, 30), amsterdam);
        QCOMPARE(TripsCSV::fileName(localMidnight), u"vornelo-ritten-2026-04-30.csv"_s);
    }

    void fileIsWrittenWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"log.csv"_s);
        const QString text =
            TripsCSV::build({tripsCsvTrip(u"t"_s, u"2026-03-05T08:00:00Z"_s, 1000)}, english, amsterdam);
        QVERIFY(TripsCSV::write(path, text));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The three bytes are the UTF-8 byte order mark, by which spreadsheets recognise the
        // encoding. It is added by write, not by build, so it is cut off before the comparison.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(QString::fromUtf8(bytes.mid(3)), text);

        QString error;
        // The folder does not exist: write must report failure with an error text, not create the
        // folder.
        QVERIFY(!TripsCSV::write(dir.filePath(u"missing/log.csv"_s), text, &error));
        QVERIFY(!error.isEmpty());
    }
};

VORNELO_TEST_GUILESS_MAIN(TripsCsvTest)
#include "tst_tripscsv.moc"
