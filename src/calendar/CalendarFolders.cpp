/*
 * Collects the calendar files to read: Evolution's local calendars, then KOrganizer's folder, then
 * the sources the user added. `userCalendarFiles` supplies the standard locations and the stored
 * sources to `calendarFiles`, which searches whatever folders it is given. Only Evolution's files
 * come with a name and colour.
 */
#include "calendar/CalendarFolders.h"

#include "records/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

constexpr auto sourcesKey = "calendar.sources";

// GNOME keeps each local calendar as <data>/evolution/calendar/<id>/calendar.ics
// and its name and colour in <config>/evolution/sources/<id>.source; the
// built-in calendar "system" is described by "system-calendar.source".
IcsReader::Calendar evolutionSource(const QString& configHome, const QString& id)
{
    IcsReader::Calendar calendar;
    const QDir sources(configHome + u"/evolution/sources"_s);
    // The first description that exists wins; with neither, the calendar keeps its empty name and
    // colour.
    for (const QString& name : {id + u".source"_s, id + u"-calendar.source"_s}) {
        if (!sources.exists(name))
            continue;
        QSettings source(sources.filePath(name), QSettings::IniFormat);
        calendar.name = source.value(u"Data Source/DisplayName"_s).toString();
        calendar.colorHex = IcsReader::normalizedHex(source.value(u"Calendar/Color"_s).toString());
        break;
    }
    return calendar;
}

// Takes readable files directly in the folder, sorted by name, without entering subfolders. A
// folder that does not exist adds nothing.
void addFolder(QList<CalendarFolders::CalendarFile>& files, const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList({u"*.ics"_s}, QDir::Files | QDir::Readable, QDir::Name))
        files.append({dir.filePath(name), {}});
}

} // namespace

namespace CalendarFolders {

QStringList addedSources()
{
    return UserDefaults::open().value(QLatin1StringView(sourcesKey)).toStringList();
}

// Replaces the whole stored list, so to add one source, pass the present ones along with it.
void setAddedSources(const QStringList& sources)
{
    QSettings settings = UserDefaults::open();
    settings.setValue(QLatin1StringView(sourcesKey), sources);
}

QList<CalendarFile> calendarFiles(const QString& dataHome, const QString& configHome,
                                  const QStringList& added)
{
    QList<CalendarFile> found;
    const QDir evolution(dataHome + u"/evolution/calendar"_s);
    for (const QString& id : evolution.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = evolution.filePath(id + u"/calendar.ics"_s);
        // A calendar folder without its file is passed over.
        if (QFileInfo(path).isFile())
            found.append({path, evolutionSource(configHome, id)});
    }
    addFolder(found, dataHome + u"/korganizer"_s);
    // A source may be a folder or a single file; one that has since been removed is neither and is
    // skipped.
    for (const QString& source : added) {
        const QFileInfo info(source);
        if (info.isDir())
            addFolder(found, info.absoluteFilePath());
        else if (info.isFile())
            found.append({info.absoluteFilePath(), {}});
    }

    QList<CalendarFile> unique;
    QSet<QString> seen;
    for (const CalendarFile& file : found) {
        // The canonical path resolves links and "..", so one file reached by two routes is listed
        // once. The first find stays, so an Evolution calendar the user also added by hand keeps
        // its name and colour.
        const QString canonical = QFileInfo(file.path).canonicalFilePath();
        if (seen.contains(canonical))
            continue;
        seen.insert(canonical);
        unique.append(file);
    }
    return unique;
}

QList<CalendarFile> userCalendarFiles()
{
    return calendarFiles(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                         QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                         addedSources());
}

} // namespace CalendarFolders
