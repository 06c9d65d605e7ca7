#include "platform/appearance/Appearance.h"
#include "platform/appearance/PortalColorScheme.h"
#include "support/TestMain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

namespace {

// A desktop portal's Settings interface with a settable "color-scheme".
class FakeSettingsPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint colorScheme = 0;

public slots:
    QDBusVariant ReadOne(const QString& settingNamespace, const QString& key)
    {
        return QDBusVariant(value(settingNamespace, key));
    }

    QDBusVariant Read(const QString& settingNamespace, const QString& key)
    {
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value(settingNamespace, key))));
    }

private:
    QVariant value(const QString& settingNamespace, const QString& key) const
    {
        if (settingNamespace == u"org.freedesktop.appearance" && key == u"color-scheme") {
            return colorScheme;
        }
        return QStringLiteral("unrelated");
    }
};

// An older portal that has no ReadOne yet.
class OldSettingsPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint colorScheme = 0;

public slots:
    QDBusVariant Read(const QString&, const QString&)
    {
        return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
    }
};

// Counts a marker signal sent after others from the same connection: the bus
// hands one sender's messages over in order, so once the marker is here, so
// are the signals sent before it.
class BusMarker : public QObject
{
    Q_OBJECT

public:
    int arrived = 0;

    bool listen(QDBusConnection bus)
    {
        return bus.connect(QString(), path(), interface(), name(), this, SLOT(arrive()));
    }
    static QDBusMessage signal() { return QDBusMessage::createSignal(path(), interface(), name()); }

private slots:
    void arrive() { ++arrived; }

private:
    static QString path() { return QStringLiteral("/org/vornelo/test/Marker"); }
    static QString interface() { return QStringLiteral("org.vornelo.test.Marker"); }
    static QString name() { return QStringLiteral("Passed"); }
};

QPalette paletteWithWindow(const QColor& window)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    return palette;
}

} // namespace

class TestAppearance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void preferenceRaw_data();
    void preferenceRaw();
    void settingValue_data();
    void settingValue();

    void withoutPortalFollowsPalette();
    void forcedPreferenceWins();

    void portalPreference();
    void portalChangeIsFollowed();
    void portalSignalOfOtherSettingsIsIgnored();
    void olderPortalIsReadThroughRead();
    void forcedPreferenceWinsOverPortal();

private:
    bool startPortal(QObject* portal);

    QDBusConnection m_portalBus{QString()};
    QString m_service;
    int m_serial = 0;
};

void TestAppearance::init()
{
    QGuiApplication::setPalette(paletteWithWindow(QColor(240, 240, 240)));
}

void TestAppearance::cleanup()
{
    if (m_portalBus.isConnected()) {
        m_portalBus.unregisterObject(QString::fromLatin1(PortalColorScheme::objectPath));
        m_portalBus.unregisterService(m_service);
        QDBusConnection::disconnectFromBus(m_portalBus.name());
    }
    m_portalBus = QDBusConnection(QString());
}

bool TestAppearance::startPortal(QObject* portal)
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        return false;
    }
    const QString connectionName = QStringLiteral("fake-portal-%1").arg(++m_serial);
    m_portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
    m_service =
        QStringLiteral("org.vornelo.test.Portal%1_%2").arg(QCoreApplication::applicationPid()).arg(m_serial);
    return m_portalBus.registerService(m_service) &&
           m_portalBus.registerObject(QString::fromLatin1(PortalColorScheme::objectPath), portal,
                                      QDBusConnection::ExportAllSlots);
}

void TestAppearance::preferenceRaw_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<AppearancePreference>("preference");
    QTest::addColumn<QString>("written");
    QTest::newRow("system") << "system" << AppearancePreference::system << "system";
    QTest::newRow("light") << "light" << AppearancePreference::light << "light";
    QTest::newRow("dark") << "dark" << AppearancePreference::dark << "dark";
    QTest::newRow("unknown follows the desktop") << "sepia" << AppearancePreference::system << "system";
    QTest::newRow("empty follows the desktop") << "" << AppearancePreference::system << "system";
    QTest::newRow("case matters") << "Dark" << AppearancePreference::system << "system";
}

void TestAppearance::preferenceRaw()
{
    QFETCH(QString, raw);
    QFETCH(AppearancePreference, preference);
    QFETCH(QString, written);
    QCOMPARE(AppearancePreferences::fromRaw(raw), preference);
    QCOMPARE(AppearancePreferences::toRaw(preference), written);
}

void TestAppearance::settingValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("scheme"); // -1 none, else ColorScheme
    QTest::newRow("no preference") << QVariant(0u) << -1;
    QTest::newRow("prefer dark") << QVariant(1u) << int(ColorScheme::dark);
    QTest::newRow("prefer light") << QVariant(2u) << int(ColorScheme::light);
    QTest::newRow("unknown number") << QVariant(3u) << -1;
    QTest::newRow("signed number") << QVariant(1) << int(ColorScheme::dark);
    QTest::newRow("wrapped once") << QVariant::fromValue(QDBusVariant(1u)) << int(ColorScheme::dark);
    QTest::newRow("wrapped twice") << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(2u))))
                                   << int(ColorScheme::light);
    QTest::newRow("text is not a number") << QVariant(QStringLiteral("1")) << -1;
    QTest::newRow("boolean is not a number") << QVariant(true) << -1;
    QTest::newRow("nothing") << QVariant() << -1;
}

void TestAppearance::settingValue()
{
    QFETCH(QVariant, value);
    QFETCH(int, scheme);
    const auto result = PortalColorScheme::schemeFromSetting(value);
    QCOMPARE(result ? int(*result) : -1, scheme);
}

void TestAppearance::withoutPortalFollowsPalette()
{
    Appearance appearance(QDBusConnection::sessionBus(), QStringLiteral("org.vornelo.test.NoSuchPortal"));
    QCOMPARE(appearance.scheme(), ColorScheme::light);

    QSignalSpy changed(&appearance, &Appearance::schemeChanged);
    QGuiApplication::setPalette(paletteWithWindow(QColor(30, 30, 30)));
    QCOMPARE(appearance.scheme(), ColorScheme::dark);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<ColorScheme>(), ColorScheme::dark);

    QGuiApplication::setPalette(paletteWithWindow(QColor(250, 250, 250)));
    QCOMPARE(appearance.scheme(), ColorScheme::light);
    QCOMPARE(changed.count(), 2);

    // A portal that never answers leaves the palette in charge; its silence gives nothing to wait for.
    QTest::qWait(50);
    QCOMPARE(appearance.scheme(), ColorScheme::light);
}

void TestAppearance::forcedPreferenceWins()
{
    Appearance appearance(QDBusConnection(QString()), QStringLiteral("org.vornelo.test.NoSuchPortal"));
    QSignalSpy changed(&appearance, &Appearance::schemeChanged);

    appearance.setPreference(AppearancePreference::dark);
    QCOMPARE(appearance.scheme(), ColorScheme::dark);
    QVERIFY(appearance.isDark());
    QCOMPARE(changed.count(), 1);

    // The desktop turning light changes nothing while dark is forced.
    QGuiApplication::setPalette(paletteWithWindow(QColor(255, 255, 255)));
    QCOMPARE(appearance.scheme(), ColorScheme::dark);
    QCOMPARE(changed.count(), 1);

    QGuiApplication::setPalette(paletteWithWindow(QColor(20, 20, 20)));
    appearance.setPreference(AppearancePreference::light);
    QCOMPARE(appearance.scheme(), ColorScheme::light);
    QCOMPARE(appearance.desktopScheme(), ColorScheme::dark);

    appearance.setPreference(AppearancePreference::system);
    QCOMPARE(appearance.scheme(), ColorScheme::dark);
    QCOMPARE(changed.count(), 3);
}

void TestAppearance::portalPreference()
{
    FakeSettingsPortal portal;
    portal.colorScheme = 1;
    if (!startPortal(&portal)) {
        QSKIP("no D-Bus session bus");
    }
    Appearance appearance(QDBusConnection::sessionBus(), m_service);
    QTRY_COMPARE(appearance.scheme(), ColorScheme::dark);
    QCOMPARE(appearance.desktopScheme(), ColorScheme::dark);
}

void TestAppearance::portalChangeIsFollowed()
{
    FakeSettingsPortal portal;
    portal.colorScheme = 2;
    if (!startPortal(&portal)) {
        QSKIP("no D-Bus session bus");
    }
    QGuiApplication::setPalette(paletteWithWindow(QColor(10, 10, 10)));
    Appearance appearance(QDBusConnection::sessionBus(), m_service);
    QTRY_COMPARE(appearance.scheme(), ColorScheme::light);

    QSignalSpy changed(&appearance, &Appearance::schemeChanged);
    auto sendChange = [this](uint value) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QString::fromLatin1(PortalColorScheme::objectPath),
            QString::fromLatin1(PortalColorScheme::settingsInterface), QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(value));
        QVERIFY(m_portalBus.send(signal));
    };
    sendChange(1);
    QTRY_COMPARE(appearance.scheme(), ColorScheme::dark);
    QCOMPARE(changed.count(), 1);

    // "No preference" hands over to the palette, which is dark here.
    BusMarker marker;
    QVERIFY(marker.listen(QDBusConnection::sessionBus()));
    sendChange(0);
    QVERIFY(m_portalBus.send(BusMarker::signal()));
    QTRY_COMPARE(marker.arrived, 1);
    QCOMPARE(appearance.scheme(), ColorScheme::dark);
    QGuiApplication::setPalette(paletteWithWindow(QColor(250, 250, 250)));
    QCOMPARE(appearance.scheme(), ColorScheme::light);
}

void TestAppearance::portalSignalOfOtherSettingsIsIgnored()
{
    FakeSettingsPortal portal;
    portal.colorScheme = 2;
    if (!startPortal(&portal)) {
        QSKIP("no D-Bus session bus");
    }
    Appearance appearance(QDBusConnection::sessionBus(), m_service);
    QTRY_COMPARE(appearance.scheme(), ColorScheme::light);

    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(PortalColorScheme::objectPath),
        QString::fromLatin1(PortalColorScheme::settingsInterface), QStringLiteral("SettingChanged"));
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("accent-color")
           << QVariant::fromValue(QDBusVariant(1u));
    BusMarker marker;
    QVERIFY(marker.listen(QDBusConnection::sessionBus()));
    QVERIFY(m_portalBus.send(signal));
    QVERIFY(m_portalBus.send(BusMarker::signal()));
    QTRY_COMPARE(marker.arrived, 1);
    QCOMPARE(appearance.scheme(), ColorScheme::light);
}

void TestAppearance::olderPortalIsReadThroughRead()
{
    OldSettingsPortal portal;
    portal.colorScheme = 1;
    if (!startPortal(&portal)) {
        QSKIP("no D-Bus session bus");
    }
    Appearance appearance(QDBusConnection::sessionBus(), m_service);
    QTRY_COMPARE(appearance.scheme(), ColorScheme::dark);
}

void TestAppearance::forcedPreferenceWinsOverPortal()
{
    FakeSettingsPortal portal;
    portal.colorScheme = 1;
    if (!startPortal(&portal)) {
        QSKIP("no D-Bus session bus");
    }
    Appearance appearance(QDBusConnection::sessionBus(), m_service);
    appearance.setPreference(AppearancePreference::light);
    QTRY_COMPARE(appearance.desktopScheme(), ColorScheme::dark);
    QCOMPARE(appearance.scheme(), ColorScheme::light);
}

VORNELO_TEST_GUI_MAIN(TestAppearance)
#include "tst_appearance.moc"
