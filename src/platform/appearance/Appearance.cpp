#include "Appearance.h"

#include "PortalColorScheme.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPointer>

namespace {

ColorScheme paletteScheme()
{
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightnessF() < 0.5 ? ColorScheme::dark : ColorScheme::light;
}

} // namespace

Appearance& Appearance::shared()
{
    static QPointer<Appearance> instance;
    if (!instance) {
        Q_ASSERT_X(qGuiApp, "Appearance::shared", "needs a QGuiApplication");
        instance = new Appearance(QDBusConnection::sessionBus(),
                                  QString::fromLatin1(PortalColorScheme::defaultService), qGuiApp);
    }
    return *instance;
}

Appearance::Appearance(const QDBusConnection& bus, const QString& portalService, QObject* parent)
    : QObject(parent), m_portal(new PortalColorScheme(bus, portalService, this))
{
    connect(m_portal, &PortalColorScheme::schemeChanged, this, &Appearance::update);
    if (qGuiApp) {
        qGuiApp->installEventFilter(this);
    }
    m_scheme = desktopScheme();
}

Appearance::~Appearance()
{
    if (qGuiApp) {
        qGuiApp->removeEventFilter(this);
    }
}

void Appearance::setPreference(AppearancePreference preference)
{
    m_preference = preference;
    update();
}

ColorScheme Appearance::desktopScheme() const
{
    return m_portal->scheme().value_or(qGuiApp ? paletteScheme() : ColorScheme::light);
}

bool Appearance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange) {
        update();
    }
    return QObject::eventFilter(watched, event);
}

void Appearance::update()
{
    ColorScheme scheme = desktopScheme();
    if (m_preference == AppearancePreference::light) {
        scheme = ColorScheme::light;
    } else if (m_preference == AppearancePreference::dark) {
        scheme = ColorScheme::dark;
    }
    if (scheme == m_scheme) {
        return;
    }
    m_scheme = scheme;
    emit schemeChanged(m_scheme);
}

#include "moc_Appearance.cpp"
