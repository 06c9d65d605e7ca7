#pragma once

#include <QWidget>

class AppStore;
class QLabel;
class QToolButton;

// The red strip under the timer bar that shows the store's last error, at
// most two lines of it, until the user closes it or the store clears or
// replaces the text. Without an error it is hidden and takes no space.
class ErrorBanner : public QWidget
{
    Q_OBJECT

public:
    explicit ErrorBanner(AppStore& store, QWidget* parent = nullptr);

    QLabel* textLabel() const { return m_text; }
    QToolButton* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    AppStore& m_store;
    QLabel* m_text;
    QToolButton* m_close;
};
