#pragma once

#include <QLabel>

// A money figure filled with the brand's orange from left to right, whose
// digits roll while it counts up: between two whole cents, each character
// that changes slides up and out while its successor comes in from below, as
// the wheels of a counter do. At rest it shows the amount as formatMoney()
// writes it; text() is always the amount shown.
class RollingFigure : public QLabel
{
    Q_OBJECT

public:
    explicit RollingFigure(const QFont& font, QWidget* parent = nullptr);

    // The amount at rest.
    void setAmount(double amount, const QString& currency);
    // The amount on its way up: the whole cents below it, rolling towards the next cent.
    void setCounting(double amount, const QString& currency);

    // How far the changing characters have rolled towards nextText(), from 0
    // up to but not including 1; 0 at rest.
    double roll() const { return m_roll; }
    // The text the rolling characters turn into; text() at rest.
    QString nextText() const { return m_roll > 0 ? m_next : text(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_next;
    double m_roll = 0;
};
