#pragma once

#include "ui/Theme.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

// The pieces the trip sheets share: a card on the surface with a hairline
// outline, and a captioned field (the caption in muted capitals over its control).
namespace TripCards {

class Card : public QWidget
{
    Q_OBJECT

public:
    explicit Card(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column;
};

QWidget* field(const QString& caption, QWidget* control);
QLabel* label(const QString& text, const QFont& font, const ThemeColor& color, bool wrap = false);
QLabel* caption(const QString& text);

} // namespace TripCards
