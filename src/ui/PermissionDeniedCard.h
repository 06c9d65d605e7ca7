#pragma once

#include "Card.h"

class QLabel;
class QPushButton;

// Shown in place of a screen's content when something it needs cannot be
// read or used: the caller's title and message, which say what to do on
// this computer, and a button to check again. Its texts wrap, so it fits a
// sheet of any width.
class PermissionDeniedCard : public Card
{
    Q_OBJECT

public:
    PermissionDeniedCard(const QString& title, const QString& message, QWidget* parent = nullptr);

    QString title() const;
    QString message() const;
    QPushButton* recheckButton() const { return m_recheckButton; }

signals:
    // The user says the cause is mended now; the screen checks again.
    void recheckRequested();

private:
    QLabel* m_title;
    QLabel* m_message;
    QPushButton* m_recheckButton;
};
