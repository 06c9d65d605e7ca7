#pragma once

#include <QTimer>
#include <QWidget>

// A turning arc that shows that work is under way; it turns only while shown.
class PreviewSpinner : public QWidget
{
    Q_OBJECT

public:
    PreviewSpinner(int diameter, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_turn;
    int m_angle = 0;
};
