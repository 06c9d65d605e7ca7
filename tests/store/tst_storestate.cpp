#include "ChangeLog.h"
#include "store/AppStore.h"

#include <QSignalSpy>
#include <QTest>

using Selection = AppStore::SidebarSelection;
Q_DECLARE_METATYPE(AppStore::SidebarSelection)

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
    QVERIFY(store.projects().isEmpty());
    QVERIFY(store.tasksByProject().isEmpty());
    QVERIFY(store.entriesByTask().isEmpty());
    QVERIFY(store.teams().isEmpty());
    QVERIFY(store.membersByTeam().isEmpty());
    QVERIFY(store.recentEntries().isEmpty());
    QVERIFY(store.invoiceTemplates().isEmpty());
    QVERIFY(store.invoices().isEmpty());
    QVERIFY(store.clients().isEmpty());
    QVERIFY(store.allClients().isEmpty());
    QVERIFY(store.trips().isEmpty());
    QVERIFY(store.billedTripIds().isEmpty());
    QVERIFY(store.tripRoutes().isEmpty());
    QVERIFY(store.billedEntryIds().isEmpty());
    QCOMPARE(store.priorBilling(), AppStore::PriorBilling{});
    QVERIFY(store.unbilledEntries().isEmpty());
    QVERIFY(store.savingTaskIds().isEmpty());
    QVERIFY(store.selectedTaskIds().isEmpty());

    for (bool flag : {store.tripsReady(), store.billedTripsReady(), store.priorBillingReady(),
                      store.unbilledReady(), store.isLoading(), store.realtimeConnected()})
        QVERIFY(!flag);
    for (const std::optional<QString>& text :
         {store.tripsError(), store.billedTripsError(), store.priorBillingError(), store.unbilledError(),
          store.currentUserId(), store.selectedProjectId(), store.selectedTaskId(), store.lastError(),
          store.aiProgress()})
        QVERIFY(!text);
    QVERIFY(!store.profile());
    QVERIFY(!store.lastRefreshedAt());
    QVERIFY(!store.pendingInvoiceContext());

    QCOMPARE(store.sidebarSelection(), Selection::project());
    QCOMPARE(store.taskFilter(), AppStore::TaskFilter::all);
    QCOMPARE(store.taskSort(), AppStore::TaskSort::manual);
    QVERIFY(store.timerStore.isNull());
    QVERIFY(store.syncAuth.isNull());
    QVERIFY(!store.realtime().isConnected());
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
    if (equal)
        QCOMPARE(qHash(a), qHash(b));
    QSet<Selection> set{a, b};
    QCOMPARE(set.size(), equal ? 1 : 2);
}

void StoreStateTest::invoiceContextTellsAbsentFromEmptyTaskIds()
{
    const AppStore::InvoiceContext absent{{QStringLiteral("p1")}, std::nullopt, std::nullopt, std::nullopt};
    AppStore::InvoiceContext empty = absent;
    empty.taskIds = QStringList{};
    QVERIFY(absent != empty);
    QVERIFY(absent == AppStore::InvoiceContext(absent));
}

void StoreStateTest::everyAssignmentNotifies()
{
    AppStore store;
    const ChangeLog log{&store};

    store.projects = store.projects();
    store.selectedProjectId = std::nullopt;
    store.sidebarSelection = Selection::project();
    store.entriesByTask.modify([](auto& map) {
        map[QStringLiteral("t1")] = {};
        map[QStringLiteral("t2")] = {};
    });

    QCOMPARE(log.names, (QStringList{QStringLiteral("projects"), QStringLiteral("selectedProjectId"),
                                     QStringLiteral("sidebarSelection"), QStringLiteral("entriesByTask")}));
    QCOMPARE(store.entriesByTask().size(), 2);
}

QTEST_GUILESS_MAIN(StoreStateTest)
#include "tst_storestate.moc"
