#pragma once

#include "sessions/SessionLog.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QHash>
#include <QSet>

class AppStore;
class AuthStore;
class ClaudeWatcher;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The sheet in which the bursts of one session are reviewed before they are
// logged to a project: each can be switched off or retitled; the button logs
// the ones switched on as tasks with their time, then closes the sheet.
class SegmentPreviewSheet : public QDialog
{
    Q_OBJECT

public:
    SegmentPreviewSheet(ParsedSession session, QString projectId, ClaudeWatcher& watcher, AppStore& store,
                        AuthStore& auth, QWidget* parent = nullptr);

    const QList<SessionSegment>& segments() const { return m_segments; }
    const QSet<QString>& enabledIds() const { return m_enabledIds; }
    bool isLogging() const { return m_logging; }
    bool isDone() const { return m_done; }

    QCoro::Task<void> commit();

private:
    void toggle(const QString& id);
    void setAll(bool on);
    void redraw();
    QString projectName() const;

    ParsedSession m_session;
    QString m_projectId;
    ClaudeWatcher& m_watcher;
    AppStore& m_store;
    AuthStore& m_auth;
    QList<SessionSegment> m_segments;
    QSet<QString> m_enabledIds;
    QHash<QString, QString> m_titles;
    bool m_logging = false;
    bool m_done = false;

    QLabel* m_summary = nullptr;
    QPushButton* m_log = nullptr;
    QHash<QString, QPushButton*> m_checks;
    QHash<QString, QLineEdit*> m_fields;
    QHash<QString, QWidget*> m_rows;
};
