#include "platform/keychain/Keychain.h"
#include "support/TestMain.h"

#include <QtTest>

#include <glib-object.h>

using namespace Qt::StringLiterals;

namespace {

// GIO's D-Bus types, the network monitor's and libsecret's: what the
// keychain's thread and the window's thread (the network monitor behind the
// network information) both need.
const QList<QByteArray> sharedTypes = {"GDBusConnection", "GDBusProxy", "GNetworkMonitor", "SecretService"};

} // namespace

// The first keychain call of a process: the GObject types that its thread
// shares with other threads are registered, their classes ready, by the time
// the call returns to its caller, so that the keychain's thread never
// registers one while another thread does (GLib before 2.76 can deadlock).
class TestKeychainStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        for (const QByteArray& type : sharedTypes)
            QVERIFY2(!g_type_from_name(type.constData()), type.constData());
        m_first.emplace(Keychain::get(u"vornelo-test-first"_s));
        // Looked at at once, before the keychain's thread could do anything of its own.
        for (const QByteArray& type : sharedTypes) {
            const GType found = g_type_from_name(type.constData());
            if (found && (G_TYPE_IS_INTERFACE(found) || g_type_class_peek(found)))
                m_readyAtFirstCall.insert(type);
        }
    }

    void cleanupTestCase()
    {
        if (m_first)
            QCoro::waitFor(std::move(*m_first));
    }

    void sharedTypesAreReadyBeforeTheKeychainsThreadRuns_data()
    {
        QTest::addColumn<QByteArray>("type");
        for (const QByteArray& type : sharedTypes)
            QTest::newRow(type.constData()) << type;
    }

    void sharedTypesAreReadyBeforeTheKeychainsThreadRuns()
    {
        QFETCH(QByteArray, type);
        QVERIFY(m_readyAtFirstCall.contains(type));
    }

private:
    std::optional<QCoro::Task<std::optional<QString>>> m_first;
    QSet<QByteArray> m_readyAtFirstCall;
};

VORNELO_TEST_GUILESS_MAIN(TestKeychainStart)
#include "tst_keychain_start.moc"
