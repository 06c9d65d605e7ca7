#pragma once

#include "ui/Theme.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class QELToggle;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The pieces the trip sheets share: a card on the surface with a hairline
// outline, a captioned field (the caption in muted capitals over its control),
// the switch rows and distance box they are built from, and their alerts.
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

// The switch and its label on one row; the label names the switch.
QWidget* switchRow(QELToggle* toggle, const QString& label);
// The distance field, narrow, with its unit beside it.
QWidget* kmBox(QLineEdit* field);

// Closes the sheet's alert still on show and puts a new plain-text one in its
// place, deleted when closed; the caller adds buttons if need be and opens it.
QMessageBox* newAlert(QPointer<QMessageBox>& alert, QWidget* sheet, const QString& title,
                      const QString& message, QMessageBox::StandardButtons buttons = QMessageBox::Ok);

} // namespace TripCards
