#pragma once

#include <QByteArray>
#include <QWidget>

class QLabel;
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

    // Why the last picked file was not taken, shown under the button; empty
    // hides it.
    void setRefusal(const QString& refusal);

    // The file's path and its name without the extension, when `url` is a
    // local PDF file. Nothing is read here: the file may be of any size.
    static std::optional<std::pair<QString, QString>> pickedPDF(const QUrl& url);

signals:
    void pickRequested();
    void pdfDropped(const QString& path, const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QPushButton* m_pick;
    QLabel* m_refusal;
};
