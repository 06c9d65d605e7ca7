#pragma once

#include "platform/icons/Symbols.h"
#include "ui/Theme.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QScrollArea;

// The pieces the project sheets are built from.
namespace SheetParts {

// A plain area filled with a theme colour that follows the appearance.
class Panel : public QWidget
{
public:
    explicit Panel(const ThemeColor& fill, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor m_fill;
};

// A symbol in the primary colour on a 32-point circle of the primary colour at 15 %.
class SymbolBadge : public QWidget
{
public:
    explicit SymbolBadge(SymbolName symbol, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolName m_symbol;
};

// The 1-point line under a sheet's header.
QWidget* divider();

// The sheet's body: a vertical scroll area with visible scroll bars on the
// background colour, showing `content`.
QScrollArea* scrollBody(QWidget* content);

// The line that says why a save did not go through: danger colour, wrapped,
// hidden while empty.
QLabel* errorLine();
void showError(QLabel* line, const std::optional<QString>& error);

// The small turning indicator shown beside a button while its write runs.
QProgressBar* busyIndicator(const QString& accessibleName);

} // namespace SheetParts
