#pragma once

// What the first full load of a session freed, given back to the system.
// The reload's answers, parse buffers and row copies leave free room in the
// allocator's heap that the session never needs again at once; the
// allocator keeps it (and the resident memory it counts for) unless asked.
namespace LoadedHeap {

// Once per process: on the event loop's next idle turn after the load (a
// zero timer, run once the events already queued are handled), the heap's
// free room goes back to the system. It holds the main thread for 15 to 25
// ms once, with the busy account.
void releaseWhenIdle();

} // namespace LoadedHeap
