#pragma once

#include "platform/icons/Symbols.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QString>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Small pieces the board's and the inspector's widgets are made of.
namespace ViewKit {

// A label in the system font at `pixels` with a theme colour that follows the look.
QLabel* label(const QString& text, qreal pixels, QFont::Weight weight, const ThemeColor& color,
              QWidget* parent = nullptr);
// A section title: 11-point semibold muted text in capitals.
QLabel* sectionTitle(const QString& text, QWidget* parent = nullptr);

QHBoxLayout* row(int spacing, QWidget* parent = nullptr);
QVBoxLayout* column(int spacing, QWidget* parent = nullptr);

// A button of the design's quiet, filled or pill look with an optional symbol.
QPushButton* ghostButton(const QString& text, QWidget* parent = nullptr);
QPushButton* primaryButton(const QString& text, std::optional<SymbolName> symbol, QWidget* parent = nullptr);

} // namespace ViewKit

// A borderless button drawn as a symbol, optionally followed by a text, in
// one colour; the pointing hand shows over it and keyboard focus draws a ring.
class SymbolButton : public QAbstractButton
{
    Q_OBJECT

public:
    SymbolButton(SymbolName symbol, qreal symbolSize, const ThemeColor& color, const QString& accessibleName,
                 QWidget* parent = nullptr);

    void setSymbol(SymbolName symbol, const ThemeColor& color);
    SymbolName symbol() const { return m_symbol; }
    // The text after the symbol, in `font`.
    void setLabel(const QString& text, const QFont& font);
    // The room the button takes at least, for small symbols with a larger target.
    void setHitSize(QSize size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolName m_symbol;
    qreal m_symbolSize;
    ThemeColor m_color;
    QFont m_font;
    QSize m_hitSize;
};
