#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPdfView>

class QPdfDocument;

// PDF bytes shown one page at a time, scrolling down, first fitted to the
// view, zoomable between a quarter and four times, on a light grey ground.
class PDFInspector : public QPdfView
{
    Q_OBJECT

public:
    explicit PDFInspector(const QByteArray& data, QWidget* parent = nullptr);
    ~PDFInspector() override;

    QByteArray data() const { return m_data; }
    // Shows other bytes in place of the current ones.
    void setData(const QByteArray& data);
    // The pages of the current bytes; 0 when they are no readable PDF.
    int pageCount() const;

    static constexpr qreal minimumZoom = 0.25;
    static constexpr qreal maximumZoom = 4.0;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QByteArray m_data;
    QBuffer m_buffer;
    QPdfDocument* m_document;
};

// The first page of the picked invoice, as the reading process drew it,
// fitted into the view on a clear ground. The upload pane shows it: the
// application itself never opens a picked PDF.
class InvoicePagePicture : public QWidget
{
    Q_OBJECT

public:
    explicit InvoicePagePicture(const QByteArray& png, QWidget* parent = nullptr);

    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};
