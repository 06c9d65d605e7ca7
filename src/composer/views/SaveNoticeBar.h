#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

// The strip along the top of the composer that tells what the last save
// stored beside its success (the invoice's design could not be printed, so
// the invoice holds the plain page). The composer empties itself after a
// save, so the strip stands where the user keeps working, until the user
// closes it or saves again. Without a notice it is hidden and takes no space.
class SaveNoticeBar : public QWidget
{
    Q_OBJECT

public:
    explicit SaveNoticeBar(QWidget* parent = nullptr);

    void setNotice(const std::optional<QString>& notice);

    QLabel* textLabel() const { return m_text; }
    QToolButton* closeButton() const { return m_close; }

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text;
    QToolButton* m_close;
};
