#pragma once

#include <QObject>

class QPushButton;
class QVariantAnimation;

// A turning arc drawn as a button's icon, left of its text, while work runs;
// the button's style paints it in the label's colour.
class ButtonSpinner : public QObject
{
    Q_OBJECT

public:
    // Belongs to `button`.
    explicit ButtonSpinner(QPushButton* button);

    void setSpinning(bool spinning);
    bool spinning() const;

private:
    void drawAt(qreal degrees);

    QPushButton* m_button;
    QVariantAnimation* m_turn;
};
