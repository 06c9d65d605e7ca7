#pragma once

#include "QELChoiceControl.h"

#include <QPointer>

class QMenu;

// A pick-one control: the closed control shows the selected option's label and
// an up-and-down chevron on the warm surface; a click (or Space, Return, Up or
// Down) opens the platform's pop-up menu with one entry per option, a check
// mark on the selected one. Choosing an entry writes the selection.
class QELDropdown : public QELChoiceControl
{
    Q_OBJECT

public:
    explicit QELDropdown(QWidget* parent = nullptr);

    // Opens the menu below the control.
    void openMenu();
    // The menu while it is open, else null.
    QMenu* menu() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr qreal cornerRadius = 9;
    static constexpr qreal horizontalInset = 12;
    static constexpr qreal verticalInset = 8;
    static constexpr qreal spacing = 8;
    static constexpr qreal spacerMinimum = 6;
    static constexpr qreal symbolSize = 9;

signals:
    void menuOpened();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QMenu> m_menu;
};
