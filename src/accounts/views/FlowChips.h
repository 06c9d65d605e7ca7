#pragma once

#include <QAbstractButton>
#include <QList>
#include <QStringList>
#include <QWidget>

// A single-line row of capsule chips for a short list of choices; the chosen
// text is the selection. A chip is selected when its text equals the
// selection exactly; a selection that matches no chip selects none.
class FlowChips : public QWidget
{
    Q_OBJECT

public:
    explicit FlowChips(QStringList items, QWidget* parent = nullptr);

    QString selected() const { return m_selected; }
    // Shows the new selection at once; does not emit chosen().
    void setSelected(const QString& value);

    const QList<QAbstractButton*>& chips() const { return m_chips; }

signals:
    // The user pressed a chip, also the selected one.
    void chosen(const QString& value);

private:
    QStringList m_items;
    QString m_selected;
    QList<QAbstractButton*> m_chips;
};
