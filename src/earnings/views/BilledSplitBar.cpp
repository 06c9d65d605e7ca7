/*
 * Draws two shares of a whole as adjoining colour blocks in one rounded bar; setShares stores the
 * numbers unchanged, and paintEvent limits them and turns them into widths when it repaints.
 */
#include "earnings/views/BilledSplitBar.h"

#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Shares outside 0...1 (money that is not finite or negative) draw as nothing or whole.
double drawable(double share)
{
    // std::clamp would let a NaN through, so the finite test comes first: NaN and infinity give 0,
    // -0.2 gives 0 and 1.3 gives 1.
    return std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0;
}

} // namespace

BilledSplitBar::BilledSplitBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(14);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followAppearance(this);
}

void BilledSplitBar::setShares(double billed, double unbilled)
{
    m_billed = billed;
    m_unbilled = unbilled;
    update();
}

void BilledSplitBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole = rect();
    painter.setClipPath(Painting::continuousRoundedRect(whole, 6));
    const qreal billedWidth = whole.width() * drawable(m_billed);
    const QRectF billed(whole.left(), whole.top(), billedWidth, whole.height());
    // The open block begins where the billed one ends. At a width of 200 with shares 0.75 and
    // 0.25, green covers 0 to 150 and orange 150 to 200.
    const QRectF open(billed.right(), whole.top(), whole.width() * drawable(m_unbilled), whole.height());

    QLinearGradient green(billed.topLeft(), billed.topRight());
    QColor fade = Theme::success();
    fade.setAlphaF(0.85f);
    green.setColorAt(0, Theme::success());
    green.setColorAt(1, fade);
    painter.fillRect(billed, green);

    QLinearGradient orange(open.topLeft(), open.topRight());
    orange.setColorAt(0, Theme::primary());
    orange.setColorAt(1, Theme::primaryDeep());
    painter.fillRect(open, orange);
}

#include "moc_BilledSplitBar.cpp"
