#pragma once

#include "AppearancePreference.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

#include <optional>

class QDBusPendingCallWatcher;

// Follows the desktop's light or dark preference as the XDG desktop portal
// publishes it: the setting "color-scheme" of the namespace
// "org.freedesktop.appearance" (0 no preference, 1 prefer dark, 2 prefer light).
// Without a portal, or while it states no preference, scheme() is empty.
class PortalColorScheme : public QObject
{
    Q_OBJECT

public:
    static constexpr auto defaultService = "org.freedesktop.portal.Desktop";
    static constexpr auto objectPath = "/org/freedesktop/portal/desktop";
    static constexpr auto settingsInterface = "org.freedesktop.portal.Settings";
    static constexpr auto appearanceNamespace = "org.freedesktop.appearance";
    static constexpr auto colorSchemeKey = "color-scheme";

    explicit PortalColorScheme(const QDBusConnection& bus, const QString& service, QObject* parent = nullptr);

    std::optional<ColorScheme> scheme() const { return m_scheme; }

    // The scheme a "color-scheme" value stands for; empty for "no preference"
    // and for anything that is not one of the documented numbers.
    static std::optional<ColorScheme> schemeFromSetting(const QVariant& value);

signals:
    void schemeChanged();

private slots:
    void onSettingChanged(const QString& settingNamespace, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& method);
    void onReadFinished(QDBusPendingCallWatcher* watcher, const QString& method);
    void apply(std::optional<ColorScheme> scheme);

    QDBusConnection m_bus;
    QString m_service;
    std::optional<ColorScheme> m_scheme;
    bool m_changeSeen = false;
};
