/*
 * Gets the meeting engine from the speech module while the program runs: the module's entry is
 * looked up by name and called, and a shared pointer takes over the engine it makes. The self-test
 * goes the same way.
 */
#include "meetings/MeetingEngine.h"

#include "platform/modules/ProgramModule.h"
#include "text/TextFill.h"
#include "text/TranscriptionTexts.h"

#include <cstdio>

using namespace Qt::StringLiterals;

std::shared_ptr<MeetingEngine> MeetingEngine::fromModule(QString& error)
{
    QString reason;
    const auto make = reinterpret_cast<MakeMeetingEngine>(
        ProgramModule(QString::fromLatin1(speechModuleName)).entry(speechModuleEntry, reason));
    std::shared_ptr<MeetingEngine> engine(make ? make() : nullptr);
    // A missing entry and a maker that answers null both end here.
    if (!engine)
        error = TextFill::braces(transcriptionText(u"engineMissing"_s), {{u"reason"_s, reason}});
    return engine;
}

int MeetingEngine::runSelfTestFromModule(const QStringList& arguments)
{
    QString error;
    const std::shared_ptr<MeetingEngine> engine = fromModule(error);
    if (!engine) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 4;
    }
    return engine->runSelfTest(arguments);
}
