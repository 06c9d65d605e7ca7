#pragma once

#include "Theme.h"
#include "platform/icons/Symbols.h"

#include <QWidget>

// One system symbol at a fixed size in a theme colour.
class SymbolView : public QWidget
{
    Q_OBJECT

public:
    SymbolView(SymbolName name, qreal size, const ThemeColor& color, QWidget* parent = nullptr);

    SymbolName name() const { return m_name; }
    ThemeColor color() const { return m_color; }
    void setColor(const ThemeColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolName m_name;
    qreal m_size;
    ThemeColor m_color;
};
