#pragma once

#include "platform/appearance/AppearancePreference.h"

#include <QColor>
#include <QFont>

// A colour of the palette: one value for the light look and one for the dark.
// Calling it resolves it for the application's current appearance.
class ThemeColor
{
public:
    constexpr ThemeColor(const QColor& light, const QColor& dark) : m_light(light), m_dark(dark) {}

    // The same colour in both looks.
    constexpr ThemeColor(const QColor& fixed) : m_light(fixed), m_dark(fixed) {}

    QColor operator()() const;
    constexpr QColor in(ColorScheme scheme) const { return scheme == ColorScheme::dark ? m_dark : m_light; }
    constexpr QColor light() const { return m_light; }
    constexpr QColor dark() const { return m_dark; }

    // The resolved colour at another opacity.
    QColor withOpacity(qreal opacity) const;

private:
    QColor m_light;
    QColor m_dark;
};

namespace Theme {

struct Rgb
{
    int red;
    int green;
    int blue;
};

// An sRGB colour from 8-bit components at the given opacity.
constexpr QColor rgb(Rgb components, qreal opacity = 1.0)
{
    return QColor(QColor::Rgb, ushort(opacity * 0xffff + 0.5), ushort(components.red * 0x101),
                  ushort(components.green * 0x101), ushort(components.blue * 0x101));
}

// An appearance-dependent colour from a light and a dark triple.
constexpr ThemeColor dyn(Rgb light, Rgb dark)
{
    return ThemeColor(rgb(light), rgb(dark));
}

// Fixed colours, the same in light and dark.
inline constexpr ThemeColor primary{rgb({232, 118, 26})};
inline constexpr ThemeColor primarySoft{rgb({253, 186, 116})};
inline constexpr ThemeColor accent{rgb({245, 158, 11})};
inline constexpr ThemeColor splashTop{rgb({232, 118, 26})};
inline constexpr ThemeColor splashMid{rgb({194, 98, 15})};
inline constexpr ThemeColor splashBottom{rgb({184, 83, 15})};
inline constexpr ThemeColor warmShadow{rgb({184, 83, 15}, 0.06)};

// Colours with a light and a dark variant.
inline constexpr ThemeColor primaryDeep = dyn({184, 83, 15}, {245, 158, 11});
inline constexpr ThemeColor highlight = dyn({254, 243, 199}, {58, 44, 16});
inline constexpr ThemeColor background = dyn({250, 246, 238}, {23, 20, 16});
inline constexpr ThemeColor surface = dyn({255, 255, 255}, {35, 31, 25});
inline constexpr ThemeColor surfaceWarm = dyn({255, 251, 242}, {42, 36, 28});
inline constexpr ThemeColor surfaceRecessed = dyn({246, 239, 225}, {18, 16, 12});
inline constexpr ThemeColor textPrimary = dyn({31, 41, 55}, {244, 239, 230});
inline constexpr ThemeColor textMuted = dyn({120, 101, 75}, {185, 168, 141});
inline constexpr ThemeColor textFaint = dyn({168, 154, 130}, {124, 112, 92});
inline constexpr ThemeColor divider = dyn({237, 224, 200}, {57, 49, 36});
inline constexpr ThemeColor danger = dyn({194, 51, 27}, {248, 113, 113});
inline constexpr ThemeColor dangerSoft = dyn({254, 226, 226}, {73, 29, 29});
// The ground of a red strip that carries white text: deep enough for it in both looks.
inline constexpr ThemeColor dangerFill = dyn({194, 51, 27}, {185, 28, 28});
inline constexpr ThemeColor success = dyn({5, 130, 76}, {52, 211, 153});
inline constexpr ThemeColor successSoft = dyn({209, 250, 229}, {14, 58, 41});

// The system font at `pixels` device-independent pixels (the size the design
// gives in points) and the given weight.
QFont systemFont(qreal pixels, QFont::Weight weight = QFont::Normal);

} // namespace Theme
