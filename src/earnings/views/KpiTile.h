#pragma once

#include "platform/icons/Symbols.h"
#include "ui/Theme.h"

#include <QWidget>

class QLabel;

// One key figure: a tinted symbol and a label in capitals, the value, and a
// line under it, on a warm rounded tile.
class KpiTile : public QWidget
{
    Q_OBJECT

public:
    KpiTile(const QString& label, SymbolName icon, const ThemeColor& tint, QWidget* parent = nullptr);

    void setValue(const QString& value);
    void setSub(const QString& sub);
    QString value() const;
    QString sub() const;
    QString label() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitValue();

    QLabel* m_label;
    QLabel* m_value;
    QLabel* m_sub;
};
