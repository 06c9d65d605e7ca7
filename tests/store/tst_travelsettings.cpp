/*
 * Checks that saving a mileage rate or travel mode merges into the stored travel object, and that
 * a refused or failed save changes nothing. Each test puts a starting value on the server
 * directly, calls setTravelSettings() on the store, then compares the result with the server's
 * row, the store's profile and the last error. One server serves the whole class, so the test that
 * stops it has to run last.
 */
#include "StoreFixture.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

// The user's own mileage rate and default travel mode saved into the
// profile's travel settings against vornelo-server, keeping the other keys.
class TravelSettingsTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;

    AppStore& store() { return m_fx.store(); }

    // Writes past the store, straight to the user's profile row, so the store's own profile stays
    // unset until a save succeeds.
    void storeTravel(const QJsonValue& travel)
    {
        awaitTask(Supabase::shared().update<AnyRow>(u"profiles"_s, m_fx.me().token,
                                                    {{u"id"_s, u"eq."_s + m_fx.me().id}},
                                                    QJsonObject{{u"travel"_s, travel}}));
    }

    QJsonValue serverTravel()
    {
        const QList<AnyRow> rows = awaitTask(Supabase::shared().select<AnyRow>(
            u"profiles"_s, m_fx.me().token,
            {{u"select"_s, u"travel"_s}, {u"id"_s, u"eq."_s + m_fx.me().id}}));
        // value(0) yields a default row when none came back, so a missing profile fails the
        // comparison instead of reading out of range.
        return rows.value(0).json[u"travel"_s];
    }

    static QJsonValue json(const char* text) { return QJsonDocument::fromJson(text).object(); }

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init() { m_fx.reset(); }

    void savedKeysJoinTheStoredOnes_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        // An empty rate or mode means that this key is left as it is.
        QTest::addColumn<std::optional<double>>("rate");
        QTest::addColumn<std::optional<TripMode>>("mode");
        QTest::addColumn<QJsonValue>("saved");
        // The setter has no parameter for detect, so this row shows that keys it doesn't know
        // survive.
        QTest::newRow("only the mode") << json(R"({"rate_per_km":0.19,"default_mode":"car","detect":true})")
                                       << std::optional<double>() << std::optional(TripMode::bike)
                                       << json(R"({"rate_per_km":0.19,"default_mode":"bike","detect":true})");
        QTest::newRow("nothing stored") << QJsonValue(QJsonValue::Null) << std::optional(0.25)
                                        << std::optional<TripMode>() << json(R"({"rate_per_km":0.25})");
        // A stored value that is no object can't be merged into; it is replaced by an object of
        // the new keys.
        QTest::newRow("not an object") << QJsonValue(5) << std::optional(0.3) << std::optional(TripMode::walk)
                                       << json(R"({"rate_per_km":0.3,"default_mode":"walk"})");
    }

    void savedKeysJoinTheStoredOnes()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(std::optional<double>, rate);
        QFETCH(std::optional<TripMode>, mode);
        QFETCH(QJsonValue, saved);
        storeTravel(stored);

        QVERIFY(awaitTask(store().travel().setTravelSettings(rate, mode, m_fx.auth())));

        QCOMPARE(serverTravel(), saved);
        QCOMPARE(store().profile().value().travel.value().toJson(), saved);
        QVERIFY(!store().lastError());
    }

    void nothingToSaveOrNoSession()
    {
        storeTravel(json(R"({"rate_per_km":0.19})"));
        QVERIFY(!awaitTask(store().travel().setTravelSettings(std::nullopt, std::nullopt, m_fx.auth())));
        // Ends the store's session only; the fixture's own token still reads the server below.
        m_fx.auth().endLocalSession();
        QVERIFY(!awaitTask(store().travel().setTravelSettings(0.5, std::nullopt, m_fx.auth())));
        QCOMPARE(serverTravel(), json(R"({"rate_per_km":0.19})"));
        QVERIFY(!store().profile());
        QVERIFY(!store().lastError());
    }

    // Last: the backend goes away for good.
    void failureWhenTheBackendIsGone()
    {
        // Qt Test runs the slots in the order they are declared, and init() does not start the
        // server again.
        StoreFixture::server().stop();
        QVERIFY(!awaitTask(store().travel().setTravelSettings(0.5, TripMode::car, m_fx.auth())));
        QVERIFY(store().lastError().value_or(QString()).startsWith(u"Save travel settings failed: "_s));
        QVERIFY(!store().profile());
    }
};

VORNELO_TEST_GUILESS_MAIN(TravelSettingsTest)
#include "tst_travelsettings.moc"
