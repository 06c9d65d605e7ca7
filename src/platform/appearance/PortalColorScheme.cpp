#include "PortalColorScheme.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

// Settings.Read wraps the value in one more variant than ReadOne does.
QVariant unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

bool isWholeNumber(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::UChar:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

PortalColorScheme::PortalColorScheme(const QDBusConnection& bus, const QString& service, QObject* parent)
    : QObject(parent), m_bus(bus), m_service(service)
{
    if (!m_bus.isConnected()) {
        return;
    }
    m_bus.connect(m_service, QString::fromLatin1(objectPath), QString::fromLatin1(settingsInterface),
                  QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    read(QStringLiteral("ReadOne"));
}

std::optional<ColorScheme> PortalColorScheme::schemeFromSetting(const QVariant& value)
{
    const QVariant plain = unwrapped(value);
    if (!isWholeNumber(plain.metaType())) {
        return std::nullopt;
    }
    switch (plain.toLongLong()) {
    case 1:
        return ColorScheme::dark;
    case 2:
        return ColorScheme::light;
    default:
        return std::nullopt;
    }
}

void PortalColorScheme::read(const QString& method)
{
    QDBusMessage message = QDBusMessage::createMethodCall(m_service, QString::fromLatin1(objectPath),
                                                          QString::fromLatin1(settingsInterface), method);
    message << QString::fromLatin1(appearanceNamespace) << QString::fromLatin1(colorSchemeKey);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, method](QDBusPendingCallWatcher* finished) { onReadFinished(finished, method); });
}

void PortalColorScheme::onReadFinished(QDBusPendingCallWatcher* watcher, const QString& method)
{
    watcher->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *watcher;
    if (reply.isError()) {
        // Portals before version 2 of the interface only know Read.
        if (method == u"ReadOne" && reply.error().type() == QDBusError::UnknownMethod) {
            read(QStringLiteral("Read"));
        }
        return;
    }
    // A change signal that arrived while the read was in flight is newer.
    if (!m_changeSeen) {
        apply(schemeFromSetting(reply.value().variant()));
    }
}

void PortalColorScheme::onSettingChanged(const QString& settingNamespace, const QString& key,
                                         const QDBusVariant& value)
{
    if (settingNamespace != QLatin1String(appearanceNamespace) || key != QLatin1String(colorSchemeKey)) {
        return;
    }
    m_changeSeen = true;
    apply(schemeFromSetting(value.variant()));
}

void PortalColorScheme::apply(std::optional<ColorScheme> scheme)
{
    if (scheme == m_scheme) {
        return;
    }
    m_scheme = scheme;
    emit schemeChanged();
}

#include "moc_PortalColorScheme.cpp"
