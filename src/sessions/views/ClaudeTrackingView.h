#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>

class AppStore;
class ClaudeWatcher;
class QLabel;
class QVBoxLayout;
class QELToggle;
class SymbolView;

// The sheet that switches automatic session tracking on or off, shows what
// the last scan found, maps or ignores the folders waiting for a project,
// removes mappings and re-imports every session. Everything it shows is
// read from the watcher and the store's projects; it only starts scans.
class ClaudeTrackingView : public QDialog
{
    Q_OBJECT

public:
    ClaudeTrackingView(ClaudeWatcher& watcher, AppStore& store, QWidget* parent = nullptr);

    bool isScanning() const { return m_scans > 0; }
    // Scans with the watcher's store and session, when it holds them.
    QCoro::Task<void> runScan();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void redraw();
    QWidget* statsCard();
    QWidget* pendingCard();
    QWidget* mappedCard();
    QWidget* actionsCard();

    ClaudeWatcher& m_watcher;
    AppStore& m_store;
    int m_scans = 0;
    bool m_shownOnce = false;
    QELToggle* m_switch = nullptr;
    SymbolView* m_statusOn = nullptr;
    SymbolView* m_statusOff = nullptr;
    QLabel* m_statusTitle = nullptr;
    QLabel* m_statusText = nullptr;
    QVBoxLayout* m_lower = nullptr;
};
