#pragma once

#include <QStringList>

// The "--transcribe-test" mode: transcribes one audio file without any
// window, prints a report on standard output and answers the process's exit
// code: 0 a transcript, 2 no file given (usage on standard error), 4 the
// transcription failed, 5 nothing was heard, 6 the 180-second limit ran out.
class TranscribeSelfTest
{
public:
    TranscribeSelfTest() = delete;

    // `arguments` as the process received them: the program path, the
    // switch, the file, then optionally a locale ("en-US") and an engine
    // word ("auto" or "legacy", else the stored setting). Needs a
    // QCoreApplication; runs its event loop until the test ends.
    static int run(const QStringList& arguments);
};
