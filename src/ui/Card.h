#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// The rounded container of the design: 16 points of space around its content
// on a white (or, tinted, warm) fill with a hairline outline and a soft shadow.
class Card : public QWidget
{
    Q_OBJECT

public:
    explicit Card(QWidget* content = nullptr, bool tinted = false, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    // Takes ownership of `content`; a previous content is deleted.
    void setContent(QWidget* content);

    bool tinted() const { return m_tinted; }
    void setTinted(bool tinted);

    // The card's own outline within the widget, which keeps room for the shadow.
    QRectF cardRect() const;

    static constexpr qreal padding = 16;
    static constexpr qreal cornerRadius = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
    bool m_tinted;
};
