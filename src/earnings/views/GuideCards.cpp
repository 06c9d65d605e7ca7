/*
 * Builds the two cards that guide a user towards an action: a single invitation and a list of
 * steps. Both assemble their labels, round marks and buttons in a content widget and wrap that in
 * a Card. The action is handed down to the buttons, each of which keeps its own copy. Colours are
 * mostly passed on as ThemeColor or looked up while painting, not fixed when a card is built.
 */
#include "earnings/views/GuideCards.h"

#include "ui/ButtonStyles.h"
#include "ui/Card.h"
#include "ui/Painting.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace SymbolLiterals;

namespace {

using EarningsGuide::StepState;

QLabel* text(const QString& content, const QFont& font, const ThemeColor& color, bool wrap = false)
{
    // The label starts without a parent; it gets one when the layout it is added to belongs to a
    // widget.
    auto* label = new QLabel(content);
    applyTextStyle(label, font, color);
    label->setWordWrap(wrap);
    return label;
}

QPushButton* primaryButton(const QString& label, const std::function<void()>& action)
{
    auto* button = new QPushButton(label + QStringLiteral("  →"));
    PrimaryButtonStyle::apply(button);
    // The arrow is only decoration, so the accessible name is the label without it.
    button->setAccessibleName(label);
    // The handler copies the action, because the reference may no longer be valid when the click
    // comes. With the button as context, the connection ends when the button is deleted.
    QObject::connect(button, &QPushButton::clicked, button, [action] {
        if (action)
            action();
    });
    return button;
}

// A filled circle with a number or a symbol in its middle.
class RoundMark : public QWidget
{
public:
    using Fill = std::function<QBrush(const QRectF&)>;
    using Content = std::function<void(QPainter&, const QRectF&)>;

    // Both functions are kept and run at every paint, so a colour they look up is the one in force
    // at that moment. What they capture has to live as long as the mark.
    RoundMark(int size, Fill fill, Content content) : m_fill(std::move(fill)), m_content(std::move(content))
    {
        setFixedSize(size, size);
        followAppearance(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill(box));
        painter.drawEllipse(box);
        // Drawn last, so that it lies on top of the circle. The painter still has no pen here, so
        // content that draws text must set one first.
        m_content(painter, box);
    }

private:
    Fill m_fill;
    Content m_content;
};

// A symbol of `size` points in the middle of `box`.
void paintSymbol(QPainter& painter, SymbolName name, const QRectF& box, qreal size, const QColor& color)
{
    // In a box of 26 a symbol of 11 starts at 13 - 5.5 = 7.5 from the left and the top.
    Symbols::paint(painter, name,
                   QRectF(box.center().x() - size / 2, box.center().y() - size / 2, size, size), color);
}

// One step on its rounded ground; colours follow its state.
class StepRow : public QWidget
{
public:
    StepRow(const EarningsGuide::Step& step, const std::function<void()>& action) : m_state(step.state)
    {
        const bool done = step.state == StepState::done;
        const bool todo = step.state == StepState::todo;
        // The badge paints long after the constructor has returned, so its functions capture the
        // state and the number by value and not the step, which is only a reference.
        auto* badge = new RoundMark(
            26,
            [state = step.state](const QRectF&) {
                return QBrush(state == StepState::done     ? Theme::success()
                              : state == StepState::active ? Theme::primaryDeep()
                                                           : Theme::divider());
            },
            [done, todo, index = step.index](QPainter& painter, const QRectF& box) {
                // A finished step shows a check mark instead of its number; the return keeps the
                // number from being drawn over it.
                if (done) {
                    paintSymbol(painter, "checkmark"_sym, box, 11, Qt::white);
                    return;
                }
                painter.setPen(todo ? Theme::textMuted() : QColor(Qt::white));
                painter.setFont(Theme::systemFont(12, QFont::Black));
                painter.drawText(box, Qt::AlignCenter, QString::number(index));
            });
        auto* column = new QVBoxLayout;
        column->setSpacing(3);
        column->addWidget(text(step.title, Theme::systemFont(13, QFont::Black),
                               todo ? Theme::textMuted : Theme::textPrimary));
        column->addWidget(text(step.body, Theme::systemFont(11.5), Theme::textMuted, true));
        // A button needs both a label from the step and an action to run; if either is missing,
        // the row ends with its explanation.
        if (step.ctaLabel && action) {
            column->addSpacing(3);
            column->addWidget(primaryButton(*step.ctaLabel, action), 0, Qt::AlignLeft);
        }
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        // Aligned to the top, so that the badge stays beside the title when the explanation wraps
        // over several lines.
        row->addWidget(badge, 0, Qt::AlignTop);
        row->addLayout(column, 1);
        setAccessibleName(step.title);
        followAppearance(this);
    }

    StepState state() const { return m_state; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool active = m_state == StepState::active;
        const qreal pen = active ? 1.5 : 1;
        // A stroke lies half on either side of its path, so the path is inset by half the pen:
        // 0.75 for the active step, 0.5 for the others. Without this the widget's edge would cut
        // off the outer half.
        const QPainterPath shape = Painting::continuousRoundedRect(
            QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), 10);
        painter.fillPath(shape, active ? Theme::surfaceWarm() : Theme::surface());
        QColor outline = active ? Theme::primaryDeep() : Theme::divider();
        if (active)
            outline.setAlphaF(0.35f);
        painter.setPen(QPen(outline, pen));
        painter.drawPath(shape);
    }

private:
    StepState m_state;
};

} // namespace

QWidget* makeCtaCard(const QString& title, const QString& body, const QString& buttonLabel, SymbolName icon,
                     const ThemeColor& tint, const std::function<void()>& action)
{
    auto* content = new QWidget;
    // The tint is captured as a ThemeColor and evaluated at each paint. The gradient runs over the
    // box being painted, from 18 % opacity at the top left to 6 % at the bottom right.
    auto* mark = new RoundMark(
        42,
        [tint](const QRectF& box) {
            QLinearGradient fill(box.topLeft(), box.bottomRight());
            fill.setColorAt(0, tint.withOpacity(0.18));
            fill.setColorAt(1, tint.withOpacity(0.06));
            return QBrush(fill);
        },
        [icon, tint](QPainter& painter, const QRectF& box) { paintSymbol(painter, icon, box, 18, tint()); });
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(text(title, Theme::systemFont(14, QFont::Black), Theme::textPrimary, true));
    column->addWidget(text(body, Theme::systemFont(11.5), Theme::textMuted, true));
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(mark);
    row->addLayout(column, 1);
    // primaryButton accepts an empty action too, but its button would then do nothing, so it is
    // left out here.
    if (action)
        row->addWidget(primaryButton(buttonLabel, action));
    auto* card = new Card(content);
    card->setAccessibleName(title);
    return card;
}

QWidget* makeStepsCard(const QList<EarningsGuide::Step>& steps, const std::function<void()>& action)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    QFont kicker = Theme::systemFont(10, QFont::Black);
    kicker.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    heading->addWidget(text(QStringLiteral("WELKOM IN JE VERDIENSTEN"), kicker, Theme::textMuted));
    heading->addWidget(text(QStringLiteral("Drie stappen naar je eerste factuur"),
                            Theme::systemFont(20, QFont::Black), Theme::textPrimary));
    heading->addWidget(
        text(QStringLiteral("Dit scherm vult zich met grafieken en bedragen zodra je tijd registreert "
                            "en facturen verstuurt. Volg de stappen hieronder om te beginnen."),
             Theme::systemFont(12), Theme::textMuted, true));
    // The heading's labels had no parent while they were added; joining the column, which belongs
    // to the content widget, makes them its children.
    column->addLayout(heading);
    auto* list = new QVBoxLayout;
    list->setSpacing(10);
    // The rows follow the order of the list, whatever its length. The heading and the accessible
    // name say three in fixed text, so a different number of steps needs those changed as well.
    for (const auto& step : steps)
        list->addWidget(new StepRow(step, action));
    column->addLayout(list);
    auto* card = new Card(content);
    card->setAccessibleName(QStringLiteral("Drie stappen naar je eerste factuur"));
    return card;
}
