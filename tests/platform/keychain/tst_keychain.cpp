#include "platform/keychain/Keychain.h"
#include "support/TestMain.h"

#include <QtTest>

#include <libsecret/secret.h>

using namespace Qt::StringLiterals;

namespace {

// How the items are laid out in the Secret Service.
const SecretSchema storedLayout = [] {
    SecretSchema schema{};
    schema.name = "org.freedesktop.Secret.Generic";
    schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
}();

int storedItemCount(const QString& name)
{
    GError* error = nullptr;
    GList* items = secret_password_search_sync(&storedLayout, SECRET_SEARCH_ALL, nullptr, &error, "service",
                                               "com.ostrivagen.quelmarintijdlijst", "account",
                                               name.toUtf8().constData(), nullptr);
    if (error) {
        qWarning("search failed: %s", error->message);
        g_error_free(error);
        return -1;
    }
    const int count = int(g_list_length(items));
    g_list_free_full(items, g_object_unref);
    return count;
}

const QString prefix = u"vornelo-test-"_s;

} // namespace

class TestKeychain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Fails here, not in every case, when no Secret Service is running.
        QVERIFY2(Keychain::set(prefix + u"probe"_s, u"x"_s),
                 "no Secret Service: run under scripts/with-test-session");
        Keychain::remove(prefix + u"probe"_s);
    }

    void missingItemIsNone() { QCOMPARE(Keychain::get(prefix + u"never-stored"_s), std::nullopt); }

    void storesAndReadsBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("token") << prefix + u"refresh_token"_s << u"v1.MjAyNi0xMi0xMw"_s;
        QTest::newRow("empty text") << prefix + u"empty"_s << u""_s;
        QTest::newRow("accents and emoji") << prefix + u"password"_s << u"pàsswörd 🔑 ✓"_s;
        QTest::newRow("other scripts") << prefix + u"note"_s << u"รหัสผ่าน パスワード"_s;
        QTest::newRow("line breaks and tabs") << prefix + u"accounts"_s << u"[{\"a\":1},\n\t{\"b\":2}]"_s;
        QTest::newRow("leading byte-order mark") << prefix + u"bom"_s << u"\ufeffkey"_s;
        QTest::newRow("long") << prefix + u"long"_s << QString(4096, u'k');
        QTest::newRow("unicode name") << prefix + u"clé-ñ"_s << u"value"_s;
    }

    void storesAndReadsBack()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QVERIFY(Keychain::set(name, value));
        const std::optional<QString> stored = Keychain::get(name);
        QVERIFY(stored.has_value());
        QCOMPARE(*stored, value);
        Keychain::remove(name);
        QCOMPARE(Keychain::get(name), std::nullopt);
    }

    void overwriteKeepsOneItemWithTheNewValue()
    {
        const QString name = prefix + u"ai.key.openai"_s;
        QVERIFY(Keychain::set(name, u"first"_s));
        QVERIFY(Keychain::set(name, u"second"_s));
        QCOMPARE(Keychain::get(name), u"second"_s);
        QCOMPARE(storedItemCount(name), 1);
        Keychain::remove(name);
        QCOMPARE(storedItemCount(name), 0);
    }

    void namesAreSeparate()
    {
        QVERIFY(Keychain::set(prefix + u"user_id"_s, u"u1"_s));
        QVERIFY(Keychain::set(prefix + u"user_id2"_s, u"u2"_s));
        Keychain::remove(prefix + u"user_id2"_s);
        QCOMPARE(Keychain::get(prefix + u"user_id"_s), u"u1"_s);
        Keychain::remove(prefix + u"user_id"_s);
    }

    void removingAMissingItemIsSilent()
    {
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        Keychain::remove(prefix + u"never-stored"_s);
        QCOMPARE(Keychain::get(prefix + u"never-stored"_s), std::nullopt);
    }
};

VORNELO_TEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
