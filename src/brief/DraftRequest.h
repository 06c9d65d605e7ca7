#pragma once

#include "ai/ClaudeBridge.h"
#include "records/AIParseResult.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// What the AI gateway made of a text: the drafted work, or the message of
// why the request failed.
struct DraftReply
{
    std::optional<AIParseResult> answer;
    QString failure;
};

// The gateway's request for drafting `text` into projects and tasks: it names
// the user's projects and gives today's date in the system time zone.
ClaudeBridge::ParseInput draftInput(QString text, QStringList projectNames);

// The reply of a started request; a failure comes back as its message.
QCoro::Task<DraftReply> draftReply(QCoro::Task<AIParseResult> request);

// The second a session waits after a creation before it says the sheet may
// close, so the outcome shows first.
QCoro::Task<void> pauseBeforeClosing();
