/*
 * Dims a host widget and holds one panel at a time in its centre, from the fade-in to the layer's
 * own deletion. present() reuses the host's open overlay or makes a new one, and setPanel() puts
 * the panel into it. Escape, a click beside the card, the panel's own dismiss() and the
 * destruction of the current panel all end in dismiss(), which takes effect once. From then on
 * over() skips the overlay, so a new one can open while the old one is still fading.
 */
#include "shell/views/FinderOverlay.h"

#include "shell/views/FinderPanel.h"
#include "text/Loc.h"
#include "ui/Painting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

constexpr int fadeMilliseconds = 140;
constexpr qreal dimOpacity = 0.34;
constexpr qreal shadowOpacity = 0.32;
constexpr qreal shadowBlur = 30;
constexpr QPointF shadowOffset(0, 12);

} // namespace

// The focused widget is noted in the initialiser list, before the panel can take the focus.
FinderOverlay::FinderOverlay(QWidget* host)
    : QWidget(host), m_previousFocus(QApplication::focusWidget()), m_fade(new QVariantAnimation(this))
{
    setAccessibleName(Loc::text(QStringLiteral("finder.name"), Loc::currentCode()));
    setFocusPolicy(Qt::NoFocus);
    m_fade->setDuration(fadeMilliseconds);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = value.toReal();
        update();
    });
    if (host) {
        // The overlay is in no layout, so it has to watch the host's resize events to keep
        // covering it.
        host->installEventFilter(this);
        fitHost();
    } else {
        // Without a host the overlay is 700 by 580, which leaves 60 points around the centred
        // panel on each side.
        resize(FinderPanel::width + 120, FinderPanel::height + 120);
    }
}

FinderOverlay::~FinderOverlay()
{
    // The panel goes with the overlay; its end closes nothing any more.
    if (m_panel)
        m_panel->disconnect(this);
}

FinderOverlay* FinderOverlay::over(QWidget* host)
{
    if (!host)
        return nullptr;
    for (FinderOverlay* overlay : host->findChildren<FinderOverlay*>(Qt::FindDirectChildrenOnly)) {
        if (!overlay->m_closing)
            return overlay;
    }
    return nullptr;
}

void FinderOverlay::present(QWidget* host, FinderPanel* panel)
{
    FinderOverlay* overlay = over(host);
    if (overlay && overlay->m_panel && overlay->m_panel->kind() == FinderPanel::Kind::search &&
        panel->kind() == FinderPanel::Kind::palette) {
        // present() is called from the panel's own open(), so the panel is deleted later from the
        // event loop and not while its method is still running.
        panel->deleteLater();
        return;
    }
    if (!overlay) {
        overlay = new FinderOverlay(host);
        overlay->show();
        overlay->raise();
        overlay->fade(1);
    }
    overlay->setPanel(panel);
}

void FinderOverlay::setPanel(FinderPanel* panel)
{
    if (m_panel && m_panel != panel) {
        FinderPanel* replaced = m_panel;
        emit replaced->closed();
        replaced->hide();
        replaced->deleteLater();
    }
    m_panel = panel;
    // Setting a new parent hides a widget, so show() has to follow.
    panel->setParent(this);
    panel->setGeometry(panelArea());
    panel->show();
    // When the current panel is destroyed, m_panel is already null here. A panel that was replaced
    // finds its successor in m_panel and closes nothing. The captured pointer is only compared,
    // since its object is going away.
    connect(panel, &QObject::destroyed, this, [this, panel] {
        if (m_panel.isNull() || m_panel == panel)
            dismiss();
    });
}

void FinderOverlay::dismiss()
{
    if (m_closing)
        return;
    // Set before any signal goes out, so a handler that calls dismiss() again returns at once.
    m_closing = true;
    // Clicks reach the host again while the layer is still fading.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    emit closed();
    if (m_panel) {
        FinderPanel* panel = m_panel;
        // Cleared before the panel announces its end, so a handler that asks for the overlay's
        // panel gets none.
        m_panel.clear();
        emit panel->closed();
        panel->hide();
        panel->deleteLater();
    }
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    // Connected only now, because the fade-in also emits finished and would otherwise delete an
    // overlay that has just opened.
    connect(m_fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
    fade(0);
}

// Starts from the opacity reached so far: closing halfway through the fade-in goes from 0.5 to 0
// without a jump.
void FinderOverlay::fade(qreal to)
{
    m_fade->stop();
    m_fade->setStartValue(m_shown);
    m_fade->setEndValue(to);
    m_fade->start();
}

void FinderOverlay::fitHost()
{
    setGeometry(parentWidget()->rect());
    if (m_panel)
        m_panel->setGeometry(panelArea());
}

// Placement, shadow and click test all use this area, so they agree. In an overlay of 1000 by 700
// the card's top left corner is at 210, 120.
QRect FinderOverlay::panelArea() const
{
    QRect area(0, 0, FinderPanel::width, FinderPanel::height);
    area.moveCenter(rect().center());
    return area;
}

bool FinderOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitHost();
    return QWidget::eventFilter(watched, event);
}

void FinderOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fully shown, the alpha is int(255 * 0.34) = 86.
    painter.fillRect(rect(), QColor(0, 0, 0, int(255 * dimOpacity * m_shown)));
    // The panel is hidden as soon as closing starts, so its shadow goes with it and only the
    // dimming fades.
    if (m_panel && !m_closing) {
        QPainterPath card;
        card.addRoundedRect(QRectF(panelArea()), FinderPanel::cornerRadius, FinderPanel::cornerRadius);
        Painting::paintShadow(painter, card, QColor(0, 0, 0, int(255 * shadowOpacity * m_shown)), shadowBlur,
                              shadowOffset);
    }
}

void FinderOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!panelArea().contains(event->position().toPoint()))
        dismiss();
}

void FinderOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        dismiss();
        return;
    }
    // Keys the panel leaves go no further than the overlay.
    event->accept();
}

// The base class can move the focus to a widget of the host. If it ends up outside the panel, or
// nowhere, it is brought back to the widget that follows the panel in the focus chain.
bool FinderOverlay::focusNextPrevChild(bool next)
{
    const bool moved = QWidget::focusNextPrevChild(next);
    if (m_panel && !m_panel->isAncestorOf(QApplication::focusWidget()))
        m_panel->nextInFocusChain()->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return moved;
}

#include "moc_FinderOverlay.cpp"
