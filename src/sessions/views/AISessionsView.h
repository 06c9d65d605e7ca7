#pragma once

#include "platform/icons/Symbols.h"
#include "sessions/SessionLog.h"
#include "sessions/views/SegmentPreviewSheet.h"
#include "ui/Theme.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>

class AppStore;
class AuthStore;
class ClaudeWatcher;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;
class QELToggle;

// The AI sessions page: the coding sessions of the last 30 days by the day
// they ended and, within a day, by working folder, under a header with the
// tracking switch and Rescan, a hint while no folder is mapped and today's
// figures with the idle-gap choice. Each folder card maps the folder (or
// makes a project for it), and each session row logs the session, opens its
// review or forgets its earlier log. Reloads each time it is shown.
class AISessionsView : public QWidget
{
    Q_OBJECT

public:
    AISessionsView(ClaudeWatcher& watcher, AppStore& store, AuthStore& auth, QWidget* parent = nullptr);

    static constexpr int sessionsPerCwdCap = 3;
    static const QList<qint64>& idleGapChoices();

    bool isLoading() const { return m_loads > 0; }
    // Re-reads the sessions, then scans when tracking is on and the watcher is attached.
    QCoro::Task<void> reload();

    // The menus of a folder and of a session, as their buttons open them.
    QMenu* mappingMenu(const QString& cwd, QWidget* parent);
    QMenu* sessionMenu(const ParsedSession& session, QWidget* parent);
    // The open review sheet, if any.
    SegmentPreviewSheet* reviewSheet() const { return m_review; }
    void openReview(const ParsedSession& session, const QString& projectId);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void redraw();
    void scheduleRedraw();
    QWidget* header();
    QWidget* todayCard();
    QWidget* messageCard(SymbolName symbol, const ThemeColor& color, const QString& title,
                         const QString& body);
    QWidget* groupHeading(const QString& label, const QList<ParsedSession>& sessions, bool open);
    QWidget* folderCard(const QString& cwd, const QList<ParsedSession>& sessions);
    void pickIdleGap(qint64 seconds);

    ClaudeWatcher& m_watcher;
    AppStore& m_store;
    AuthStore& m_auth;
    int m_loads = 0;
    bool m_redrawPending = false;
    QSet<QString> m_expandedCwds;
    QSet<QString> m_expandedBuckets;
    QPointer<SegmentPreviewSheet> m_review;

    QWidget* m_dot = nullptr;
    QELToggle* m_switch = nullptr;
    QLabel* m_caption = nullptr;
    QPushButton* m_rescan = nullptr;
    QVBoxLayout* m_body = nullptr;
};
