/*
 * Checks the figures and texts behind the earnings cards: donut slices, bar shares, the limit of
 * eight entries, and the subtitle, menu and status label of an invoice. Small builders make the
 * input and fill in only the fields a case needs. Project rows get their ids from their position,
 * so an expected id also tells which row it came from. The menu rows are put together from shared
 * items, and whole lists are compared, so the order and the number of dividers count as much as
 * the titles.
 */
#include "PricingTypes.h"
#include "earnings/EarningsCharts.h"
#include "earnings/RecentInvoices.h"
#include "support/TestMain.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using EarningsFigures::ProjectEarn;
using Item = RecentInvoices::MenuItem;

// Qt Test carries column values through Qt's meta-type system. The macro has to stand outside any
// namespace, so it can't move into the unnamed one below.
Q_DECLARE_METATYPE(EarningsCharts::BarShares)
Q_DECLARE_METATYPE(InvoiceStatus)

namespace {

// Ids count from 1 in list order: {300, 100} gives p1 with 300 and p2 with 100.
QList<ProjectEarn> rowsEarning(const QList<double>& earnings)
{
    QList<ProjectEarn> rows;
    for (qsizetype i = 0; i < earnings.size(); ++i) {
        ProjectEarn row;
        row.id = u"p"_s + QString::number(i + 1);
        row.earnings = earnings[i];
        rows.append(row);
    }
    return rows;
}

// The number doubles as the id, so numbers must differ where a case needs distinct invoices.
Invoice invoice(const QString& number, std::optional<QString> projectId, std::optional<QString> client)
{
    Invoice made;
    made.id = number;
    made.number = number;
    made.project_id = std::move(projectId);
    made.client_name = std::move(client);
    return made;
}

// Only status changes carry a target status; these three items leave it empty, and comparing whole
// items checks that too.
const Item divider{Item::Kind::divider, {}, {}};
const Item openWindow{Item::Kind::open, u"Open in factuur tab"_s, {}};
const Item voidItem{Item::Kind::voidInvoice, u"Void (release hours)"_s, {}};

// The title is read as UTF-8, and the target is the status the invoice gets, not the one it has.
Item change(const char* title, InvoiceStatus target)
{
    return {Item::Kind::status, QString::fromUtf8(title), target};
}

constexpr double earningsCardsNotANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

class EarningsCardsTest : public QObject
{
    Q_OBJECT

private slots:
    void donutSlices_data()
    {
        QTest::addColumn<QList<double>>("earnings");
        QTest::addColumn<QList<EarningsCharts::Slice>>("slices");

        // A slice holds the id, the start and the sweep in degrees: 300 of 400 sweeps 270, and the
        // next slice starts there with the remaining 90.
        QTest::newRow("shares of the whole ring, clockwise in row order")
            << QList<double>{300, 100} << QList<EarningsCharts::Slice>{{u"p1"_s, 0, 270}, {u"p2"_s, 270, 90}};
        // Only positive earnings make up the whole, here 100. Counting the -20 would shrink it to
        // 80 and stretch each 50 to 225 degrees, and the NaN would spoil the sum. Slices without a
        // sweep start where the previous one ended, so p4 and p5 stand at 360.
        QTest::newRow("rows without earnings keep their place but draw nothing")
            << QList<double>{50, 0, 50, -20, earningsCardsNotANumber}
            << QList<EarningsCharts::Slice>{{u"p1"_s, 0, 180},
                                            {u"p2"_s, 180, 0},
                                            {u"p3"_s, 180, 180},
                                            {u"p4"_s, 360, 0},
                                            {u"p5"_s, 360, 0}};
        // The total is 0 here, so dividing by it would give NaN angles; each sweep has to be 0.
        QTest::newRow("nothing earned at all")
            << QList<double>{0, 0} << QList<EarningsCharts::Slice>{{u"p1"_s, 0, 0}, {u"p2"_s, 0, 0}};
    }

    void donutSlices()
    {
        QFETCH(QList<double>, earnings);
        QFETCH(QList<EarningsCharts::Slice>, slices);
        QCOMPARE(EarningsCharts::donutSlices(rowsEarning(earnings)), slices);
    }

    void rankingBar_data()
    {
        QTest::addColumn<double>("billed");
        QTest::addColumn<double>("unbilled");
        QTest::addColumn<EarningsCharts::BarShares>("shares");

        // The shares are parts of the sum: 30 of 120 is 0.25 and 90 of 120 is 0.75.
        QTest::newRow("a quarter billed") << 30.0 << 90.0 << EarningsCharts::BarShares{0.25, 0.75};
        QTest::newRow("nothing either way is an empty bar") << 0.0 << 0.0 << EarningsCharts::BarShares{0, 0};
        // The sum has no lower limit: even 0.001 is divided by itself and gives a full share.
        QTest::newRow("a tenth of a cent fills the bar") << 0.0 << 0.001 << EarningsCharts::BarShares{0, 1};
        // The -10 counts as 0 in the sum as well; 40 divided by a sum of 30 would draw past the
        // end of the bar.
        QTest::newRow("negative open money draws no open part")
            << 40.0 << -10.0 << EarningsCharts::BarShares{1, 0};
        QTest::newRow("billed money that is not a number draws no billed part")
            << earningsCardsNotANumber << 10.0 << EarningsCharts::BarShares{0, 1};
    }

    void rankingBar()
    {
        QFETCH(double, billed);
        QFETCH(double, unbilled);
        QFETCH(EarningsCharts::BarShares, shares);
        QCOMPARE(EarningsCharts::rankingBar(billed, unbilled), shares);
    }

    void rankingAndInvoiceCardsListAtMostEight()
    {
        // The parentheses matter: they make twelve entries of 10, while braces would make a list
        // of the two numbers 12 and 10.
        const QList<ProjectEarn> twelve = rowsEarning(QList<double>(12, 10.0));
        const QList<ProjectEarn> ranked = EarningsCharts::ranked(twelve);
        QCOMPARE(ranked.size(), 8);
        // All twelve earn the same, so p8 in last place shows that rows keep their given order and
        // the tail is cut.
        QCOMPARE(ranked.last().id, u"p8"_s);
        QCOMPARE(EarningsCharts::ranked(rowsEarning({5, 4})).size(), 2);

        QList<Invoice> nine;
        // Built from 2026-9 down to 2026-1. The list is expected back in the order given, so the
        // last one, 2026-1, is the one left out.
        for (int i = 9; i >= 1; --i)
            nine.append(invoice(u"2026-%1"_s.arg(i), std::nullopt, std::nullopt));
        const QList<Invoice> shown = RecentInvoices::shown(nine);
        QCOMPARE(shown.size(), 8);
        QCOMPARE(shown.first().number, u"2026-9"_s);
        QCOMPARE(shown.last().number, u"2026-2"_s);
    }

    void subtitle_data()
    {
        QTest::addColumn<std::optional<QString>>("projectId");
        QTest::addColumn<std::optional<QString>>("client");
        QTest::addColumn<QString>("subtitle");

        QTest::newRow("project and client")
            << std::optional(u"p1"_s) << std::optional(u"Acme"_s) << u"Project p1 · Acme"_s;
        // Two projects in the list share this id, and the name of the earlier one is used.
        QTest::newRow("the first project of that id")
            << std::optional(u"twice"_s) << std::optional<QString>() << u"First"_s;
        // A project that is not found adds nothing, and neither does a missing client, so no
        // separator is left behind.
        QTest::newRow("unknown project, no client")
            << std::optional(u"gone"_s) << std::optional<QString>() << QString();
        QTest::newRow("client only") << std::optional<QString>() << std::optional(u"Acme"_s) << u"Acme"_s;
        // What counts is whether a client name is set, not whether it has text, so the separator
        // stays at the end.
        QTest::newRow("an empty client name is still a name")
            << std::optional(u"p1"_s) << std::optional(QString()) << u"Project p1 · "_s;
    }

    void subtitle()
    {
        QFETCH(std::optional<QString>, projectId);
        QFETCH(std::optional<QString>, client);
        QFETCH(QString, subtitle);
        Project first = PricingCases::project(std::nullopt, std::nullopt, u"twice"_s);
        first.name = u"First"_s;
        // Copying keeps the id, which makes the duplicate that the "twice" row needs.
        Project second = first;
        second.name = u"Second"_s;
        const QList<Project> projects{PricingCases::project(), first, second};
        QCOMPARE(RecentInvoices::subtitle(invoice(u"1"_s, projectId, client), projects), subtitle);
    }

    void menu_data()
    {
        QTest::addColumn<InvoiceStatus>("status");
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<QList<Item>>("items");

        // Each status that isn't void offers the two others, then opening, then voiding, with a
        // divider between the groups.
        QTest::newRow("draft") << InvoiceStatus::draft << true
                               << QList<Item>{change("Markeer als verzonden", InvoiceStatus::sent),
                                              change("Markeer als betaald", InvoiceStatus::paid),
                                              divider,
                                              openWindow,
                                              divider,
                                              voidItem};
        QTest::newRow("sent") << InvoiceStatus::sent << true
                              << QList<Item>{change("Markeer als betaald", InvoiceStatus::paid),
                                             change("Markeer als concept", InvoiceStatus::draft),
                                             divider,
                                             openWindow,
                                             divider,
                                             voidItem};
        QTest::newRow("paid") << InvoiceStatus::paid << true
                              << QList<Item>{change("Markeer als verzonden", InvoiceStatus::sent),
                                             change("Markeer als concept", InvoiceStatus::draft),
                                             divider,
                                             openWindow,
                                             divider,
                                             voidItem};
        // A voided invoice can't change status or be voided again, so opening is all that remains,
        // and it needs no divider.
        QTest::newRow("void") << InvoiceStatus::voided << true << QList<Item>{openWindow};
        QTest::newRow("void, nothing to open") << InvoiceStatus::voided << false << QList<Item>{};
        // When opening is not possible its divider goes too; otherwise two dividers would follow
        // each other.
        QTest::newRow("paid, nothing to open: one divider")
            << InvoiceStatus::paid << false
            << QList<Item>{change("Markeer als verzonden", InvoiceStatus::sent),
                           change("Markeer als concept", InvoiceStatus::draft), divider, voidItem};
    }

    void menu()
    {
        QFETCH(InvoiceStatus, status);
        QFETCH(bool, canOpen);
        QFETCH(QList<Item>, items);
        // The caller supplies the title of the void entry, so this text must match the one in
        // voidItem.
        QCOMPARE(RecentInvoices::menu(status, canOpen, u"Void (release hours)"_s), items);
    }

    void statusLabels()
    {
        // The wording differs from the menu: a sent invoice is labelled VERSTUURD here, while the
        // menu entry leading to that status says "verzonden".
        QCOMPARE(RecentInvoices::statusLabel(InvoiceStatus::draft), u"CONCEPT"_s);
        QCOMPARE(RecentInvoices::statusLabel(InvoiceStatus::sent), u"VERSTUURD"_s);
        QCOMPARE(RecentInvoices::statusLabel(InvoiceStatus::paid), u"BETAALD"_s);
        QCOMPARE(RecentInvoices::statusLabel(InvoiceStatus::voided), u"ONGELDIG"_s);
    }
};

VORNELO_TEST_GUILESS_MAIN(EarningsCardsTest)
#include "tst_earningscards.moc"
