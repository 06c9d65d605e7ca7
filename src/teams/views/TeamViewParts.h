#pragma once

#include "platform/icons/Symbols.h"
#include "ui/Card.h"
#include "ui/Theme.h"

#include <QString>
#include <QWidget>

class QBoxLayout;
class QDialog;
class QLabel;
class QVBoxLayout;

// What the team screens share: their texts, the card with a heading, its dividing hairline, the round avatars
// and clearing a rebuilt column.
namespace TeamViewParts {

// The team screens' text in the interface language.
QString text(const char* key);

// A label in the design's font and a theme colour, shown as plain text.
QLabel* label(const QString& content, qreal size, QFont::Weight weight, const ThemeColor& color);

// A hairline between the rows of a card, in the divider colour at 60 %.
QWidget* divider();

// Empties the layout; its widgets are hidden at once and deleted once control
// returns to the event loop.
void clear(QBoxLayout* layout);

// A card that is not tinted, with a heading of a symbol and a title in
// capitals over a column of 10-point spacing.
class SectionCard : public Card
{
    Q_OBJECT

public:
    SectionCard(SymbolName symbol, const QString& title, int spacing = 10, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // The column under the heading.
    QVBoxLayout* body() const { return m_body; }

private:
    QLabel* m_title;
    QVBoxLayout* m_body;
};

// A circle filled with a gradient, the first character of `name` in white
// capitals on it (nothing for an empty name).
class Avatar : public QWidget
{
    Q_OBJECT

public:
    enum class Fill { splash, primary };
    Avatar(const QString& name, int diameter, qreal fontSize, Fill fill, QWidget* parent = nullptr);

    QString initial() const { return m_initial; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_initial;
    qreal m_fontSize;
    Fill m_fill;
};

// A small filled circle in a colour.
class Dot : public QWidget
{
    Q_OBJECT

public:
    Dot(int diameter, const ThemeColor& color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor m_color;
};

} // namespace TeamViewParts
