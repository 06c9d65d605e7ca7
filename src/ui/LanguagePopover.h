#pragma once

#include <QFrame>
#include <QList>

class QAbstractButton;

// The list of the interface languages that a language control opens below
// itself: a row per language with its flag and own name, the selected one
// checked. The arrow keys move between the rows, Return, Enter and Space
// choose the focused one, Escape closes. It deletes itself once closed.
class LanguagePopover : public QFrame
{
    Q_OBJECT

public:
    enum class Rows {
        // Flag and name on narrow rows under a header; the selected row tinted.
        Compact,
        // Flag and name over the code on wide rows between hairlines; the
        // selected row highlighted.
        Detailed,
    };
    Q_ENUM(Rows)

    // `header` heads compact rows and names the popover for assistive tools.
    LanguagePopover(Rows rows, const QString& selection, QWidget* owner, const QString& header = QString());

    // One row per language, in the order of Loc::supported().
    const QList<QAbstractButton*>& rows() const { return m_rows; }
    // Moves the mark to the row of `code`, if any.
    void setSelection(const QString& code);

    // Shows the popover centred `gap` pixels under its owner, kept on the
    // owner's screen, with the selected row focused.
    void popUp(int gap);

    static constexpr int compactRowWidth = 230;
    static constexpr int detailedWidth = 240;

signals:
    void chosen(const QString& code);
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* m_owner;
    QList<QAbstractButton*> m_rows;
};
