/*
 * Holds what both sessions share: the request's input, its result as a value, and the closing
 * pause.
 */
#include "brief/DraftRequest.h"

#include "records/Clock.h"
#include "records/DayKey.h"

#include <QCoro/QCoroTimer>
#include <QTimeZone>
#include <QTimer>

#include <exception>

ClaudeBridge::ParseInput draftInput(QString text, QStringList projectNames)
{
    return {std::move(text), std::move(projectNames), DayKey::key(Clock::now(), QTimeZone::systemTimeZone())};
}

QCoro::Task<DraftReply> draftReply(QCoro::Task<AIParseResult> request)
{
    DraftReply reply;
    try {
        reply.answer = co_await request;
    } catch (const std::exception& error) {
        // Callers test the reply instead of catching; only standard exceptions are turned into
        // text.
        reply.failure = QString::fromUtf8(error.what());
    }
    co_return reply;
}

QCoro::Task<void> pauseBeforeClosing()
{
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(1000);
    // The timer lives in the coroutine's frame, so it survives the wait.
    co_await pause;
}
