#pragma once

#include "AppearancePreference.h"

#include <QDBusConnection>
#include <QObject>

class PortalColorScheme;

// Decides whether the application looks light or dark: a forced choice of the
// user wins; otherwise the desktop portal's preference; otherwise the lightness
// of the platform palette's window colour. Emits schemeChanged whenever the
// outcome changes, so views can repaint.
class Appearance : public QObject
{
    Q_OBJECT

public:
    // The one instance the theme resolves through, created on first use on the
    // session bus and owned by the application object. Needs a QGuiApplication.
    static Appearance& shared();

    Appearance(const QDBusConnection& bus, const QString& portalService, QObject* parent = nullptr);
    ~Appearance() override;

    AppearancePreference preference() const { return m_preference; }
    void setPreference(AppearancePreference preference);

    ColorScheme scheme() const { return m_scheme; }
    bool isDark() const { return m_scheme == ColorScheme::dark; }

    // What the desktop asks for, ignoring a forced preference.
    ColorScheme desktopScheme() const;

signals:
    void schemeChanged(ColorScheme scheme);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    PortalColorScheme* m_portal;
    AppearancePreference m_preference = AppearancePreference::system;
    ColorScheme m_scheme = ColorScheme::light;
};
