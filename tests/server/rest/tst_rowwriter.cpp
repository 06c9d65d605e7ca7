/*
 * Runs the same SQL values through SQLite's json_object() and through RowWriter and compares the
 * resulting bytes. The data-driven test takes one value at a time, the last test a row of several
 * members appended to an array already begun. In both, single() fetches the expected text, while
 * the other side steps a bare SELECT and hands the statement to append(). The queries use literals
 * alone, so the database opened in initTestCase() needs no tables.
 */
#include "core/Database.h"
#include "rest/RowWriter.h"
#include "support/TestMain.h"

#include <QTemporaryDir>
#include <QTest>

// The JSON that RowWriter makes of a row, held against what SQLite's
// json_object() makes of the same values: the answers of reads with and
// without embedded rows must not differ in a byte.
class TestRowWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void matchesJsonObject_data();
    void matchesJsonObject();
    void writesSeveralMembersAndGrowsItsArray();

private:
    QByteArray single(const QString& sql) const;

    // Declared before the database, so the file is closed before its folder is removed.
    QTemporaryDir m_folder;
    std::unique_ptr<Database> m_db;
};

// A query without a row gives a marker that is no JSON, so the comparison fails visibly instead of
// matching an empty result.
QByteArray TestRowWriter::single(const QString& sql) const
{
    Statement statement = m_db->prepare(sql);
    return statement.step() ? statement.blob(0) : QByteArray("(no row)");
}

void TestRowWriter::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_db = std::make_unique<Database>(m_folder.filePath(QStringLiteral("writer.db")));
}

void TestRowWriter::matchesJsonObject_data()
{
    QTest::addColumn<QString>("value");     // an SQL expression
    QTest::addColumn<QString>("asSqlJson"); // the same value as json_object() takes it
    QTest::addColumn<RowWriter::Kind>("kind");

    // For these values one expression serves both sides, since json_object() takes them as they
    // are. JSON and boolean values need a separate spelling for each side and are added by hand
    // below.
    const auto plain = [](const char* name, const QString& value) {
        QTest::newRow(name) << value << value << RowWriter::Kind::plain;
    };
    plain("null", QStringLiteral("NULL"));
    plain("text", QStringLiteral("'Gamma ray'"));
    plain("non-ASCII text", QStringLiteral("'Épée 日本 🙂'"));
    plain("quotes and backslashes", QStringLiteral("'say \"hi\" \\ bye'"));
    plain("empty text", QStringLiteral("''"));
    QStringList controls;
    // Builds char(0) to char(31), joined into one text between 'a' and 'z'. A writer that stopped
    // at the zero character would lose everything after the 'a'.
    for (int code = 0; code < 0x20; ++code) {
        controls.append(QStringLiteral("char(%1)").arg(code));
    }
    plain("every control character",
          QStringLiteral("'a' || %1 || char(127) || 'z'").arg(controls.join(QStringLiteral(" || "))));
    plain("integer", QStringLiteral("42"));
    // The smallest 64-bit integer has no positive counterpart, so code that writes a minus sign
    // and then the negated value would overflow here.
    plain("negative integer", QStringLiteral("-9223372036854775808"));
    plain("largest integer", QStringLiteral("9223372036854775807"));
    // The expected digits of the reals come from SQLite at run time, so no number format is fixed
    // in this table.
    plain("real with a fraction", QStringLiteral("62.5"));
    // A real without a fraction must stay recognisable as a real: 50.0, not 50.
    plain("whole real", QStringLiteral("CAST(50 AS REAL)"));
    plain("tenth", QStringLiteral("0.1"));
    plain("small real", QStringLiteral("1.5e-7"));
    plain("large real", QStringLiteral("1e20"));
    plain("largest real", QStringLiteral("1.7976931348623157e308"));
    plain("negative zero", QStringLiteral("-0.0"));
    plain("many digits", QStringLiteral("123456789.123456789"));
    // json() strips the spaces, and the column then holds {"a":[1,2.5,"x"]}. The json kind has to
    // put that text in as it is, where the plain kind would quote it as a string.
    QTest::newRow("json object") << QStringLiteral("json(' { \"a\" : [1, 2.5, \"x\"] } ')")
                                 << QStringLiteral("json(' { \"a\" : [1, 2.5, \"x\"] } ')")
                                 << RowWriter::Kind::json;
    QTest::newRow("json null") << QStringLiteral("json(NULL)") << QStringLiteral("json(NULL)")
                               << RowWriter::Kind::json;
    // SQLite has no boolean type, so the column holds 1 and json_object() would write 1; the
    // expected side therefore needs json('true').
    QTest::newRow("true") << QStringLiteral("1") << QStringLiteral("json('true')")
                          << RowWriter::Kind::boolean;
    QTest::newRow("false") << QStringLiteral("0") << QStringLiteral("json('false')")
                           << RowWriter::Kind::boolean;
    QTest::newRow("unknown") << QStringLiteral("NULL") << QStringLiteral("NULL") << RowWriter::Kind::boolean;
}

void TestRowWriter::matchesJsonObject()
{
    QFETCH(QString, value);
    QFETCH(QString, asSqlJson);
    QFETCH(RowWriter::Kind, kind);
    // The quotes and the space check that member names are escaped as well. The SQL text below
    // spells the same key, so the two must change together.
    const QString key = QStringLiteral("k \"1\"");
    const QByteArray expected = single(QStringLiteral("SELECT json_object('k \"1\"', %1)").arg(asSqlJson));
    RowWriter writer;
    writer.addMember(key, kind);
    Statement statement = m_db->prepare(QStringLiteral("SELECT %1").arg(value));
    // append() takes its values from the current row, so the statement has to be stepped first.
    QVERIFY(statement.step());
    QByteArray written;
    writer.append(written, statement);
    QCOMPARE(written, expected);
}

void TestRowWriter::writesSeveralMembersAndGrowsItsArray()
{
    RowWriter writer;
    writer.addMember(QStringLiteral("id"), RowWriter::Kind::plain);
    writer.addMember(QStringLiteral("title"), RowWriter::Kind::plain);
    writer.addMember(QStringLiteral("done"), RowWriter::Kind::boolean);
    // 3000 characters push the row far past the 16 bytes reserved below, so append() must enlarge
    // the array while writing.
    const QString title = QStringLiteral("'%1'").arg(QString(3000, QLatin1Char('x')));
    Statement statement = m_db->prepare(QStringLiteral("SELECT 7, %1, 0").arg(title));
    QVERIFY(statement.step());
    QByteArray written("[");
    written.reserve(16); // less than the row takes
    writer.append(written, statement);
    // The leading bracket must survive and nothing may follow the object: append() adds to the
    // array and leaves closing it to the caller.
    QCOMPARE(written,
             "[" + single(QStringLiteral("SELECT json_object('id', 7, 'title', %1, 'done', json('false'))")
                              .arg(title)));
}

VORNELO_TEST_GUILESS_MAIN(TestRowWriter)
#include "tst_rowwriter.moc"
