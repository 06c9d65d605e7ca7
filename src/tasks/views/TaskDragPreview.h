#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

// The small card that follows the pointer while a task row is dragged: a
// grip symbol and the task's title on one line.
class TaskDragPreview : public QWidget
{
    Q_OBJECT

public:
    explicit TaskDragPreview(const QString& title, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QSize sizeHint() const override;

    // The preview as a picture for the drag, at the screen's pixel ratio.
    static QPixmap picture(const QString& title, qreal devicePixelRatio);

    // The widest the preview grows; longer titles are cut with an ellipsis.
    static constexpr int maximumWidth = 420;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
};
