/*
 * Paints a sign-in button for one of two identity providers and runs the sign-in through the
 * session store. The store's busy state decides whether the button is enabled; a click runs
 * start(), which waits in a coroutine and emits failed() if the store ends up signed out with an
 * error. The provider chosen at construction settles the title, the name passed to the store, the
 * colours and the icon.
 */
#include "accounts/views/ProviderButtons.h"

#include "accounts/AuthStore.h"
#include "ui/Painting.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor googleBlue = QColor::fromRgbF(0.26f, 0.52f, 0.96f);

QString title(ProviderButton::Provider provider)
{
    return provider == ProviderButton::Provider::google ? QStringLiteral("Continue with Google")
                                                        : QStringLiteral("Continue with Apple");
}

// An apple in a square box: the body of two lobes with a bite on the right and a leaf on top.
void paintApple(QPainter& painter, const QRectF& box, const QColor& color)
{
    // The shape is plotted on a grid of 16 by 16 and scaled by the box's width. In a box 14 wide,
    // u is 0.875, so grid point (8, 4.6) lies 7 right of and 4.025 below the box's corner.
    const qreal u = box.width() / 16;
    auto at = [&](qreal x, qreal y) { return box.topLeft() + QPointF(x * u, y * u); };
    QPainterPath body;
    body.moveTo(at(8, 4.6));
    body.cubicTo(at(9.6, 3.6), at(13.4, 3.4), at(14, 7));
    // The bite: both control points lie left of the curve's ends, at about 12 against 14, which
    // pulls the right edge inwards.
    body.cubicTo(at(12.2, 8), at(12.3, 10.8), at(14.2, 11.6));
    body.cubicTo(at(13.4, 13.8), at(12, 15.8), at(10.6, 15.8));
    body.cubicTo(at(9.4, 15.8), at(9, 15.2), at(8, 15.2));
    body.cubicTo(at(7, 15.2), at(6.5, 15.8), at(5.4, 15.8));
    body.cubicTo(at(3.4, 15.8), at(1.6, 11.8), at(1.8, 9));
    // The last curve ends at the starting point, so closing the path adds no visible edge.
    body.cubicTo(at(2, 5.4), at(5.6, 3.4), at(8, 4.6));
    body.closeSubpath();
    QPainterPath leaf;
    leaf.moveTo(at(8.2, 3.8));
    leaf.cubicTo(at(8, 2), at(9.4, 0.6), at(11, 0.4));
    leaf.cubicTo(at(11.2, 2.2), at(9.8, 3.6), at(8.2, 3.8));
    painter.fillPath(body, color);
    painter.fillPath(leaf, color);
}

} // namespace

ProviderButton::ProviderButton(Provider provider, AuthStore& auth, QWidget* parent)
    : QAbstractButton(parent), m_provider(provider), m_auth(&auth)
{
    setText(title(provider));
    setAccessibleName(title(provider));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pointerCursor(this);
    followAppearance(this);
    // The signal reports only later changes, so the state at construction is read here. Once the
    // store is gone, the button counts as disabled.
    setEnabled(!auth.isWorking());
    connect(&auth, &AuthStore::isWorkingChanged, this,
            [this] { setEnabled(m_auth && !m_auth->isWorking()); });
    connect(this, &QAbstractButton::clicked, this, &ProviderButton::start);
}

// The vertical policy is Fixed, so layouts keep the button at this height. paintEvent() relies on
// that: `height` there is the class constant, which hides QWidget::height().
QSize ProviderButton::sizeHint() const
{
    return QSize(240, height);
}

void ProviderButton::start()
{
    if (!m_auth || m_auth->isWorking())
        return;
    const QString name = m_provider == Provider::google ? QStringLiteral("google") : QStringLiteral("apple");
    QPointer<ProviderButton> self(this);
    QPointer<AuthStore> auth = m_auth;
    // The lambda captures nothing and takes its values as parameters, since a coroutine keeps its
    // parameters but not the captures of a temporary lambda. Both pointers are guarded because the
    // button or the store may be destroyed while the browser sign-in is pending.
    [](QPointer<ProviderButton> self, QPointer<AuthStore> auth, QString name) -> QCoro::Task<void> {
        co_await auth->signInWithOAuth(name);
        if (!auth || auth->isSignedIn())
            co_return;
        // No message means there is nothing to report, and the button stays silent.
        const std::optional<QString> message = auth->lastError();
        if (self && message)
            emit self->failed(*message);
    }(self, auth, name);
}

void ProviderButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const bool google = m_provider == Provider::google;
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = Painting::continuousRoundedRect(shape, cornerRadius);
    QColor fill = google ? Theme::surfaceWarm() : QColor(Qt::black);
    if (isDown())
        fill = google ? Theme::divider() : QColor(40, 40, 40);
    painter.fillPath(path, fill);
    if (google) {
        painter.setPen(QPen(Theme::divider(), 1));
        painter.drawPath(path);
    }
    if (hasFocus()) {
        painter.setPen(QPen(Theme::primarySoft(), 2));
        // The ring's centre line runs 2 inside the widget's edge and its pen is 2 wide, so it
        // covers 1 to 3 and leaves the outline at 0 to 1 visible.
        painter.drawPath(Painting::continuousRoundedRect(shape.adjusted(1.5, 1.5, -1.5, -1.5), cornerRadius));
    }

    const QFont titleFont = Theme::systemFont(13, QFont::DemiBold);
    QFont letterFont = Theme::systemFont(14, QFont::Black);
    const qreal iconWidth = google ? QFontMetricsF(letterFont).horizontalAdvance(QLatin1Char('G')) : 14;
    const qreal titleWidth = QFontMetricsF(titleFont).horizontalAdvance(text());
    const qreal spacing = 8;
    // Icon, gap and title are centred as one group. In a button 340 wide, an icon of 14 and a
    // title of 150 start at (340 - 14 - 8 - 150) / 2 = 84; the title begins at 106 and ends at
    // 256, again 84 from the edge.
    qreal x = (width() - iconWidth - spacing - titleWidth) / 2;
    const QColor foreground = google ? Theme::textPrimary() : QColor(Qt::white);
    if (google) {
        painter.setFont(letterFont);
        painter.setPen(googleBlue);
        painter.drawText(QRectF(x, 0, iconWidth, height), Qt::AlignCenter, QStringLiteral("G"));
    } else {
        // With the height of 44 the top edge is (44 - 14) / 2 - 1 = 14, one unit above the exact
        // middle.
        paintApple(painter, QRectF(x, (height - 14) / 2.0 - 1, 14, 14), foreground);
    }
    x += iconWidth + spacing;
    painter.setFont(titleFont);
    painter.setPen(foreground);
    painter.drawText(QRectF(x, 0, titleWidth + 1, height), Qt::AlignLeft | Qt::AlignVCenter, text());
}

#include "moc_ProviderButtons.cpp"
