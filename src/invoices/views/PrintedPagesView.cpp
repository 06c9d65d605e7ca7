#include "invoices/views/PrintedPagesView.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

PrintedPagesView::PrintedPagesView(Fit fit, QWidget* parent)
    : QAbstractScrollArea(parent), m_fit(fit), m_ground(Qt::transparent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus); // scrolled with the keyboard
    viewport()->setAutoFillBackground(false);
}

void PrintedPagesView::setPages(const QList<QImage>& pages)
{
    m_pages = pages;
    m_zoom = 1;
    updateScrollBars();
    viewport()->update();
}

void PrintedPagesView::setGround(const QColor& colour)
{
    m_ground = colour;
    viewport()->update();
}

void PrintedPagesView::setZoom(qreal zoom)
{
    m_zoom = std::clamp(zoom, minimumZoom, maximumZoom);
    updateScrollBars();
    viewport()->update();
}

QSize PrintedPagesView::shownSize(const QImage& page, const QSize& fitRoom) const
{
    if (page.isNull())
        return {};
    const QSize room = fitRoom - QSize(2 * margin, 2 * margin);
    const QSize fitted = m_fit == Fit::width
                             ? QSize(room.width(), room.width() * page.height() / std::max(1, page.width()))
                             : page.size().scaled(room, Qt::KeepAspectRatio);
    return (QSizeF(fitted) * m_zoom).toSize().expandedTo(QSize(1, 1));
}

QRect PrintedPagesView::pageRect(int index) const
{
    int top = margin;
    int widest = 0;
    for (const QImage& page : m_pages)
        widest = std::max(widest, shownSize(page).width());
    for (int i = 0; i < m_pages.size(); ++i) {
        const QSize size = shownSize(m_pages.at(i));
        if (i == index) {
            const int contentWidth = std::max(viewport()->width(), widest + 2 * margin);
            return QRect(QPoint((contentWidth - size.width()) / 2, top), size);
        }
        top += size.height() + margin;
    }
    return {};
}

QSize PrintedPagesView::contentSize(const QSize& room) const
{
    int height = margin;
    int width = 0;
    for (const QImage& page : m_pages) {
        const QSize size = shownSize(page, room);
        height += size.height() + margin;
        width = std::max(width, size.width() + 2 * margin);
    }
    return {width, height};
}

QSize PrintedPagesView::fittingRoom() const
{
    const QSize area = contentsRect().marginsRemoved(viewportMargins()).size();
    if (contentSize(area).height() <= area.height())
        return area;
    return area - QSize(verticalScrollBar()->sizeHint().width(), 0);
}

void PrintedPagesView::updateScrollBars()
{
    m_fitRoom = fittingRoom();
    const QSize content = contentSize(m_fitRoom);
    const QSize area = contentsRect().marginsRemoved(viewportMargins()).size();
    const int barWidth = verticalScrollBar()->sizeHint().width();
    const int barHeight = horizontalScrollBar()->sizeHint().height();
    // Each bar takes room from the other direction.
    bool vertical = content.height() > area.height();
    const bool horizontal = content.width() > area.width() - (vertical ? barWidth : 0);
    vertical = vertical || (horizontal && content.height() > area.height() - barHeight);
    const QSize room = area - QSize(vertical ? barWidth : 0, horizontal ? barHeight : 0);
    const auto policy = [](bool shown) { return shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff; };
    if (verticalScrollBarPolicy() != policy(vertical))
        setVerticalScrollBarPolicy(policy(vertical));
    if (horizontalScrollBarPolicy() != policy(horizontal))
        setHorizontalScrollBarPolicy(policy(horizontal));
    verticalScrollBar()->setRange(0, std::max(0, content.height() - room.height()));
    verticalScrollBar()->setPageStep(room.height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    horizontalScrollBar()->setSingleStep(20);
}

void PrintedPagesView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    if (m_ground.alpha() > 0)
        painter.fillRect(viewport()->rect(), m_ground);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const QRect seen =
        viewport()->rect().translated(horizontalScrollBar()->value(), verticalScrollBar()->value());
    for (int i = 0; i < m_pages.size(); ++i) {
        const QRect target = pageRect(i);
        if (target.intersects(seen))
            painter.drawImage(target, m_pages.at(i));
    }
}

void PrintedPagesView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void PrintedPagesView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
    event->accept();
}

#include "moc_PrintedPagesView.cpp"
