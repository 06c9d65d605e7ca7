#pragma once

#include "records/TaskItem.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class AppStore;
class AuthStore;

// Saves a task's description a moment after typing stops: every edit
// restarts the wait, and only the last text is sent. An empty text clears
// the stored description. A save still waiting is sent at once when another
// task's text is edited and when this object goes away, so no typed text is lost.
class DescriptionAutosave : public QObject
{
    Q_OBJECT

public:
    DescriptionAutosave(AppStore& store, AuthStore& auth, QObject* parent = nullptr);
    ~DescriptionAutosave() override;

    // The user changed the text of the task's description; `seen` is the
    // task as the user last saw it, over which the text is saved.
    void edited(const TaskItem& seen, const QString& text);
    // The user has seen this row of the task since: a waiting save goes over it.
    void seen(const TaskItem& task);
    // Sends the waiting save now.
    void flush();
    bool isWaiting() const { return m_pending.has_value(); }

    static constexpr int delayMilliseconds = 800;

signals:
    // A text was sent for the task.
    void sent(const QString& taskId, const QString& text);

private:
    struct Pending
    {
        TaskItem task;
        QString text;
    };

    AppStore& m_store;
    AuthStore& m_auth;
    QTimer m_wait;
    std::optional<Pending> m_pending;
};
