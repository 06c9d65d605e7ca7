/*
 * Draws a money amount as text that can stand between two whole cents. setAmount() and
 * setCounting() split an amount into the text shown, the text that follows it and the fraction
 * between them in m_roll; paintEvent() places the characters from those three alone. At rest both
 * texts are equal, so the same painting code draws a still figure.
 */
#include "earnings/views/RollingFigure.h"

#include "text/Formats.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {

// Closer than this to a whole cent, an amount is at that cent.
constexpr double centTolerance = 1e-6;

} // namespace

RollingFigure::RollingFigure(const QFont& font, QWidget* parent) : QLabel(parent)
{
    setFont(font);
    setTextFormat(Qt::PlainText);
    followAppearance(this);
}

void RollingFigure::setAmount(double amount, const QString& currency)
{
    m_roll = 0;
    m_next.clear();
    setText(formatMoney(amount, currency));
    // Needed besides setText(), which does nothing for an unchanged text even though m_roll may
    // have changed.
    update();
}

void RollingFigure::setCounting(double amount, const QString& currency)
{
    const double cents = amount * 100;
    // Binary fractions can fall just short of a cent: 0.29 * 100 gives 28.999999999999996. The
    // tolerance lifts that to 29, the roll comes out slightly below zero, and the amount counts as
    // at rest. For 12.345, whole is 1234 and the roll about 0.5.
    const double whole = std::floor(cents + centTolerance);
    const double roll = cents - whole;
    if (!std::isfinite(cents) || roll < centTolerance) {
        setAmount(whole / 100, currency);
        return;
    }
    m_roll = roll;
    m_next = formatMoney((whole + 1) / 100, currency);
    setText(formatMoney(whole / 100, currency));
    update();
}

void RollingFigure::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const QRectF box = contentsRect();
    painter.setClipRect(box);
    const QFontMetricsF metrics(font());
    const QString shown = text();
    const QString next = nextText();

    // The two texts stand right-aligned on each other, character by
    // character; each column is as wide as the character it ends on.
    const qsizetype columns = std::max(shown.size(), next.size());
    // Going from "9.99" to "10.00" there are five columns; the first has no outgoing character, so
    // a null QChar stands in and the "1" simply rolls in.
    const auto at = [columns](const QString& text, qsizetype column) {
        const qsizetype index = column - (columns - text.size());
        return index >= 0 ? text[index] : QChar();
    };
    qreal width = 0;
    for (qsizetype column = 0; column < columns; ++column) {
        const QChar incoming = at(next, column);
        width += metrics.horizontalAdvance(incoming.isNull() ? at(shown, column) : incoming);
    }

    // The gradient spans the text rather than the widget, and at least 1, so an empty text still
    // gives it a length.
    QLinearGradient fill(box.left(), 0, box.left() + std::max<qreal>(width, 1), 0);
    fill.setColorAt(0, Theme::primary());
    fill.setColorAt(1, Theme::primaryDeep());
    painter.setPen(QPen(QBrush(fill), 1));
    const qreal baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
    const qreal lift = metrics.height();
    qreal x = box.left();
    for (qsizetype column = 0; column < columns; ++column) {
        const QChar outgoing = at(shown, column);
        const QChar incoming = at(next, column);
        if (outgoing == incoming) {
            painter.drawText(QPointF(x, baseline), QString(incoming));
        } else {
            // The two characters stay one line height apart: with a roll of 0.25 and a lift of 20,
            // the old one is 5 up and the new one 15 below the baseline. The clip hides what
            // leaves the box.
            if (!outgoing.isNull())
                painter.drawText(QPointF(x, baseline - m_roll * lift), QString(outgoing));
            if (!incoming.isNull())
                painter.drawText(QPointF(x, baseline + (1 - m_roll) * lift), QString(incoming));
        }
        x += metrics.horizontalAdvance(incoming.isNull() ? outgoing : incoming);
    }
}

#include "moc_RollingFigure.cpp"
