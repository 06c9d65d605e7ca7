#pragma once

#include "platform/icons/Symbols.h"
#include "ui/Theme.h"

#include <QWidget>

// One tile of the dashboard's summary strip: a symbol, a value in the
// tile's colour and a small label, on the recessed surface.
class StatTile : public QWidget
{
    Q_OBJECT

public:
    StatTile(const QString& label, const QString& value, SymbolName icon, const ThemeColor& tint,
             QWidget* parent = nullptr);

    QString label() const { return m_label; }
    QString value() const { return m_value; }
    ThemeColor tint() const { return m_tint; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QString m_value;
    SymbolName m_icon;
    ThemeColor m_tint;
};
