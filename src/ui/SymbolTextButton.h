#pragma once

#include "Theme.h"
#include "platform/icons/Symbols.h"

#include <QPushButton>

// A borderless button: its symbol and, 4 points further, its text in the
// system font of 12 points, both in one colour; dimmed while pressed and
// ringed while it has focus.
class SymbolTextButton : public QPushButton
{
public:
    SymbolTextButton(SymbolName symbol, int symbolSize, const ThemeColor& colour, QWidget* parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int inset = 4;
    static constexpr int gap = 4;

    SymbolName m_symbol;
    int m_symbolSize;
    ThemeColor m_colour;
};
