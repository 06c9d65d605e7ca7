#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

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
