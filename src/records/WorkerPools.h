#pragma once

class QThreadPool;

// Threads for long work: a meeting's transcription, the scan of the coding
// sessions' logs, an update's checking and unpacking, an AI template's check,
// a file read whole. Never Qt's global pool: Qt paints large fills on that
// one, so work that holds its threads freezes every window. Each kind of work
// has a pool of its own, so that one held long never keeps another waiting.
namespace WorkerPools {

enum class Work { transcription, sessionScan, update, templateCheck, fileRead };

// The pool of that kind of work, made at its first use on the main thread;
// it goes with the application, which waits for its work then as it waits for
// the global pool's.
QThreadPool* pool(Work work);

} // namespace WorkerPools
