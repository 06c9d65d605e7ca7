#pragma once

#include "platform/icons/Symbols.h"

#include <QPushButton>
#include <QString>

class QDialog;
class QTimer;
class QVBoxLayout;

// What the stand-up and the weekly recap sheets share: their frame, the
// turning arc of a rewrite under way, and the copy button.
namespace SummarySheet {

// Gives `sheet` its fixed size, the header with the symbol, the title and
// Close, and a scrolling body on the warm backdrop that starts with the hero.
// Returns the body's column, 13 points between its items.
QVBoxLayout* frame(QDialog* sheet, QSize size, SymbolName symbol, const QString& title,
                   const QString& heroText, int heroTextWidth);

// The upper-cased title of a card with a ghost button at its end.
QWidget* cardTitleWithButton(SymbolName symbol, const QString& title, QWidget* spinner, QPushButton* button);

} // namespace SummarySheet

// A small arc that turns while it is shown.
class DraftingSpinner : public QWidget
{
public:
    explicit DraftingSpinner(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* m_turn;
    int m_angle = 0;
};

// Puts a text on the clipboard as plain text and reads "Copied" with a check
// mark for 1.4 seconds; a second copy meanwhile does not extend that time.
class CopyButton : public QPushButton
{
    Q_OBJECT

public:
    CopyButton(QString copyText, QString copiedText, QWidget* parent = nullptr);

    // The text the next click copies.
    void setTextToCopy(const QString& text) { m_textToCopy = text; }
    bool showsCopied() const { return m_copied; }

    static constexpr int copiedMilliseconds = 1400;

private:
    void copy();
    void setCopied(bool copied);

    QString m_copyText;
    QString m_copiedText;
    QString m_textToCopy;
    bool m_copied = false;
};
