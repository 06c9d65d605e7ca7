/*
 * Follows one running task as a clock. bind() takes the task row and starts a tick, keeps the
 * present one, freezes the clock at a pressed stop or goes idle. A tick only stores the current
 * time; elapsed values are worked out from that time and the start, not by counting ticks, so a
 * late tick loses no seconds.
 */
#include "store/TimerStore.h"

#include "records/Clock.h"
#include "records/IsoDate.h"

#include <QPointer>
#include <QTimer>

namespace {

std::unique_ptr<QObject> everySecond(std::function<void()> onTick)
{
    auto timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(1000);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(onTick));
    timer->start();
    return timer;
}

} // namespace

TimerStore::TimerStore(QObject* parent) : TimerStore(everySecond, parent) {}

TimerStore::TimerStore(TickSource ticks, QObject* parent)
    : QObject(parent), m_ticks(std::move(ticks)), m_tickNow(Clock::now())
{}

TimerStore::~TimerStore() = default;

void TimerStore::bind(const std::optional<TaskItem>& task, std::optional<QDateTime> stopPressed)
{
    const std::optional<QDateTime> start = task ? isoDate(task->started_at) : std::nullopt;
    if (task && start && task->status == TaskStatus::inProgress) {
        // The same run again (other rows changed): its clock keeps ticking.
        const bool sameRun = m_tick && m_activeTaskId == task->id && m_startedAt == start;
        // sameRun is settled before this point because the setters overwrite the very values it
        // compares.
        setActiveTaskId(task->id);
        setStartedAt(start);
        if (stopPressed) {
            // Without a tick the next bind() cannot take this for the same run, so a stop that did
            // not take place starts the clock again.
            m_tick.reset();
            setTickNow(*stopPressed);
        } else if (!sameRun) {
            // After a stop that did not take place, the clock goes on from now.
            if (m_stopping)
                setTickNow(Clock::now());
            startTicking();
        }
        // Set last: the branch above still reads the old value to learn whether a stop was
        // pending.
        setStopping(stopPressed.has_value());
        return;
    }
    setActiveTaskId(std::nullopt);
    setStartedAt(std::nullopt);
    m_tick.reset();
    setStopping(false);
}

qint64 TimerStore::elapsedSeconds() const
{
    if (!m_startedAt)
        return 0;
    // Part seconds are dropped, so 1900 ms count as 1; a start later than the stored tick gives 0.
    return std::max<qint64>(0, m_startedAt->msecsTo(m_tickNow) / 1000);
}

QString TimerStore::elapsedString(qint64 extraSeconds) const
{
    const qint64 total = elapsedSeconds() + extraSeconds;
    // 3725 seconds become "1:02:05", 125 become "2:05".
    const qint64 hours = total / 3600;
    const qint64 minutes = total % 3600 / 60;
    const qint64 seconds = total % 60;
    if (total < 3600)
        return QString::asprintf("%lld:%02lld", minutes, seconds);
    return QString::asprintf("%lld:%02lld:%02lld", hours, minutes, seconds);
}

void TimerStore::startTicking()
{
    m_tick.reset();
    // A tick that still fires after this object is gone finds the pointer null and does nothing.
    QPointer<TimerStore> self(this);
    m_tick = m_ticks([self] {
        if (self)
            self->setTickNow(Clock::now());
    });
}

void TimerStore::setActiveTaskId(std::optional<QString> value)
{
    m_activeTaskId = std::move(value);
    emit activeTaskIdChanged();
}

void TimerStore::setStartedAt(std::optional<QDateTime> value)
{
    m_startedAt = std::move(value);
    emit startedAtChanged();
}

void TimerStore::setTickNow(QDateTime value)
{
    m_tickNow = std::move(value);
    emit tickNowChanged();
}

void TimerStore::setStopping(bool stopping)
{
    m_stopping = stopping;
    emit stoppingChanged();
}

#include "moc_TimerStore.cpp"
