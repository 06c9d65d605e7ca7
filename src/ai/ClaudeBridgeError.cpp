/*
 * Builds the error values for AI calls that gave no usable answer and turns each into the text the
 * user reads. The factories go through one private constructor, which stores the parts and renders
 * the message at once. A single text member serves several kinds, holding a path, a system message
 * or a raw answer, so check the kind before reading it through one of its accessors.
 */
#include "ai/ClaudeBridgeError.h"

using namespace Qt::StringLiterals;

ClaudeBridgeError::ClaudeBridgeError(Kind kind, QString text, qint32 status, QString detail, QString service)
    : m_kind(kind)
    , m_text(std::move(text))
    , m_status(status)
    , m_detail(std::move(detail))
    , m_service(std::move(service))
{
    // Has to run after the members are set, because description() reads them. Rendering now lets
    // the noexcept what() return a pointer into a stored array, valid as long as this object is.
    m_what = description().toUtf8();
}

ClaudeBridgeError ClaudeBridgeError::binaryMissing(QString path)
{
    return ClaudeBridgeError(Kind::binaryMissing, std::move(path), 0, {});
}

ClaudeBridgeError ClaudeBridgeError::launchFailed(QString message)
{
    return ClaudeBridgeError(Kind::launchFailed, std::move(message), 0, {});
}

ClaudeBridgeError ClaudeBridgeError::nonZeroExit(qint32 status, QString detail)
{
    return ClaudeBridgeError(Kind::nonZeroExit, {}, status, std::move(detail));
}

ClaudeBridgeError ClaudeBridgeError::malformedJSON(QString raw, QString detail, QString service)
{
    return ClaudeBridgeError(Kind::malformedJSON, std::move(raw), 0, std::move(detail), std::move(service));
}

ClaudeBridgeError ClaudeBridgeError::emptyOutput()
{
    return ClaudeBridgeError(Kind::emptyOutput, {}, 0, {});
}

ClaudeBridgeError ClaudeBridgeError::outputTooLarge(qint64 limitBytes)
{
    // Integer division drops the remainder: 8388608 bytes gives "8", and a limit below 1048576
    // gives "0".
    return ClaudeBridgeError(Kind::outputTooLarge, {}, 0, QString::number(limitBytes / (1024 * 1024)));
}

QString ClaudeBridgeError::description() const
{
    switch (m_kind) {
    case Kind::binaryMissing:
        return u"AI features need the Claude CLI on this computer (it powers voice/prompt capture, briefs, "
               u"and "
               u"the "
               u"invoice note). Everything else works without it. Set CLAUDE_CLI_PATH or install it, then "
               u"try "
               u"again."_s;
    case Kind::launchFailed:
        return u"Launch failed: "_s + m_text;
    case Kind::nonZeroExit:
        return u"Claude exited "_s + QString::number(m_status) + u": "_s + m_detail;
    case Kind::malformedJSON:
        // Prose without an object is quoted; an object that does not fit is not
        // shown as it stands.
        if (m_detail == u"no JSON object detected"_s)
            return u"Bad JSON from "_s + m_service + u" ("_s + m_detail + u"): "_s + m_text.left(200);
        return u"Bad JSON from "_s + m_service + u" ("_s + m_detail + u")."_s;
    case Kind::emptyOutput:
        return u"Claude produced no output"_s;
    case Kind::outputTooLarge:
        return u"Claude wrote more than "_s + m_detail + u" MB of output; the run was stopped."_s;
    }
    // A new Kind needs its own case above, as getting here is undefined behaviour.
    Q_UNREACHABLE();
    return {};
}
