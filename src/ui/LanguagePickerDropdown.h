#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QVariantAnimation;
class LanguagePopover;

// The interface-language chooser: a button with the flag and own name of the
// selected language that opens a popover below it, listing the nine supported
// languages with flag, name and code. Choosing a row writes the selection and
// closes the popover; what a new language means is the caller's business.
class LanguagePickerDropdown : public QWidget
{
    Q_OBJECT

public:
    explicit LanguagePickerDropdown(QWidget* parent = nullptr);

    QString selection() const { return m_selection; }
    void setSelection(const QString& code);

    // The own-language name of the selection, or an em dash for an unsupported code.
    QString currentLabel() const;

    bool isOpen() const { return m_open; }
    void setOpen(bool open);

    // The popover while it is open, else null.
    QWidget* popover() const;
    // The popover's language rows, in the order of Loc::supported().
    QList<QAbstractButton*> rows() const;

    // The chevron's turn in degrees: 180 while open, animated between.
    qreal chevronAngle() const { return m_chevronAngle; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr qreal popoverWidth = 240;
    static constexpr qreal cornerRadius = 10;
    static constexpr qreal horizontalInset = 12;
    static constexpr qreal verticalInset = 10;
    static constexpr qreal spacing = 10;
    static constexpr qreal spacerMinimum = 6;
    static constexpr int chevronMilliseconds = 180;

signals:
    void selectionChanged(const QString& code);
    // The user chose a language row, possibly the selected one.
    void activated(const QString& code);
    void openChanged(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void choose(const QString& code);
    void popoverClosed();

    QString m_selection;
    bool m_open = false;
    bool m_keyboardFocus = false;
    qreal m_chevronAngle = 0;
    QVariantAnimation* m_chevron;
    QPointer<LanguagePopover> m_popover;
};
