#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QList>

// Printed pages, drawn by the web program as pictures, one below the other
// on a plain ground: fitted to the view's width, or each page whole in the
// view, and zoomable from there with Ctrl and the wheel between a quarter and
// four times. Scrolls with the wheel and the keyboard.
//
// The pages are fitted to the view's whole area, less the scroll bar's width
// where pages fitted to the whole width would scroll, and the view decides its
// scroll bars itself from that fit: showing or hiding a bar never changes the
// fit, so a new size is laid out once and stays.
class PrintedPagesView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class Fit { width, page };

    static constexpr qreal minimumZoom = 0.25;
    static constexpr qreal maximumZoom = 4.0;
    static constexpr int margin = 8;

    explicit PrintedPagesView(Fit fit, QWidget* parent = nullptr);

    void setPages(const QList<QImage>& pages);
    const QList<QImage>& pages() const { return m_pages; }
    int pageCount() const { return int(m_pages.size()); }
    void setGround(const QColor& colour);

    // 1 is the fitted size; a new set of pages starts fitted again.
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);

    // Where page `index` lies in the scrolled content.
    QRect pageRect(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QSize shownSize(const QImage& page) const { return shownSize(page, m_fitRoom); }
    QSize shownSize(const QImage& page, const QSize& room) const;
    // The pages' whole size, margins included, fitted to `room`.
    QSize contentSize(const QSize& room) const;
    QSize fittingRoom() const;
    void updateScrollBars();

    Fit m_fit;
    QList<QImage> m_pages;
    QColor m_ground;
    qreal m_zoom = 1;
    QSize m_fitRoom; // what the pages are fitted to, see fittingRoom()
};
