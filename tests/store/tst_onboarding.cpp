/*
 * Drives the launch-time onboarding calls against a running server and compares the profile row
 * before and after. A test plants kept answers in the settings or a name in the row, awaits one
 * call on the store, then reads the row back past the store. The settings and the current language
 * outlive a single test, so the pending key is removed both before and after each one and the
 * language goes back to English.
 */
#include "StoreFixture.h"
#include "records/UserDefaults.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

// The profile brought up to date at launch, against vornelo-server.
class OnboardingTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;

    static QSettings defaults() { return UserDefaults::open(); }
    static const QString& pendingKey()
    {
        static const QString key = u"vornelo.pendingOnboarding"_s;
        return key;
    }

    QJsonObject profileRow()
    {
        // Reads with the user's own token. If no row comes back, value(0) yields a default row, so
        // a missing profile shows as an empty object and not as a crash.
        return awaitTask(Supabase::shared().select<AnyRow>(
                             u"profiles"_s, m_fx.me().token,
                             {{u"select"_s, u"*"_s}, {u"id"_s, u"eq."_s + m_fx.me().id}}))
            .value(0)
            .json.toObject();
    }

    void setDisplayName(const QJsonValue& name)
    {
        // Writes straight to the table and not through the store, which keeps the code under test
        // out of the set-up.
        awaitTask(Supabase::shared().update<AnyRow>(u"profiles"_s, m_fx.me().token,
                                                    {{u"id"_s, u"eq."_s + m_fx.me().id}},
                                                    QJsonObject{{u"display_name"_s, name}}));
    }

private slots:
    void initTestCase() { StoreFixture::startServer(); }

    void init()
    {
        m_fx.reset();
        defaults().remove(pendingKey());
    }

    void cleanup()
    {
        defaults().remove(pendingKey());
        Loc::shared().setLang(u"en"_s);
    }

    void keptAnswersAreWrittenOnceAndForgotten()
    {
        // The first four keys have columns of their own. role and teamSize do not, and end up in
        // the onboarding object, where the absent track and referral become empty strings.
        const QJsonObject kept{{u"display_name"_s, u"Ada"_s},       {u"language"_s, u"nl"_s},
                               {u"default_hourly_rate"_s, u"-5"_s}, {u"currency"_s, u"USD"_s},
                               {u"role"_s, u"developer"_s},         {u"teamSize"_s, u"2-5"_s}};
        defaults().setValue(pendingKey(), QJsonDocument(kept).toJson(QJsonDocument::Compact));

        awaitTask(m_fx.store().onboarding().applyPendingOnboarding(m_fx.auth()));

        QVERIFY2(!m_fx.store().lastError(), qPrintable(m_fx.store().lastError().value_or(QString())));
        const QJsonObject row = profileRow();
        QCOMPARE(row[u"display_name"_s].toString(), u"Ada"_s);
        QCOMPARE(row[u"language"_s].toString(), u"nl"_s);
        QCOMPARE(row[u"currency"_s].toString(), u"USD"_s);
        QVERIFY(row[u"default_hourly_rate"_s].isNull()); // a negative rate is no rate
        QCOMPARE(row[u"onboarding_complete"_s].toBool(), true);
        QCOMPARE(row[u"onboarding"_s].toObject(), (QJsonObject{{u"role"_s, u"developer"_s},
                                                               {u"track"_s, u""_s},
                                                               {u"teamSize"_s, u"2-5"_s},
                                                               {u"referral"_s, u""_s}}));
        QCOMPARE(Loc::shared().lang(), u"nl"_s);
        QCOMPARE(m_fx.store().profile().value().display_name, u"Ada"_s);
        // The key goes once the answers are stored, so a later launch has nothing to apply again.
        QVERIFY(!defaults().contains(pendingKey()));
    }

    void unreadableKeptAnswersStay_data()
    {
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("not JSON") << QByteArray("{oops");
        // Valid JSON of the right shape, but 42 is a number where text is read: one bad value
        // holds back the whole set.
        QTest::newRow("a value that is no text") << QByteArray(R"({"display_name": 42})");
        QTest::newRow("an array") << QByteArray(R"(["Ada"])");
    }

    void unreadableKeptAnswersStay()
    {
        QFETCH(QByteArray, kept);
        defaults().setValue(pendingKey(), kept);
        const QJsonObject before = profileRow();

        awaitTask(m_fx.store().onboarding().applyPendingOnboarding(m_fx.auth()));

        // Compared byte for byte: the answers must stay as they were, not be rewritten or cleared.
        QCOMPARE(defaults().value(pendingKey()).toByteArray(), kept);
        QCOMPARE(profileRow(), before);
        QVERIFY(!m_fx.store().lastError());
    }

    void aBlankNameIsReplacedFromTheSession()
    {
        // Space, tab, space: a name of nothing but white space counts as missing.
        setDisplayName(u" \t "_s);
        awaitTask(m_fx.store().onboarding().ensureOnboarded(m_fx.auth()));

        const QJsonObject row = profileRow();
        QCOMPARE(row[u"display_name"_s].toString(), m_fx.me().email.section(u'@', 0, 0));
        QCOMPARE(row[u"onboarding_complete"_s].toBool(), true);
        QVERIFY(!m_fx.store().lastError());
    }

    void aNamedProfileIsLeftAlone()
    {
        setDisplayName(u"Grace"_s);
        const QJsonObject before = profileRow();
        awaitTask(m_fx.store().onboarding().ensureOnboarded(m_fx.auth()));
        // The whole row is compared, so a stray write to another column fails here too.
        QCOMPARE(profileRow(), before);
    }
};

VORNELO_TEST_GUILESS_MAIN(OnboardingTest)
#include "tst_onboarding.moc"
