#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// One time entry as the entry editor holds it: a local day, a start hour and
// minute, and a duration of at least one whole minute. Start and end are
// derived from these in the local time zone.
class EntryDraft
{
public:
    // The quick durations, in minutes.
    static const QList<int>& presets();

    // The entry's day, its start to the minute, and its whole minutes (at least 1).
    static EntryDraft fromEntry(const QDateTime& startedAt, const QDateTime& endedAt);

    QDate day() const { return m_day; }
    int startHour() const { return m_startHour; }
    int startMinute() const { return m_startMinute; }
    int durationMinutes() const { return m_durationMinutes; }

    void setDay(QDate day) { m_day = day; }
    // Hours clamp to 0..23 and minutes to 0..59; they never wrap.
    void stepHour(int by);
    void stepMinute(int by);
    // Never below one minute, with no upper limit.
    void setDurationMinutes(int minutes);
    void stepDuration(int by) { setDurationMinutes(m_durationMinutes + by); }

    // The start on the day at the hour and minute: a time the clock skipped
    // becomes the next one that exists, a time that occurs twice the first.
    // While day, hour and minute are the entry's own, the entry's own start
    // to the minute, also in the second pass of an hour the clock repeats.
    QDateTime start() const;
    QDateTime end() const { return start().addSecs(qint64(m_durationMinutes) * 60); }

    // "45m", "2h", "1h 30m".
    QString durationLabel() const;
    // "45m", "2h", "1h30m".
    static QString presetLabel(int minutes);

private:
    bool startIsTheEntrys() const;

    QDateTime m_entryStart;
    QDate m_day;
    int m_startHour = 9;
    int m_startMinute = 0;
    int m_durationMinutes = 60;
};
