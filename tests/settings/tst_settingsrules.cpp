#include "settings/SettingsDraft.h"
#include "settings/SettingsSave.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(SettingsDraft)

namespace {

Profile profileWith(const char* travel)
{
    Profile profile;
    profile.id = u"me"_s;
    if (travel)
        profile.travel = JSONValue::fromJson(QJsonDocument::fromJson(travel).object());
    return profile;
}

} // namespace

// The values the settings window starts from and the travel values a save sends.
class SettingsRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void startsFromTheProfile()
    {
        const SettingsDraft empty = SettingsDraft::load(std::nullopt, u"nl"_s);
        QCOMPARE(empty.rate, std::nullopt);
        QCOMPARE(empty.currency, u"EUR"_s);
        QCOMPARE(empty.language, u"nl"_s);
        QCOMPARE(empty.travelRate, std::optional(0.23));
        QCOMPARE(empty.travelMode, TripMode::car);

        Profile profile = profileWith(R"({"rate_per_km":0.19,"default_mode":"bike"})");
        profile.display_name = u"Ada"_s;
        profile.default_hourly_rate = 95;
        profile.currency = u""_s;
        const SettingsDraft loaded = SettingsDraft::load(profile, u"en"_s);
        QCOMPARE(loaded.displayName, u"Ada"_s);
        QCOMPARE(loaded.rate, std::optional(95.0));
        QCOMPARE(loaded.currency, u"EUR"_s);
        QCOMPARE(loaded.travelRate, std::optional(0.19));
        QCOMPARE(loaded.travelMode, TripMode::bike);
        QCOMPARE(SettingsDraft::currencies().size(), 12);

        profile.default_hourly_rate.reset();
        QCOMPARE(SettingsDraft::load(profile, u"en"_s).rate, std::nullopt);
    }

    // A save sends only what the window changed from the stored profile.
    void profileChange_data()
    {
        QTest::addColumn<SettingsDraft>("draft");
        QTest::addColumn<QString>("sent");
        SettingsDraft stored;
        stored.displayName = QString(250, u'n');
        stored.currency = u"EUR"_s;
        stored.language = u"en"_s;
        QTest::newRow("nothing changed") << stored << u"{}"_s;
        SettingsDraft rate = stored;
        rate.rate = 60;
        QTest::newRow("a rate typed, the long name kept") << rate << uR"({"default_hourly_rate":60})"_s;
        SettingsDraft others = stored;
        others.currency = u"USD"_s;
        others.language = u"nl"_s;
        QTest::newRow("currency and language") << others << uR"({"currency":"USD","language":"nl"})"_s;
        SettingsDraft emptied = stored;
        emptied.displayName.clear();
        QTest::newRow("an emptied name is not sent") << emptied << u"{}"_s;
        SettingsDraft blanks = stored;
        blanks.displayName = u"  "_s;
        QTest::newRow("blanks are sent as typed") << blanks << uR"({"display_name":"  "})"_s;
    }

    void profileChange()
    {
        QFETCH(SettingsDraft, draft);
        QFETCH(QString, sent);
        SettingsDraft stored;
        stored.displayName = QString(250, u'n');
        const ProfilePatch patch = SettingsSave::profileChange(draft, stored);
        QCOMPARE(QString::fromUtf8(QJsonDocument(patch.toJson()).toJson(QJsonDocument::Compact)), sent);
    }

    void travelChange_data()
    {
        QTest::addColumn<std::optional<double>>("field");
        QTest::addColumn<bool>("invalid");
        QTest::addColumn<TripMode>("mode");
        QTest::addColumn<std::optional<double>>("sentRate");
        QTest::addColumn<std::optional<TripMode>>("sentMode");
        QTest::addColumn<std::optional<double>>("restored");
        const std::optional<double> none;
        const std::optional<TripMode> noMode;
        QTest::newRow("unchanged") << std::optional(0.23) << false << TripMode::car << none << noMode << none;
        QTest::newRow("above ten") << std::optional(12.0) << false << TripMode::walk << none
                                   << std::optional(TripMode::walk) << std::optional(0.23);
        QTest::newRow("negative") << std::optional(-1.0) << false << TripMode::car << none << noMode
                                  << std::optional(0.23);
        QTest::newRow("ten") << std::optional(10.0) << false << TripMode::car << std::optional(10.0) << noMode
                             << none;
        QTest::newRow("zero") << std::optional(0.0) << false << TripMode::car << std::optional(0.0) << noMode
                              << none;
        QTest::newRow("invalid text")
            << std::optional(0.5) << true << TripMode::car << none << noMode << none;
    }

    void travelChange()
    {
        QFETCH(std::optional<double>, field);
        QFETCH(bool, invalid);
        QFETCH(TripMode, mode);
        QFETCH(std::optional<double>, sentRate);
        QFETCH(std::optional<TripMode>, sentMode);
        QFETCH(std::optional<double>, restored);
        SettingsDraft draft;
        draft.travelRate = field;
        draft.travelRateInvalid = invalid;
        draft.travelMode = mode;
        // A profile without travel settings reads as 0.23 by car.
        const SettingsSave::TravelChange change = SettingsSave::travelChange(draft, profileWith(nullptr));
        QCOMPARE(change.rate, sentRate);
        QCOMPARE(change.mode, sentMode);
        QCOMPARE(change.restoredRate, restored);
    }
};

VORNELO_TEST_GUILESS_MAIN(SettingsRulesTest)
#include "tst_settingsrules.moc"
