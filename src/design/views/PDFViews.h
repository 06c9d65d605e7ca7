#pragma once

#include <QBuffer>
#include <QByteArray>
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

// An opened PDF document shown fitted to the width on a clear ground; the
// upload pane shows the picked invoice with it.
class PDFKitView : public QPdfView
{
    Q_OBJECT

public:
    explicit PDFKitView(QPdfDocument* document, QWidget* parent = nullptr);
};
