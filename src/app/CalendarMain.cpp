// The calendar reading program, vornelo-calendar: the application's calendar
// files read and their days worked out in a process of its own, answering the
// application over standard input and output (CalendarReadingService).
#include "calendar/CalendarReadingService.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // No event loop: only the program's folder, where the calendar module lies beside it.
    const QCoreApplication app(argc, argv);
    return CalendarReadingService::run();
}
