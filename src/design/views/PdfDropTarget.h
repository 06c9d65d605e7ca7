#pragma once

#include <QByteArray>
#include <QWidget>

class QPushButton;

// Where the upload route takes its PDF: a dashed warm area that accepts a
// dropped PDF file (only the first dropped item, only a ".pdf" file, the
// extension in any case) and opens the file picker on a click, on Space or
// Return, or from its "Pick PDF" button. Anything else dropped is ignored.
class PdfDropTarget : public QWidget
{
    Q_OBJECT

public:
    explicit PdfDropTarget(QWidget* parent = nullptr);

    QPushButton* pickButton() const { return m_pick; }

    // The file's bytes and its name without the extension, when `url` is a
    // readable local PDF file.
    static std::optional<std::pair<QByteArray, QString>> readPDF(const QUrl& url);

signals:
    void pickRequested();
    void pdfDropped(const QByteArray& bytes, const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QPushButton* m_pick;
};
