#include "timer/EntryDraft.h"

#include "records/Clock.h"

#include <algorithm>

const QList<int>& EntryDraft::presets()
{
    static const QList<int> minutes{15, 30, 45, 60, 90, 120, 180, 240, 480};
    return minutes;
}

EntryDraft EntryDraft::fromEntry(const QDateTime& startedAt, const QDateTime& endedAt)
{
    EntryDraft draft;
    const QDateTime local = startedAt.toLocalTime();
    draft.m_day = local.date();
    draft.m_startHour = local.time().hour();
    draft.m_startMinute = local.time().minute();
    draft.m_entryStart = local.addSecs(-local.time().second()).addMSecs(-local.time().msec());
    const qint64 minutes = startedAt.secsTo(endedAt) / 60;
    draft.m_durationMinutes = int(std::clamp<qint64>(minutes, 1, std::numeric_limits<int>::max()));
    return draft;
}

void EntryDraft::stepHour(int by)
{
    m_startHour = std::clamp(m_startHour + by, 0, 23);
}

void EntryDraft::stepMinute(int by)
{
    m_startMinute = std::clamp(m_startMinute + by, 0, 59);
}

void EntryDraft::setDurationMinutes(int minutes)
{
    m_durationMinutes = std::max(minutes, 1);
}

bool EntryDraft::startIsTheEntrys() const
{
    if (!m_entryStart.isValid())
        return false;
    const QDateTime local = m_entryStart.toLocalTime();
    return local.date() == m_day && local.time().hour() == m_startHour &&
           local.time().minute() == m_startMinute;
}

QDateTime EntryDraft::start() const
{
    // Read back from the wall clock, an hour the clock repeats would land on its first pass.
    if (startIsTheEntrys())
        return m_entryStart;
    const QTime wanted(m_startHour, m_startMinute);
    const QDateTime direct(m_day, wanted);
    if (direct.isValid() && direct.date() == m_day && direct.time() == wanted) {
        // Of a time that occurs twice, the first.
        const QDateTime hourEarlier = direct.addSecs(-3600);
        if (hourEarlier.date() == m_day && hourEarlier.time() == wanted)
            return hourEarlier;
        return direct;
    }
    // A time the clock skipped: the next minute of the day that exists.
    for (int later = 1; later < 24 * 60; ++later) {
        const QTime next = wanted.addSecs(later * 60);
        if (next < wanted)
            break;
        const QDateTime candidate(m_day, next);
        if (candidate.isValid() && candidate.time() == next)
            return candidate;
    }
    return Clock::now().toLocalTime();
}

QString EntryDraft::durationLabel() const
{
    const int hours = m_durationMinutes / 60;
    const int minutes = m_durationMinutes % 60;
    if (m_durationMinutes < 60)
        return QString::number(m_durationMinutes) + u'm';
    if (minutes == 0)
        return QString::number(hours) + u'h';
    return QString::number(hours) + QStringLiteral("h ") + QString::number(minutes) + u'm';
}

QString EntryDraft::presetLabel(int minutes)
{
    if (minutes < 60)
        return QString::number(minutes) + u'm';
    if (minutes % 60 == 0)
        return QString::number(minutes / 60) + u'h';
    return QString::number(minutes / 60) + u'h' + QString::number(minutes % 60) + u'm';
}
