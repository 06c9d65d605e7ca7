/*
 * Checks what an AppStore holds straight after construction, how sidebar selections compare and
 * hash, how an invoice context treats a missing task list, and which notifications assignments
 * send. The tests that need a store build their own on the stack, so no state passes from one to
 * another. The equality test is driven by a table: the data function adds named rows and the body
 * runs once per row. For the notifications, a ChangeLog attached to the store records property
 * names in the order they arrive.
 */
#include "ChangeLog.h"
#include "store/AppStore.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTest>

using Selection = ViewState::SidebarSelection;
// Makes the type known to Qt's meta-type system, through which addColumn and QFETCH store and
// check their values.
Q_DECLARE_METATYPE(ViewState::SidebarSelection)

class StoreStateTest : public QObject
{
    Q_OBJECT

private slots:
    void freshStoreHoldsInitialValues();
    void sidebarSelectionEquality_data();
    void sidebarSelectionEquality();
    void invoiceContextTellsAbsentFromEmptyTaskIds();
    void everyAssignmentNotifies();
};

void StoreStateTest::freshStoreHoldsInitialValues()
{
    AppStore store;
    QVERIFY(store.account().projects().isEmpty());
    QVERIFY(store.tasks().tasksByProject().isEmpty());
    QVERIFY(store.entries().entriesByTask().isEmpty());
    QVERIFY(store.account().teams().isEmpty());
    QVERIFY(store.account().membersByTeam().isEmpty());
    QVERIFY(store.entries().recentEntries().isEmpty());
    QVERIFY(store.account().invoiceTemplates().isEmpty());
    QVERIFY(store.account().invoices().isEmpty());
    QVERIFY(store.account().clients().isEmpty());
    QVERIFY(store.account().allClients().isEmpty());
    QVERIFY(store.trips().trips().isEmpty());
    QVERIFY(store.trips().billedTripIds().isEmpty());
    QVERIFY(store.trips().tripRoutes().isEmpty());
    QVERIFY(store.billing().billedEntryIds().isEmpty());
    QCOMPARE(store.billing().priorBilling(), PriorBilling{});
    QVERIFY(store.billing().unbilledEntries().isEmpty());
    QVERIFY(store.tasks().savingTaskIds().isEmpty());
    QVERIFY(store.view().selectedTaskIds().isEmpty());

    // The values are gathered in one list, so a failure reports this loop and not which flag was
    // true.
    for (bool flag :
         {store.trips().tripsReady(), store.trips().billedTripsReady(), store.billing().priorBillingReady(),
          store.billing().unbilledReady(), store.sync().isLoading(), store.sync().realtimeConnected()})
        QVERIFY(!flag);
    // Tests for absence, not emptiness: an optional that holds an empty string would fail here.
    for (const std::optional<QString>& text :
         {store.trips().tripsError(), store.trips().billedTripsError(), store.billing().priorBillingError(),
          store.billing().unbilledError(), store.sync().currentUserId(), store.view().selectedProjectId(),
          store.view().selectedTaskId(), store.lastError(), store.aiProgress()})
        QVERIFY(!text);
    QVERIFY(!store.profile());
    QVERIFY(!store.sync().lastRefreshedAt());
    QVERIFY(!store.view().pendingInvoiceContext());

    QCOMPARE(store.view().sidebarSelection(), Selection::project());
    QCOMPARE(store.view().taskFilter(), ViewState::TaskFilter::all);
    QCOMPARE(store.view().taskSort(), ViewState::TaskSort::manual);
    // A new store has no timer attached, so code that uses timerStore() has to cope with null.
    QVERIFY(!store.tasks().timerStore());
    QVERIFY(!store.sync().syncAuth());
    QVERIFY(!store.sync().realtime().isConnected());
}

void StoreStateTest::sidebarSelectionEquality_data()
{
    QTest::addColumn<Selection>("a");
    QTest::addColumn<Selection>("b");
    QTest::addColumn<bool>("equal");

    const QString p1 = QStringLiteral("p1");
    QTest::newRow("project none / project none") << Selection::project() << Selection::project() << true;
    QTest::newRow("project none / project id") << Selection::project() << Selection::project(p1) << false;
    QTest::newRow("project id / same id") << Selection::project(p1) << Selection::project(p1) << true;
    QTest::newRow("project id / other id")
        << Selection::project(p1) << Selection::project(QStringLiteral("p2")) << false;
    QTest::newRow("project none / trips none") << Selection::project() << Selection::trips() << false;
    QTest::newRow("trips none / trips none") << Selection::trips() << Selection::trips() << true;
    // Both sides carry the same id, so the kind of selection alone must make them differ.
    QTest::newRow("trips id / project id") << Selection::trips(p1) << Selection::project(p1) << false;
    QTest::newRow("trips none / trips id") << Selection::trips() << Selection::trips(p1) << false;
    QTest::newRow("earnings / earnings") << Selection::earnings() << Selection::earnings() << true;
    QTest::newRow("earnings / ai sessions") << Selection::earnings() << Selection::aiSessions() << false;
}

void StoreStateTest::sidebarSelectionEquality()
{
    QFETCH(Selection, a);
    QFETCH(Selection, b);
    QFETCH(bool, equal);

    QCOMPARE(a == b, equal);
    QCOMPARE(b == a, equal);
    // Equal values must hash alike, or a QSet could keep both. Unequal values may share a hash, so
    // nothing is asked of them.
    if (equal)
        QCOMPARE(qHash(a), qHash(b));
    QSet<Selection> set{a, b};
    QCOMPARE(set.size(), equal ? 1 : 2);
}

// A context without task ids (nullopt) and one with a list of length zero are different values. An
// equality that read both as "no tasks" would fail the first check, and one that is never true
// would fail the second.
void StoreStateTest::invoiceContextTellsAbsentFromEmptyTaskIds()
{
    const ViewState::InvoiceContext absent{{QStringLiteral("p1")}, std::nullopt, std::nullopt, std::nullopt};
    ViewState::InvoiceContext empty = absent;
    empty.taskIds = QStringList{};
    QVERIFY(absent != empty);
    QVERIFY(absent == ViewState::InvoiceContext(absent));
}

void StoreStateTest::everyAssignmentNotifies()
{
    AppStore store;
    // Attached before the assignments under test, so that their notifications are recorded.
    const ChangeLog log{store};

    // The first three calls assign the value the store already holds and must still notify: there
    // is no check for equal values that keeps a signal back.
    store.account().replaceProjects(store.account().projects());
    store.view().setSelectedProjectId(std::nullopt);
    store.view().setSidebarSelection(Selection::project());
    // One call that sends two notifications, entriesByTask before recentEntries. Tasks with empty
    // entry lists keep their keys, hence the size of 2 below.
    store.entries().replaceAllEntries({{QStringLiteral("t1"), {}}, {QStringLiteral("t2"), {}}}, {});

    QCOMPARE(log.names, (QStringList{QStringLiteral("projects"), QStringLiteral("selectedProjectId"),
                                     QStringLiteral("sidebarSelection"), QStringLiteral("entriesByTask"),
                                     QStringLiteral("recentEntries")}));
    QCOMPARE(store.entries().entriesByTask().size(), 2);
}

// The Q_OBJECT class is declared in a source file, so its moc code is included at the end, where
// the class is already known.
VORNELO_TEST_GUILESS_MAIN(StoreStateTest)
#include "tst_storestate.moc"
