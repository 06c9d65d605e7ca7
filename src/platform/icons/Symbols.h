#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QLatin1String>
#include <QPixmap>
#include <QStringList>

class QPainter;

// The name of a system symbol ("xmark", "chevron.down"). Names are written in
// code only as literals, "xmark"_sym, so that the registry's test can find
// every name the application uses and prove that each one resolves.
class SymbolName
{
public:
    constexpr explicit SymbolName(QLatin1String text) : m_text(text) {}

    QString toString() const { return QString(m_text); }
    QLatin1String text() const { return m_text; }

    friend bool operator==(SymbolName a, SymbolName b) { return a.m_text == b.m_text; }

private:
    QLatin1String m_text;
};

namespace SymbolLiterals {

constexpr SymbolName operator""_sym(const char* text, std::size_t size)
{
    return SymbolName(QLatin1String(text, qsizetype(size)));
}

} // namespace SymbolLiterals

// The registry from system-symbol names to single-colour SVG icons, drawn in
// any colour asked for.
namespace Symbols {

// Every registered name, sorted.
QStringList names();

bool contains(const QString& name);

// The Qt resource path of the name's SVG; empty for an unknown name.
QString resourcePath(const QString& name);

// The symbol drawn in `color` on a transparent square of `pixels` device
// pixels, keeping its aspect ratio. An unknown name gives a null image and a
// warning.
QImage image(SymbolName name, int pixels, const QColor& color);

// The symbol as a pixmap of `size` device-independent pixels for a screen of
// the given pixel ratio.
QPixmap pixmap(SymbolName name, int size, const QColor& color, qreal devicePixelRatio = 1.0);

// An icon in one colour for every mode and state, for menus and buttons; each
// size is drawn when it is first asked for. An unknown name gives a null icon.
QIcon icon(SymbolName name, const QColor& color);

// Draws the symbol centred in `box` at the painter's device pixel ratio.
void paint(QPainter& painter, SymbolName name, const QRectF& box, const QColor& color);

} // namespace Symbols
