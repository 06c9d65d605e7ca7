#pragma once

#include "calendar/CalendarLabel.h"

#include <QList>
#include <QString>
#include <QStringList>

// Where the user's calendars are: the local calendars that the desktop's
// calendar stores keep under the user's data folder (GNOME's Evolution,
// KDE's KOrganizer), and the .ics files or folders the user adds in the
// settings. Read only.
namespace CalendarFolders {

struct CalendarFile
{
    QString path;
    // The name and colour the desktop gives the calendar, when it gives any.
    IcsReader::Calendar known;
};

// The user's added files and folders, stored under "calendar.sources".
QStringList addedSources();
void setAddedSources(const QStringList& sources);

// The calendar files under `dataHome` (the user's data folder) and
// `configHome` (for the names GNOME gives its calendars), then the added
// sources: a file as it is, a folder's .ics files in name order. Missing
// entries are left out; each file is listed once.
QList<CalendarFile> calendarFiles(const QString& dataHome, const QString& configHome,
                                  const QStringList& added);
// The same for this user's folders and added sources.
QList<CalendarFile> userCalendarFiles();

} // namespace CalendarFolders
