/*
 * Holds at most one unsaved description and hands it to the store when flush() runs: from the
 * timer, before another task's edit or on destruction. The destructor can still use the store and
 * `m_auth`, so both must outlive this object.
 */
#include "tasks/DescriptionAutosave.h"

#include "store/AppStore.h"
#include "store/TaskBodies.h"

DescriptionAutosave::DescriptionAutosave(AppStore& store, AuthStore& auth, QObject* parent)
    : QObject(parent), m_store(store), m_auth(auth)
{
    m_wait.setSingleShot(true);
    m_wait.setInterval(delayMilliseconds);
    connect(&m_wait, &QTimer::timeout, this, &DescriptionAutosave::flush);
}

DescriptionAutosave::~DescriptionAutosave()
{
    flush();
}

void DescriptionAutosave::edited(const TaskItem& task, const QString& text)
{
    if (m_pending && m_pending->task.id != task.id)
        flush();
    m_pending = Pending{task, text};
    m_wait.start();
}

void DescriptionAutosave::seen(const TaskItem& task)
{
    if (m_pending && m_pending->task.id == task.id)
        m_pending->task = task;
}

void DescriptionAutosave::flush()
{
    m_wait.stop();
    if (!m_pending)
        return;
    // Taken out before the signal, so a slot that calls edited() or flush() neither sends this
    // text twice nor has its new one wiped.
    const Pending pending = std::move(*m_pending);
    m_pending.reset();
    TaskPatch patch;
    patch.description =
        pending.text.isEmpty() ? Json::Nullable<QString>(nullptr) : Json::Nullable<QString>(pending.text);
    emit sent(pending.task.id, pending.text);
    m_store.tasks().saveSeenTaskText(pending.task, patch, m_auth);
}

#include "moc_DescriptionAutosave.cpp"
