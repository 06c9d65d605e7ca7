#pragma once

#include <QColor>
#include <QWidget>

class ComposerState;
class QLabel;
class QPushButton;

// The template the invoice is drawn in: its accent colour, its name and a
// menu that switches to another of the user's templates or asks for a new
// style (newStyleRequested(), which the invoice window answers with its
// design sheet).
class BrandCard : public QWidget
{
    Q_OBJECT

public:
    explicit BrandCard(ComposerState& state, QWidget* parent = nullptr);

    void refresh();

    QLabel* nameLabel() const { return m_name; }
    QPushButton* changeButton() const { return m_change; }
    QColor swatchColour() const;

signals:
    void newStyleRequested();

private:
    void fillMenu();

    ComposerState& m_state;
    QWidget* m_swatch;
    QLabel* m_name;
    QPushButton* m_change;
};
