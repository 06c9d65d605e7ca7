#pragma once

#include <QDateTime>
#include <QWidget>

class QCalendarWidget;
class QMenu;
class QPushButton;

// The compact date field: the date as "dd-MM-yyyy" on a button that opens a
// calendar, and two small buttons that step it one calendar day back or
// forward, keeping the time of day. Every change is reported at once.
class DateStepper : public QWidget
{
    Q_OBJECT

public:
    explicit DateStepper(const QDateTime& date = {}, QWidget* parent = nullptr);

    QDateTime date() const { return m_date; }
    // A change from the owner; emits nothing.
    void setDate(const QDateTime& date);
    // The text shown: always the Gregorian "dd-MM-yyyy" in the local zone.
    static QString dateText(const QDateTime& date);

    QPushButton* dateButton() const { return m_dateButton; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* forwardButton() const { return m_forward; }
    // Opens the calendar under the date button.
    void openCalendar();
    // The calendar's window once it was opened, else none.
    QMenu* calendarPopup() const { return m_popup; }

signals:
    void dateChanged(const QDateTime& date);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void step(int days);
    void pick(const QDate& day);
    void showDate();

    QDateTime m_date;
    QPushButton* m_dateButton;
    QPushButton* m_back;
    QPushButton* m_forward;
    QMenu* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};
