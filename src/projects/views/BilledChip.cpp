/*
 * Draws two small capsule labels for billing state. BilledChip hands its fraction to
 * BilledShare::classify() and takes both text and colour from the result, so the two agree;
 * FixedPriceChip has constant content. Both use the same font and the same size calculation, and
 * their painting places the parts by the same constants, so a changed constant moves size and
 * drawing together.
 */
#include "projects/views/BilledChip.h"

#include "platform/icons/Symbols.h"
#include "projects/BilledShare.h"
#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QPainter>

#include <cmath>

using namespace SymbolLiterals;

namespace {

constexpr qreal horizontalPadding = 6;
constexpr qreal verticalPadding = 2;
constexpr qreal spacing = 4;
constexpr qreal dot = 6;
constexpr qreal fixedIcon = 7;

// Used for measuring and for painting alike; with different fonts the label would not fit its
// capsule.
QFont chipFont()
{
    QFont font = Theme::systemFont(9, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

QColor colorOf(BilledShare::Tint tint)
{
    switch (tint) {
    case BilledShare::Tint::grey: {
        QColor grey(Qt::gray);
        grey.setAlphaF(0.8);
        return grey;
    }
    case BilledShare::Tint::primaryDeep:
        return Theme::primaryDeep();
    case BilledShare::Tint::primary:
        return Theme::primary();
    case BilledShare::Tint::success:
        return Theme::success();
    }
    return Theme::textMuted();
}

// `leading` is the width of the dot or icon before the text. For the dot the width is 12 + 6 + 4 =
// 22 plus the label, rounded up so that fractions of a pixel do not clip the text.
QSize capsuleSize(qreal leading, const QString& label)
{
    const QFontMetricsF metrics(chipFont());
    return QSize(int(std::ceil(2 * horizontalPadding + leading + spacing + metrics.horizontalAdvance(label))),
                 int(std::ceil(2 * verticalPadding + std::max(metrics.height(), leading))));
}

} // namespace

BilledChip::BilledChip(std::optional<double> fraction, bool compact, QWidget* parent)
    : QWidget(parent), m_fraction(fraction), m_compact(compact)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label());
    followAppearance(this);
}

// The fraction is stored first because label() reads it. A new label can have another width, so
// the layout is told as well as the painter.
void BilledChip::setFraction(std::optional<double> fraction)
{
    m_fraction = fraction;
    setAccessibleName(label());
    updateGeometry();
    update();
}

QString BilledChip::label() const
{
    return BilledShare::classify(m_fraction, m_compact).label;
}

QColor BilledChip::tint() const
{
    return colorOf(BilledShare::classify(m_fraction, m_compact).tint);
}

QSize BilledChip::sizeHint() const
{
    return capsuleSize(dot, label());
}

void BilledChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = rect();
    const QColor color = tint();
    QColor background = color;
    // Scales the tint's own alpha, so the grey one, at 0.8, gets a background of 0.096.
    background.setAlphaF(color.alphaF() * 0.12);
    painter.fillPath(Painting::continuousRoundedRect(shape, shape.height() / 2), background);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(horizontalPadding, (shape.height() - dot) / 2, dot, dot));
    painter.setFont(chipFont());
    painter.setPen(color);
    // The text starts at 6 + 6 + 4 = 16, just behind the dot, and ends before the right padding.
    const QRectF text = shape.adjusted(horizontalPadding + dot + spacing, 0, -horizontalPadding, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label());
}

FixedPriceChip::FixedPriceChip(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("VAST"));
    followAppearance(this);
}

QSize FixedPriceChip::sizeHint() const
{
    return capsuleSize(fixedIcon, QStringLiteral("VAST"));
}

void FixedPriceChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = rect();
    painter.fillPath(Painting::continuousRoundedRect(shape, shape.height() / 2), Theme::surfaceWarm());
    const QColor muted = Theme::textMuted();
    // The icon is requested for the screen's pixel ratio, so that it stays sharp on scaled
    // displays.
    const qreal ratio = devicePixelRatioF();
    const QPixmap tag = Symbols::pixmap("tag.fill"_sym, int(fixedIcon), muted, ratio);
    painter.drawPixmap(QPointF(horizontalPadding, (shape.height() - fixedIcon) / 2), tag);
    painter.setFont(chipFont());
    painter.setPen(muted);
    const QRectF text = shape.adjusted(horizontalPadding + fixedIcon + spacing, 0, -horizontalPadding, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("VAST"));
}

#include "moc_BilledChip.cpp"
