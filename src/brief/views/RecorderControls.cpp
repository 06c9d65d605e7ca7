/*
 * Paints two recorder widgets by hand from a few stored values: a round button with a level ring,
 * and a tile with a segmented meter. The setters keep a value and call update(), and paintEvent
 * later draws from whatever is stored then, so setters may be called in any order and several
 * calls can end in one repaint. The ring size and the lit segment count come from static functions
 * that depend on their arguments alone.
 */
#include "brief/views/RecorderControls.h"

#include "ui/Painting.h"
#include "ui/PointerCursor.h"

#include <QPainter>

using namespace SymbolLiterals;

RecordButton::RecordButton(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(116, 116);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void RecordButton::setRecording(bool recording)
{
    m_recording = recording;
    update();
}

void RecordButton::setLevel(float level)
{
    // The level is kept even when idle, but the ring is drawn only while recording, so only then
    // is a repaint worthwhile.
    m_level = level;
    if (m_recording)
        update();
}

void RecordButton::setDimmed(bool dimmed)
{
    m_dimmed = dimmed;
    update();
}

qreal RecordButton::ringDiameter(float level)
{
    // Level 0.5 gives 86 + 13 = 99. The clamp holds a level of 1.3 at 112, which still fits the
    // fixed 116-point square.
    return 86 + 26 * qreal(qBound(0.0F, level, 1.0F));
}

void RecordButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Dimming takes precedence: a button both dimmed and disabled is drawn at 0.45, not 0.6.
    painter.setOpacity(m_dimmed ? 0.45 : (isEnabled() ? 1.0 : 0.6));
    const QPointF centre = rect().toRectF().center();
    const ThemeColor& tint = m_recording ? Theme::danger : Theme::primary;
    if (m_recording) {
        const qreal diameter = ringDiameter(m_level);
        painter.setPen(QPen(Theme::danger.withOpacity(0.35), 4));
        painter.setBrush(Qt::NoBrush);
        // The 4-point pen straddles the outline, so the radius is cut by 2 to make the outer edge
        // match the diameter. At full level that is 56 - 2 = 54, reaching 56 from the centre.
        painter.drawEllipse(centre, diameter / 2 - 2, diameter / 2 - 2);
    }
    QPainterPath disc;
    disc.addEllipse(centre, 36, 36);
    Painting::paintShadow(painter, disc, tint.withOpacity(0.4), 10, QPointF(0, 4));
    painter.fillPath(disc, tint());
    const QRectF symbol(centre - QPointF(13, 13), QSizeF(26, 26));
    Symbols::paint(painter, m_recording ? "stop.fill"_sym : "mic.fill"_sym, symbol, Qt::white);
    if (hasFocus()) {
        painter.setPen(QPen(Theme::primary(), 2, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, 40, 40);
    }
}

LevelMeter::LevelMeter(SymbolName symbol, const QString& label, const ThemeColor& tint, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_label(label), m_tint(tint)
{
    setAccessibleName(label);
    setMinimumHeight(58);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LevelMeter::setLevel(float level)
{
    m_level = level;
    update();
}

void LevelMeter::setActive(bool active)
{
    m_active = active;
    update();
}

void LevelMeter::setSubtitle(const QString& subtitle)
{
    m_subtitle = subtitle;
    setAccessibleDescription(subtitle);
    update();
}

int LevelMeter::litSegments(bool active, float level)
{
    if (!active)
        return 0;
    int lit = 0;
    for (int i = 0; i < segments; ++i) {
        // An active meter at level 0 still lights one segment, since 0 / 22 <= 0. Level 0.5 lights
        // segments 0 to 11, twelve in all, and level 1 lights all 22.
        if (float(i) / float(segments) <= level)
            ++lit;
    }
    return lit;
}

void LevelMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-point inset puts the 1-point border inside the widget instead of letting its outer
    // half be clipped.
    const QRectF tile = rect().toRectF().adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = Painting::continuousRoundedRect(tile, 10);
    painter.fillPath(shape, Theme::surfaceWarm());
    painter.setPen(QPen(Theme::divider(), 1));
    painter.drawPath(shape);

    const QRectF inner = tile.adjusted(10, 10, -10, -10);
    const QColor lit = m_tint();
    Symbols::paint(painter, m_symbol, QRectF(inner.left(), inner.top() + 1, 11, 11),
                   m_active ? lit : Theme::textFaint());
    painter.setPen(Theme::textPrimary());
    painter.setFont(Theme::systemFont(12, QFont::Bold));
    const QRectF titleRow(inner.left() + 17, inner.top() - 2, inner.width() - 17, 16);
    painter.drawText(titleRow, Qt::AlignLeft | Qt::AlignVCenter, m_label);
    painter.setPen(m_active ? lit : Theme::textMuted());
    painter.setFont(Theme::systemFont(10));
    painter.drawText(titleRow, Qt::AlignRight | Qt::AlignVCenter, m_subtitle);

    const qreal spacing = 3;
    // The 22 segments share what the 21 gaps leave. At 240 points wide, inner is 219, so each gets
    // (219 - 63) / 22, about 7.1 points.
    const qreal width = (inner.width() - spacing * (segments - 1)) / segments;
    const int count = litSegments();
    for (int i = 0; i < segments; ++i) {
        const QRectF segment(inner.left() + i * (width + spacing), inner.bottom() - 14, width, 14);
        painter.fillPath(Painting::continuousRoundedRect(segment, 1.5),
                         i < count ? lit : Theme::surfaceRecessed());
    }
}

#include "moc_RecorderControls.cpp"
