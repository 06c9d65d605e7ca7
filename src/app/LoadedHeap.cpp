/*
 * Schedules a single malloc_trim per process on the event loop; without glibc just the flag
 * changes.
 */
#include "app/LoadedHeap.h"

#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace LoadedHeap {

void releaseWhenIdle()
{
    static bool released = false;
    if (released)
        return;
    released = true;
#if defined(__GLIBC__)
    QTimer::singleShot(0, [] { malloc_trim(0); });
#endif
}

} // namespace LoadedHeap
