#pragma once

#include "records/TaskItem.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The running timer as a clock the views watch: which task runs, since when,
// and the time of the latest one-second tick (read from Clock) while it runs;
// while its stop waits for the backend, the clock stands at the press of Stop. The timer itself
// is the task row; AppStore binds this object to its running task whenever
// its task lists change. Main thread only; every assignment of a published
// value emits its signal, also of an equal value.
class TimerStore : public QObject
{
    Q_OBJECT

public:
    // Starts calling its argument every second, the first time one second
    // from now; destroying the answer stops it.
    using TickSource = std::function<std::unique_ptr<QObject>(std::function<void()>)>;

    // A one-second timer on the main thread.
    explicit TimerStore(QObject* parent = nullptr);
    // Tests pass a tick they fire.
    explicit TimerStore(TickSource ticks, QObject* parent = nullptr);
    ~TimerStore() override;

    const std::optional<QString>& activeTaskId() const { return m_activeTaskId; }
    const std::optional<QDateTime>& startedAt() const { return m_startedAt; }
    const QDateTime& tickNow() const { return m_tickNow; }
    bool isTicking() const { return m_tick != nullptr; }
    // Whether Stop was pressed and the stop is being saved: the clock stands.
    bool isStopping() const { return m_stopping; }

    // Follows `task` when it runs (in progress with a readable start time),
    // restarting the tick unless it is the run already followed (same task,
    // same start); else goes idle and stops the tick. With `stopPressed`
    // (its stop is being saved) the clock stands at that time, without a tick.
    void bind(const std::optional<TaskItem>& task, std::optional<QDateTime> stopPressed = std::nullopt);

    // Whole seconds the bound timer had run at the latest tick; never negative.
    qint64 elapsedSeconds() const;
    // elapsedSeconds() plus `extraSeconds` as "m:ss" under an hour, else "h:mm:ss".
    QString elapsedString(qint64 extraSeconds) const;

signals:
    void activeTaskIdChanged();
    void startedAtChanged();
    void tickNowChanged();
    void stoppingChanged();

private:
    void startTicking();
    void setActiveTaskId(std::optional<QString> value);
    void setStartedAt(std::optional<QDateTime> value);
    void setTickNow(QDateTime value);
    void setStopping(bool stopping);

    TickSource m_ticks;
    std::optional<QString> m_activeTaskId;
    std::optional<QDateTime> m_startedAt;
    QDateTime m_tickNow;
    bool m_stopping = false;
    std::unique_ptr<QObject> m_tick;
};
