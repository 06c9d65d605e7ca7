#include "rest/PgError.h"
#include "rest/QueryGrammar.h"
#include "support/TestMain.h"

#include <QTest>

namespace {

// Writes a parsed select list back in the grammar's own notation.
QString written(const QList<SelectItem>& items)
{
    QStringList parts;
    for (const SelectItem& item : items) {
        if (item.kind == SelectItem::Kind::allColumns) {
            parts.append(QStringLiteral("*"));
            continue;
        }
        QString part = item.alias.isEmpty() ? item.name : item.alias + QLatin1Char(':') + item.name;
        if (!item.hint.isEmpty()) {
            part += QLatin1Char('!') + item.hint;
        }
        if (item.kind == SelectItem::Kind::embed) {
            part += QLatin1Char('(') + written(item.children) + QLatin1Char(')');
        }
        parts.append(part);
    }
    return parts.join(QLatin1Char(','));
}

QString written(const Filter& filter)
{
    QString text = filter.negated ? QStringLiteral("not.") : QString();
    if (filter.kind == Filter::Kind::condition) {
        text = filter.column + QLatin1Char('.') + text + filter.op + QLatin1Char('.');
        return text + (filter.op == QStringLiteral("in")
                           ? QLatin1Char('[') + filter.list.join(QLatin1Char('|')) + QLatin1Char(']')
                           : filter.operand);
    }
    QStringList members;
    for (const Filter& member : filter.members) {
        members.append(written(member));
    }
    return text + (filter.kind == Filter::Kind::any ? QStringLiteral("or") : QStringLiteral("and")) +
           QLatin1Char('(') + members.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString refusalOf(const std::function<void()>& parse)
{
    try {
        parse();
    } catch (const PgError& error) {
        return error.code() + QLatin1Char(' ') + QString::number(error.status());
    }
    return QStringLiteral("accepted");
}

} // namespace

// The query grammar on its own: select lists with embedding, filters with
// negation and logic groups, order terms, and what it refuses.
class TestRestGrammar : public QObject
{
    Q_OBJECT

private slots:
    void select_data();
    void select();
    void filter_data();
    void filter();
    void order_data();
    void order();
    void refuses_data();
    void refuses();
    void splitsReservedItemsFromFilters();
};

void TestRestGrammar::select_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parsed");
    QTest::newRow("all") << "*"
                         << "*";
    QTest::newRow("columns") << "id,title"
                             << "id,title";
    QTest::newRow("spaces") << " id , title "
                            << "id,title";
    QTest::newRow("alias") << "key:id"
                           << "key:id";
    QTest::newRow("embed") << "id,invoice:invoices(status)"
                           << "id,invoice:invoices(status)";
    QTest::newRow("nested embed") << "id,time_entry_id,invoice:invoices(status),entry:time_entries(task_id,"
                                     "task:tasks(project_id,billing))"
                                  << "id,time_entry_id,invoice:invoices(status),entry:time_entries(task_id,"
                                     "task:tasks(project_id,billing))";
    QTest::newRow("embed with all columns") << "*,tasks(*)"
                                            << "*,tasks(*)";
    QTest::newRow("eight levels and 32 embeds")
        << QStringLiteral("a(b(c(d(e(f(g(h(id)))))))),") +
               QStringList(24, QStringLiteral("t:teams(id)")).join(u',')
        << QStringLiteral("a(b(c(d(e(f(g(h(id)))))))),") +
               QStringList(24, QStringLiteral("t:teams(id)")).join(u',');
    QTest::newRow("foreign key hint") << "task:tasks!task_id(id)"
                                      << "task:tasks!task_id(id)";
}

void TestRestGrammar::select()
{
    QFETCH(QString, text);
    QFETCH(QString, parsed);
    QCOMPARE(written(QueryGrammar::parseSelect(text)), parsed);
}

void TestRestGrammar::filter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("parsed");
    QTest::newRow("eq") << "id"
                        << "eq.5"
                        << "and(id.eq.5)";
    QTest::newRow("value with dots") << "started_at"
                                     << "eq.2026-12-13T06:49:19.5+00:00"
                                     << "and(started_at.eq.2026-12-13T06:49:19.5+00:00)";
    QTest::newRow("negated") << "started_at"
                             << "not.is.null"
                             << "and(started_at.not.is.null)";
    QTest::newRow("is upper case") << "done"
                                   << "is.TRUE"
                                   << "and(done.is.true)";
    QTest::newRow("in with quotes") << "name"
                                    << "in.(a,\"b,c\",\"d\\\"e\")"
                                    << "and(name.in.[a|b,c|d\"e])";
    QTest::newRow("empty in") << "id"
                              << "in.()"
                              << "and(id.in.[])";
    QTest::newRow("quotes stay outside groups") << "name"
                                                << "eq.\"x\""
                                                << "and(name.eq.\"x\")";
    QTest::newRow("or") << "or"
                        << "(status.neq.in_progress,started_at.is.null)"
                        << "and(or(status.neq.in_progress,started_at.is.null))";
    QTest::newRow("nested groups") << "or"
                                   << "(a.eq.1,and(b.gt.2,c.not.is.null),not.or(d.in.(1,2),e.eq.\"x,y\"))"
                                   << "and(or(a.eq.1,and(b.gt.2,c.not.is.null),not.or(d.in.[1|2],e.eq.x,y)))";
    QTest::newRow("not.and") << "not.and"
                             << "(a.eq.1,b.eq.2)"
                             << "and(not.and(a.eq.1,b.eq.2))";
}

void TestRestGrammar::filter()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, parsed);
    QCOMPARE(written(QueryGrammar::parse({{name, value}}).where), parsed);
}

void TestRestGrammar::order_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parsed");
    QTest::newRow("plain") << "name"
                           << "name asc default";
    QTest::newRow("two columns") << "issued_at.desc,created_at.desc"
                                 << "issued_at desc default|created_at desc default";
    QTest::newRow("nulls") << "due_date.asc.nullsfirst,id.nullslast"
                           << "due_date asc first|id asc last";
}

void TestRestGrammar::order()
{
    QFETCH(QString, text);
    QFETCH(QString, parsed);
    QStringList terms;
    for (const OrderTerm& term : QueryGrammar::parseOrder(text)) {
        terms.append(QStringLiteral("%1 %2 %3")
                         .arg(term.column, term.descending ? QStringLiteral("desc") : QStringLiteral("asc"),
                              !term.nullsFirst
                                  ? QStringLiteral("default")
                                  : (*term.nullsFirst ? QStringLiteral("first") : QStringLiteral("last"))));
    }
    QCOMPARE(terms.join(QLatin1Char('|')), parsed);
}

void TestRestGrammar::refuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("empty select") << "select"
                                  << "";
    QTest::newRow("trailing comma") << "select"
                                    << "id,";
    QTest::newRow("unclosed embed") << "select"
                                    << "id,invoice:invoices(status";
    QTest::newRow("empty embed") << "select"
                                 << "invoices()";
    QTest::newRow("cast") << "select"
                          << "id::text";
    QTest::newRow("json path") << "select"
                               << "billing->model";
    QTest::newRow("hint without embed") << "select"
                                        << "id!x";
    QTest::newRow("no operator") << "id"
                                 << "5";
    QTest::newRow("unknown operator") << "id"
                                      << "is_not.5";
    QTest::newRow("unsupported operator") << "tags"
                                          << "cs.{a}";
    QTest::newRow("operator modifier") << "id"
                                       << "eq(any).{1,2}";
    QTest::newRow("is with other words") << "id"
                                         << "is.nothing";
    QTest::newRow("in without parentheses") << "id"
                                            << "in.1,2";
    QTest::newRow("unbalanced group") << "or"
                                      << "(a.eq.1,b.eq.(2)";
    QTest::newRow("empty group") << "or"
                                 << "()";
    QTest::newRow("group member without operator") << "or"
                                                   << "(a)";
    QTest::newRow("order direction twice") << "order"
                                           << "id.asc.desc";
    QTest::newRow("order on an embed") << "order"
                                       << "invoice(status).desc";
    QTest::newRow("negative limit") << "limit"
                                    << "-1";
    QTest::newRow("limit not a number") << "limit"
                                        << "ten";
    QTest::newRow("offset with sign") << "offset"
                                      << "+3";
    QTest::newRow("filter on an embed") << "invoice.status"
                                        << "eq.void";
    QTest::newRow("upsert columns") << "on_conflict"
                                    << "id";
    // Deep enough to overflow the stack of a sanitized build, were it parsed by recursion.
    QTest::newRow("embeds nested past the depth")
        << "select" << QString(8000, QLatin1Char('a')).replace(QStringLiteral("a"), QStringLiteral("a("));
    QTest::newRow("nine levels of embeds") << "select"
                                           << "a(b(c(d(e(f(g(h(i(id)))))))))";
    QString wide = QStringLiteral("id");
    for (int i = 0; i < 33; ++i)
        wide += QStringLiteral(",t%1:teams(id)").arg(i);
    QTest::newRow("too many embeds") << "select" << wide;
    QString fanned = QStringLiteral("id");
    for (int i = 0; i < 5; ++i)
        fanned = QStringLiteral("id,a(%1),b(%1)").arg(fanned);
    QTest::newRow("too many embeds in a tree") << "select" << fanned;
}

void TestRestGrammar::refuses()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QCOMPARE(refusalOf([&] { QueryGrammar::parse({{name, value}}); }), QStringLiteral("PGRST100 400"));
}

void TestRestGrammar::splitsReservedItemsFromFilters()
{
    const RowQuery query = QueryGrammar::parse({{QStringLiteral("select"), QStringLiteral("id")},
                                                {QStringLiteral("task_id"), QStringLiteral("not.is.null")},
                                                {QStringLiteral("order"), QStringLiteral("id.asc")},
                                                {QStringLiteral("limit"), QStringLiteral("1000")},
                                                {QStringLiteral("offset"), QStringLiteral("2000")}});
    QCOMPARE(written(query.select), QStringLiteral("id"));
    QCOMPARE(written(query.where), QStringLiteral("and(task_id.not.is.null)"));
    QCOMPARE(query.order.size(), 1);
    QCOMPARE(query.limit, 1000);
    QCOMPARE(query.offset, 2000);
    QVERIFY(!QueryGrammar::parse({{QStringLiteral("select"), QStringLiteral("*")}}).hasFilters());
}

VORNELO_TEST_GUILESS_MAIN(TestRestGrammar)
#include "tst_restgrammar.moc"
