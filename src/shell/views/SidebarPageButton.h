#pragma once

#include "platform/icons/Symbols.h"

#include <QAbstractButton>

// One page row at the foot of the sidebar: the page's symbol in a 26-point
// circle, its title above a subtitle. Checked while the content column shows
// its page. The whole row is the button.
class SidebarPageButton : public QAbstractButton
{
    Q_OBJECT

public:
    SidebarPageButton(const QString& title, const QString& subtitle, SymbolName symbol,
                      QWidget* parent = nullptr);

    QString subtitle() const { return m_subtitle; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The focus ring shows only when the keyboard brought the focus.
    bool m_keyboardFocus = false;
    QString m_subtitle;
    SymbolName m_symbol;
};
