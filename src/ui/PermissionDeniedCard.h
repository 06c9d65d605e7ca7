#pragma once

#include "Card.h"
#include "PrivacyPane.h"

#include <QList>

class QLabel;
class QPushButton;

// Shown in place of a screen's content when the system refused a permission it
// needs: the caller's title and message, one button per privacy pane to open
// (in list order) and a button to check again.
class PermissionDeniedCard : public Card
{
    Q_OBJECT

public:
    PermissionDeniedCard(const QString& title, const QString& message, const QList<PrivacyPane>& panes,
                         QWidget* parent = nullptr);

    QString title() const;
    QString message() const;
    const QList<PrivacyPane>& panes() const { return m_panes; }

    // The open button of each pane, in the order of panes().
    const QList<QPushButton*>& paneButtons() const { return m_paneButtons; }
    QPushButton* recheckButton() const { return m_recheckButton; }

signals:
    // The user says the permission is granted now; the screen checks again.
    void recheckRequested();

private:
    QList<PrivacyPane> m_panes;
    QLabel* m_title;
    QLabel* m_message;
    QList<QPushButton*> m_paneButtons;
    QPushButton* m_recheckButton;
};
