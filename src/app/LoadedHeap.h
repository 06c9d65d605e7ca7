#pragma once

// What the first full load of a session freed, given back to the system.
// The reload's answers, parse buffers and row copies leave free room in the
// allocator's heap that the session never needs again at once; the
// allocator keeps it (and the resident memory it counts for) unless asked.
namespace LoadedHeap {

// Once per process: on the event loop's next idle turn, after the loaded
// window has been drawn, the heap's free room goes back to the system.
void releaseWhenIdle();

} // namespace LoadedHeap
