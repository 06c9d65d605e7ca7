#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <qcorotask.h>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Updater;
class UpdateProgressBlock;
class VersionHistorySheet;

// The sidebar's small card of the running version. It checks for updates as
// soon as it comes on screen and six hours after each check while it stays
// there; it offers a manual check, shows what an update brings with a button
// that installs it (or, for a copy it cannot replace, why not), the install's
// progress and error, and opens the version history.
class VersionRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int checkIntervalMs = 6 * 60 * 60 * 1000;

    // The row makes its own updater, or takes `updater` and owns it.
    explicit VersionRow(Updater* updater = nullptr, QWidget* parent = nullptr);
    ~VersionRow() override;

    Updater& updater() const { return *m_updater; }
    QTimer& periodicCheck() { return m_periodic; }

    QToolButton* refreshButton() const { return m_refresh; }
    QWidget* busyIndicator() const { return m_busy; }
    QPushButton* updateButton() const { return m_update; }
    QPushButton* historyLink() const { return m_historyLink; }
    QLabel* errorLine() const { return m_error; }
    QLabel* selfUpdateNote() const { return m_note; }
    QWidget* changelogList() const { return m_changesBox; }
    QStringList changelogTexts() const;
    UpdateProgressBlock* progressBlock() const { return m_progress; }
    // The history sheet while it is open.
    VersionHistorySheet* historySheet() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> runCheck(bool scheduled);
    void follow();
    void openHistory();

    Updater* m_updater = nullptr;
    QTimer m_periodic;
    QWidget* m_busy = nullptr;
    QToolButton* m_refresh = nullptr;
    QWidget* m_available = nullptr;
    QWidget* m_changesBox = nullptr;
    QVBoxLayout* m_changes = nullptr;
    QPushButton* m_update = nullptr;
    QLabel* m_note = nullptr;
    UpdateProgressBlock* m_progress = nullptr;
    QVBoxLayout* m_availableColumn = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_historyLink = nullptr;
    QPointer<VersionHistorySheet> m_sheet;
    QString m_shownChanges;
};
