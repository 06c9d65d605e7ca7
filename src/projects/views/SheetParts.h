#pragma once

#include "platform/icons/Symbols.h"
#include "ui/Theme.h"

#include <QFont>
#include <QList>
#include <QWidget>

class QDialog;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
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

// What sets one sheet's header apart from another's.
struct HeaderLook
{
    QString title;
    QFont titleFont;
    // Shown under the title in 11-point muted text; none when empty.
    QString subtitle;
    int spacing;
    QString cancelText;
    // Whether the cancel button takes Return while it has the focus.
    bool cancelAutoDefault;
};

// A sheet's header on the surface colour: the `leading` widgets (a back
// button, a symbol), the title, and on the right a ghost cancel button that
// rejects `sheet`.
struct Header
{
    QWidget* panel;
    QPushButton* cancel;
};
Header header(QDialog* sheet, const QList<QWidget*>& leading, const HeaderLook& look);

// A sheet's closing row: a stretch, the turning indicator named `busyName`
// and the primary button that starts the write.
struct Footer
{
    QHBoxLayout* row;
    QProgressBar* busy;
    QPushButton* primary;
};
Footer footer(const QString& primaryText, const QString& busyName);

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
