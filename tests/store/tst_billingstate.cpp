/*
 * Decodes JSON text into rows of billed time entries and invoice lines, passes them to the free
 * function billingState and checks the state it derives: which entries are reserved, which tasks
 * and pool projects count as billed, and how much money stands on each. The rows go through their
 * own fromJson, so decoding is tested together with the derivation. Each slot ending in _data
 * fills a table, and Qt Test runs the slot of the same name once per table row. The last pair
 * checks how isMissingPoolColumn sorts errors, with exceptions built by hand.
 */
#include "backend/SupabaseError.h"
#include "records/Json.h"
#include "store/AppStore.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Decodes each element through the row type's own fromJson and lets its exception pass, which
// rowWithoutRequiredFieldFailsToRead depends on. Text that is not a JSON array gives an empty list
// without an error, so a typo in a table row looks like "no rows" and shows up as a failed
// comparison at most.
template <typename Row>
QList<Row> rows(const char* json)
{
    QList<Row> read;
    for (const QJsonValue& row : QJsonDocument::fromJson(json).array())
        read.append(Row::fromJson(row));
    return read;
}

// Splits at spaces, so "t1 t3" gives two ids; empty parts are dropped, so doubled spaces add no
// blank id.
QStringList ids(const char* spaced)
{
    return QString::fromLatin1(spaced).split(u' ', Qt::SkipEmptyParts);
}

// Expected ids are compared as sets: their order in the table and repeated ids make no difference.
QSet<QString> set(const QStringList& ids)
{
    return QSet<QString>(ids.cbegin(), ids.cend());
}

} // namespace

class BillingStateTest : public QObject
{
    Q_OBJECT

private slots:
    void billingState_data();
    void billingState();
    void billedMoneyOfValidInvoices();
    void rowWithoutRequiredFieldFailsToRead();
    void missingPoolColumn_data();
    void missingPoolColumn();
};

void BillingStateTest::billingState_data()
{
    // The first two columns are the input as JSON arrays, the other three the ids expected in
    // reserved, prior.tasks and prior.poolProjects.
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QStringList>("reserved");
    QTest::addColumn<QStringList>("tasks");
    QTest::addColumn<QStringList>("pools");

    const QByteArray none = "[]";
    // Reserving and counting are separate: the void invoice takes t1 and p1 out of what was
    // billed, while e1 stays reserved.
    QTest::newRow("entry on a void invoice: reserved only")
        << QByteArray(R"([{"id":"l1","time_entry_id":"e1","invoice":{"status":"void"},
                         "entry":{"task_id":"t1","task":{"project_id":"p1","billing":null}}}])")
        << none << ids("e1") << QStringList{} << QStringList{};
    // For an entry, a null invoice is treated like a valid one. A line with a null invoice is
    // dropped instead, as a later row shows, so the two cases can't share one check.
    QTest::newRow("entry whose invoice came back empty counts")
        << QByteArray(R"([{"time_entry_id":"e1","invoice":null,
                         "entry":{"task_id":"t1","task":{"project_id":"p1"}}}])")
        << none << ids("e1") << ids("t1") << ids("p1");
    // With no entry there is no task id to count, but e1 comes from the outer row and is reserved
    // all the same.
    QTest::newRow("entry without its entry row")
        << QByteArray(R"([{"time_entry_id":"e1","invoice":{"status":"sent"},"entry":null}])") << none
        << ids("e1") << QStringList{} << QStringList{};
    // A task with a model of its own is not billed through its project's pool, so t1 counts and p1
    // doesn't.
    QTest::newRow("entry of a task with its own model")
        << QByteArray(R"([{"time_entry_id":"e1","invoice":{"status":"paid"},
                         "entry":{"task_id":"t1","task":{"project_id":"p1","billing":{"model":"fixed"}}}}])")
        << none << ids("e1") << ids("t1") << QStringList{};
    QTest::newRow("line whose invoice came back empty is ignored")
        << none
        << QByteArray(
               R"([{"task_id":"t1","pool_project_id":"p2","task":{"project_id":"p1"},"invoice":null}])")
        << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("line on a void invoice is ignored")
        << none << QByteArray(R"([{"task_id":"t1","pool_project_id":"p2","task":{"project_id":"p1"},
                         "invoice":{"status":"void"}}])")
        << QStringList{} << QStringList{} << QStringList{};
    // The line names no task, so the pool project is all it can count; the task id must be read as
    // absent and not as an empty id in the set.
    QTest::newRow("pool line on a sent invoice")
        << none << QByteArray(R"([{"task_id":null,"pool_project_id":"p1","invoice":{"status":"sent"}}])")
        << QStringList{} << QStringList{} << ids("p1");
    QTest::newRow("task line with the model hourly")
        << none
        << QByteArray(
               R"([{"task_id":"t1","task":{"project_id":"p1","billing":{"model":"hourly","unit_price":80}},
                         "invoice":{"status":"sent"}}])")
        << QStringList{} << ids("t1") << QStringList{};
    // A follow-up bills time alone: its lines and time entries leave its units
    // as they were, so that voiding the invoice that billed them whole makes
    // their one-off parts due again. Lines saved before that was kept count.
    QTest::newRow("follow-up lines and their entries count nothing")
        << QByteArray(R"([{"time_entry_id":"e1","invoice_id":"i2","invoice":{"status":"sent"},
                         "entry":{"task_id":"t1","task":{"project_id":"p1"}}}])")
        << QByteArray(R"([{"invoice_id":"i2","task_id":"t1","pool_project_id":"p1","one_offs":false,
                         "task":{"project_id":"p1"},"invoice":{"status":"sent"}},
                        {"invoice_id":"i2","task_id":"t2","one_offs":true,
                         "task":{"project_id":"p2","billing":{"model":"fixed"}},"invoice":{"status":"sent"}}])")
        << ids("e1") << ids("t2") << QStringList{};
    // One line can count twice over: t1 by its task_id and p1 by its pool_project_id.
    QTest::newRow("lines that bill their unit whole count")
        << none << QByteArray(R"([{"invoice_id":"i1","task_id":"t1","pool_project_id":"p1","one_offs":true,
                         "task":{"project_id":"p1"},"invoice":{"status":"paid"}}])")
        << QStringList{} << ids("t1") << ids("p1");
    // The line of i1 falls away with its void invoice. The line of i2 has one_offs false, which
    // silences both itself and entry e2 on the same invoice_id, so e2 is reserved and nothing
    // counts as billed.
    QTest::newRow("the whole unit on a void invoice and its follow-up on a valid one")
        << QByteArray(R"([{"time_entry_id":"e2","invoice_id":"i2","invoice":{"status":"sent"},
                         "entry":{"task_id":"t1","task":{"project_id":"p1"}}}])")
        << QByteArray(R"([{"invoice_id":"i1","task_id":"t1","pool_project_id":"p1","one_offs":true,
                         "task":{"project_id":"p1"},"invoice":{"status":"void"}},
                        {"invoice_id":"i2","task_id":"t1","pool_project_id":"p1","one_offs":false,
                         "task":{"project_id":"p1"},"invoice":{"status":"sent"}}])")
        << ids("e2") << QStringList{} << QStringList{};
    // The line of i3 has no one_offs field, and absent must not be read as false: the line still
    // counts t3 and p3, and the entry on that invoice still counts t1 and p1.
    QTest::newRow("entries of an invoice saved before the lines told")
        << QByteArray(R"([{"time_entry_id":"e1","invoice_id":"i3","invoice":{"status":"sent"},
                         "entry":{"task_id":"t1","task":{"project_id":"p1"}}}])")
        << QByteArray(R"([{"invoice_id":"i3","task_id":"t3","task":{"project_id":"p3"},
                         "invoice":{"status":"sent"}}])")
        << ids("e1") << ids("t1 t3") << ids("p1 p3");
    // Values that give the task no usable model: an unknown name, a number as the name, an empty
    // object, null, and two that aren't objects. Each must decode without throwing and leave the
    // task in its project's pool, so p1 counts although the line has no pool_project_id.
    const char* poolBillings[] = {
        R"({"model":"weekly"})", R"({"model":3})", "{}", "null", "[]", R"("hourly")"};
    for (const char* billing : poolBillings) {
        QTest::addRow("task line with billing %s counts its project's pool", billing)
            << none
            << (QByteArray(R"([{"task_id":"t1","task":{"project_id":"p1","billing":)") + billing +
                R"(},"invoice":{"status":"draft"}}])")
            << QStringList{} << ids("t1") << ids("p1");
    }
    // The status is compared exactly, so another letter case or a trailing space makes it a valid
    // invoice. The entry brings t1 and the line t2; neither gives a project, so no pool counts.
    for (const char* status : {"Void", "void "}) {
        QTest::addRow("status '%s' is not void", status)
            << (QByteArray(R"([{"time_entry_id":"e1","invoice":{"status":")") + status +
                R"("},"entry":{"task_id":"t1"}}])")
            << (QByteArray(R"([{"task_id":"t2","invoice":{"status":")") + status + R"("}}])") << ids("e1")
            << ids("t1 t2") << QStringList{};
    }
}

void BillingStateTest::billingState()
{
    QFETCH(QByteArray, entries);
    QFETCH(QByteArray, lines);
    QFETCH(QStringList, reserved);
    QFETCH(QStringList, tasks);
    QFETCH(QStringList, pools);

    // The leading :: is needed: inside this class the plain name means the slot itself, which
    // hides the free function.
    const BillingState state = ::billingState(rows<BilledEntryRow>(entries), rows<BilledLineRow>(lines));
    QCOMPARE(state.reserved, set(reserved));
    QCOMPARE(state.prior.tasks, set(tasks));
    QCOMPARE(state.prior.poolProjects, set(pools));
}

// What valid invoices bill, line by line: a task's lines (follow-ups too) on
// the task, a pool's lines that name no task on its project; void invoices,
// lines whose invoice came back empty and travel lines nowhere.
void BillingStateTest::billedMoneyOfValidInvoices()
{
    // The amounts for t1 add up to 210 + 140 = 350. The 210 also names pool p1 but is booked on
    // the task alone, which leaves 150 for p1. The 8.5 names neither a task nor a pool and appears
    // in no total.
    const BillingState state = ::billingState({}, rows<BilledLineRow>(R"([
        {"task_id":"t1","pool_project_id":"p1","one_offs":true,"amount":210,"invoice":{"status":"sent"}},
        {"task_id":null,"pool_project_id":"p1","one_offs":true,"amount":150,"invoice":{"status":"sent"}},
        {"task_id":"t1","pool_project_id":"p1","one_offs":false,"amount":140,"invoice":{"status":"paid"}},
        {"task_id":"t1","amount":999,"invoice":{"status":"void"}},
        {"task_id":null,"pool_project_id":"p1","amount":999,"invoice":null},
        {"task_id":"t2","amount":12.5,"invoice":{"status":"draft"}},
        {"task_id":null,"amount":8.5,"invoice":{"status":"sent"}}])"));
    // The hashes compare doubles exactly, which holds here because these amounts and their sums
    // have exact binary values. Amounts such as 0.1 could fail through rounding alone.
    QCOMPARE(state.money.byTask, (QHash<QString, double>{{u"t1"_s, 350}, {u"t2"_s, 12.5}}));
    QCOMPARE(state.money.byPool, (QHash<QString, double>{{u"p1"_s, 150}}));
}

void BillingStateTest::rowWithoutRequiredFieldFailsToRead()
{
    // A null in a required field must throw and not turn into an empty id. In the second case the
    // invoice is present but its status is null, unlike a null invoice, which the rows above
    // accept.
    QVERIFY_THROWS_EXCEPTION(Json::DecodeError, rows<BilledEntryRow>(R"([{"time_entry_id":null}])"));
    QVERIFY_THROWS_EXCEPTION(Json::DecodeError,
                             rows<BilledLineRow>(R"([{"task_id":"t1","invoice":{"status":null}}])"));
}

void BillingStateTest::missingPoolColumn_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<bool>("missing");

    // Packs an HTTP error into an exception_ptr without throwing it, so that errors of different
    // types fit into one column.
    const auto http = [](qint64 status, const char* body) {
        return std::make_exception_ptr(SupabaseError::httpStatus(status, QString::fromUtf8(body)));
    };
    // The code alone decides here, since the message doesn't name the pool column.
    QTest::newRow("undefined column code") << http(400, R"({"code":"42703","message":"column x"})") << true;
    // With a different code, the text decides: it holds both the column's name and "does not
    // exist". The next two rows each lack one of these and must answer false.
    QTest::newRow("body names the column")
        << http(400, R"({"code":"PGRST100","message":"column invoice_lines.pool_project_id does not exist"})")
        << true;
    QTest::newRow("other code, other column")
        << http(400, R"({"code":"PGRST100","message":"column foo does not exist"})") << false;
    QTest::newRow("column named without 'does not exist'")
        << http(500, R"({"message":"pool_project_id is broken"})") << false;
    // Errors that carry no HTTP answer, here a decoding error and a refused connection, must
    // answer false and not throw out of the check.
    QTest::newRow("decoding error") << std::make_exception_ptr(SupabaseError::decoding(QStringLiteral("x")))
                                    << false;
    QTest::newRow("no answer") << std::make_exception_ptr(TransferError(QNetworkReply::ConnectionRefusedError,
                                                                        QStringLiteral("refused")))
                               << false;
}

void BillingStateTest::missingPoolColumn()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(bool, missing);
    QCOMPARE(isMissingPoolColumn(error), missing);
}

VORNELO_TEST_GUILESS_MAIN(BillingStateTest)
#include "tst_billingstate.moc"
