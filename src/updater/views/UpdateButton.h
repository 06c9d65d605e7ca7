#pragma once

#include "platform/icons/Symbols.h"

#include <QPushButton>

// The updater's call to action: a white symbol and bold label on the primary
// gradient, spanning the width it is given, with the pointing hand.
class UpdateButton : public QPushButton
{
    Q_OBJECT

public:
    UpdateButton(SymbolName symbol, const QString& text, QMarginsF padding, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolName m_symbol;
    QMarginsF m_padding;
};
