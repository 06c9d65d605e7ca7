#include "earnings/views/GuideCards.h"

#include "ui/ButtonStyles.h"
#include "ui/Card.h"
#include "ui/Painting.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using EarningsGuide::StepState;

QLabel* text(const QString& content, const QFont& font, const ThemeColor& color, bool wrap = false)
{
    auto* label = new QLabel(content);
    applyTextStyle(label, font, color);
    label->setWordWrap(wrap);
    return label;
}

QPushButton* primaryButton(const QString& label, const std::function<void()>& action)
{
    auto* button = new QPushButton(label + QStringLiteral("  →"));
    PrimaryButtonStyle::apply(button);
    button->setAccessibleName(label);
    QObject::connect(button, &QPushButton::clicked, button, [action] {
        if (action)
            action();
    });
    return button;
}

// A filled circle with a short text in its middle.
class RoundMark : public QWidget
{
public:
    RoundMark(int size, QString text, std::function<QColor()> fill, std::function<QColor()> ink, QFont font)
        : m_text(std::move(text)), m_fill(std::move(fill)), m_ink(std::move(ink)), m_font(std::move(font))
    {
        setFixedSize(size, size);
        followAppearance(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill());
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(m_ink());
        painter.setFont(m_font);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    std::function<QColor()> m_fill;
    std::function<QColor()> m_ink;
    QFont m_font;
};

// One step on its rounded ground; colours follow its state.
class StepRow : public QWidget
{
public:
    StepRow(const EarningsGuide::Step& step, const std::function<void()>& action) : m_state(step.state)
    {
        const bool done = step.state == StepState::done;
        const bool todo = step.state == StepState::todo;
        auto* badge = new RoundMark(
            26, done ? QStringLiteral("✓") : QString::number(step.index),
            [state = step.state] {
                return state == StepState::done     ? Theme::success()
                       : state == StepState::active ? Theme::primaryDeep()
                                                    : Theme::divider();
            },
            [todo] { return todo ? Theme::textMuted() : QColor(Qt::white); },
            Theme::systemFont(12, QFont::Black));
        auto* column = new QVBoxLayout;
        column->setSpacing(3);
        column->addWidget(text(step.title, Theme::systemFont(13, QFont::Black),
                               todo ? Theme::textMuted : Theme::textPrimary));
        column->addWidget(text(step.body, Theme::systemFont(11.5), Theme::textMuted, true));
        if (step.ctaLabel) {
            column->addSpacing(3);
            column->addWidget(primaryButton(*step.ctaLabel, action), 0, Qt::AlignLeft);
        }
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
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

QWidget* makeCtaCard(const QString& title, const QString& body, const QString& buttonLabel,
                     const ThemeColor& tint, const std::function<void()>& action)
{
    auto* content = new QWidget;
    auto* mark = new RoundMark(
        42, QStringLiteral("✦"),
        [tint] {
            QColor soft = tint();
            soft.setAlphaF(0.18f);
            return soft;
        },
        [tint] { return tint(); }, Theme::systemFont(18, QFont::Bold));
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(text(title, Theme::systemFont(14, QFont::Black), Theme::textPrimary, true));
    column->addWidget(text(body, Theme::systemFont(11.5), Theme::textMuted, true));
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(mark);
    row->addLayout(column, 1);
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
    column->addLayout(heading);
    auto* list = new QVBoxLayout;
    list->setSpacing(10);
    for (const auto& step : steps)
        list->addWidget(new StepRow(step, action));
    column->addLayout(list);
    auto* card = new Card(content);
    card->setAccessibleName(QStringLiteral("Drie stappen naar je eerste factuur"));
    return card;
}
