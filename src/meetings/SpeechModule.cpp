#include "meetings/CaptureMeetingEngine.h"

// The speech module's entry.
extern "C" Q_DECL_EXPORT MeetingEngine* vornelo_make_meeting_engine()
{
    return new CaptureMeetingEngine;
}
