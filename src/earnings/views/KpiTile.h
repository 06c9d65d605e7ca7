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
    // Amounts shown beside the value that are not part of it (other
    // currencies); none when empty.
    void setBesides(const QString& besides);
    void setSub(const QString& sub);
    QString value() const;
    QString besides() const;
    QString sub() const;
    QString label() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitValue();
    void describe();

    QLabel* m_label;
    QLabel* m_value;
    QLabel* m_besides;
    QLabel* m_sub;
};
