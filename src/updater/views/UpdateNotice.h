#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class Updater;
class UpdateProgressBlock;

// The card that offers an available update on the sign-in screen, in the
// interface language: install it, or download it in the browser. It shows
// nothing at all, and takes no room, while there is no update.
class UpdateNotice : public QWidget
{
    Q_OBJECT

public:
    // Follows `updater`, which the host owns.
    explicit UpdateNotice(Updater& updater, QWidget* parent = nullptr);

    QLabel* title() const { return m_title; }
    QPushButton* installButton() const { return m_install; }
    QPushButton* downloadButton() const { return m_download; }
    QLabel* errorLine() const { return m_error; }
    UpdateProgressBlock* progressBlock() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QPointer<Updater> m_updater;
    QLabel* m_title = nullptr;
    QLabel* m_body = nullptr;
    QWidget* m_buttons = nullptr;
    QPushButton* m_install = nullptr;
    QPushButton* m_download = nullptr;
    UpdateProgressBlock* m_progress = nullptr;
    QLabel* m_error = nullptr;
};
