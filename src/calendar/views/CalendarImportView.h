#pragma once

#include <QDialog>

class AppStore;
class AuthStore;
class CalendarImportSession;
class CalendarImporter;
class QVBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
struct CalendarEventDraft;

// The sheet in which the timed events of one calendar day become time on
// tasks: a day switcher, one row per event with its tick and destination
// menu, and the import button. The day's events are read when it opens and
// after every change of day.
class CalendarImportView : public QDialog
{
    Q_OBJECT

public:
    // Takes ownership of `importer`. Loads today at once.
    CalendarImportView(AppStore& store, AuthStore& auth, CalendarImporter* importer,
                       QWidget* parent = nullptr);

    CalendarImportSession& session() { return *m_session; }

    // A date or time in the interface language: Dutch for "nl", else US English.
    static QString gregorian(const QDateTime& moment, const QString& format);

private:
    void redraw();
    QWidget* buildDayNavigator();
    QWidget* buildContent();
    QWidget* buildEventsCard();
    void openDestinationMenu(const QString& eventId, const QPoint& at);
    void buildDestinationMenu(const CalendarEventDraft& event, QMenu* menu);
    QWidget* buildImportBar();

    AppStore& m_store;
    CalendarImportSession* m_session;
    QLabel* m_weekday = nullptr;
    QLabel* m_date = nullptr;
    QPushButton* m_todayButton = nullptr;
    QVBoxLayout* m_contentColumn = nullptr;
    QWidget* m_content = nullptr;
    // The event of the list's current row, kept when the list is built anew.
    QString m_currentEventId;
};
