#pragma once

#include "platform/icons/Symbols.h"

#include <QAbstractButton>

// A round button showing one symbol, without bezel, hover or pressed look:
// the floating window's controls. The help text is its tooltip and its
// accessible name.
class RoundIconButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Kind { normal, prominent, subtle };

    RoundIconButton(SymbolName symbol, const QString& help, Kind kind, QWidget* parent = nullptr);

    SymbolName symbol() const { return m_symbol; }
    Kind kind() const { return m_kind; }
    // Changes the symbol and the help text together, repainting only when they differ.
    void setSymbol(SymbolName symbol, const QString& help);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolName m_symbol;
    Kind m_kind;
};
