#pragma once

#include "timer/EntryDraft.h"
#include "ui/PillButton.h"

#include <QDateTime>
#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;

// The panel that corrects one time entry as a day, a start time and a
// duration in whole minutes, with quick durations and the duration's money.
// It writes nothing itself: it keeps its start and end current (datesChanged)
// and hands them to saveRequested(); the presenter stores them and closes it.
class TimeEntryEditor : public QWidget
{
    Q_OBJECT

public:
    TimeEntryEditor(const QDateTime& startedAt, const QDateTime& endedAt, double hourlyRate,
                    const QString& currency, bool canDelete, QWidget* parent = nullptr);

    // The panel's current start and end, whole minutes.
    QDateTime startedAt() const { return m_startedAt; }
    QDateTime endedAt() const { return m_endedAt; }
    const EntryDraft& draft() const { return m_draft; }
    QString moneyText() const;
    QString endText() const;

signals:
    void datesChanged(const QDateTime& startedAt, const QDateTime& endedAt);
    void saveRequested(const QDateTime& startedAt, const QDateTime& endedAt);
    void cancelRequested();
    void deleteRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* stepper(QLabel*& value, const QString& unit, const QString& name, int step,
                     void (EntryDraft::*move)(int));
    void apply();

    EntryDraft m_draft;
    double m_hourlyRate;
    QString m_currency;
    QDateTime m_startedAt;
    QDateTime m_endedAt;

    QLabel* m_money;
    QDateEdit* m_day;
    QLabel* m_hour;
    QLabel* m_minute;
    QLabel* m_duration;
    QList<PillButton*> m_pills;
    QLabel* m_end;
};
