/*
 * Turns the state of a failed EmbeddedServer into sentences for the user. Each message is built in
 * two steps: first the reason is found, from a known refusal or else the server's raw error text,
 * then it is filled into a surrounding sentence. The server is only read, so call these after its
 * start has ended, when refusal, error and key state are settled.
 */
#include "app/BackendProblem.h"

#include "app/EmbeddedServer.h"
#include "text/FeatureTexts.h"
#include "text/TextFill.h"

#include <QDir>
#include <QHash>

using namespace Qt::StringLiterals;

namespace BackendProblem {

namespace {

// The server's refusal in the user's words; empty for a reason this application does not know.
QString explainedRefusal(const EmbeddedServer& server, const QString& lang)
{
    // The server's reasons and their texts.
    static const QHash<QString, QString> explained{
        {u"newer_data_file"_s, u"refusedNewerData"_s},
        {u"data_file_not_private"_s, u"refusedNotPrivate"_s},
        {u"data_file_damaged"_s, u"refusedDamaged"_s},
        {u"data_file_unwritable"_s, u"refusedUnwritable"_s},
        {u"port_unavailable"_s, u"refusedNoPort"_s},
        {u"data_file_in_use"_s, u"refusedInUse"_s},
        {u"data_folder_unwritable"_s, u"refusedFolder"_s},
    };
    const std::optional<EmbeddedServer::Refusal>& refusal = server.refusal();
    // No refusal and an unknown reason both end in an empty key, and the empty result tells the
    // callers to fall back on errorString(). A reason added to the server needs an entry here to
    // get its own text.
    const QString key = refusal ? explained.value(refusal->reason) : QString();
    if (key.isEmpty())
        return QString();
    return TextFill::braces(authScreenText(key, lang),
                            {{u"path"_s, QDir::toNativeSeparators(refusal->path)}});
}

} // namespace

QString message(const EmbeddedServer& server, const QString& lang)
{
    const QString reason = explainedRefusal(server, lang);
    if (reason.isEmpty())
        return TextFill::braces(authScreenText(u"backendNotStarted"_s, lang),
                                {{u"reason"_s, server.errorString()}});
    return TextFill::braces(authScreenText(u"backendRefused"_s, lang), {{u"reason"_s, reason}});
}

QString notRestarted(const EmbeddedServer& server, const QString& lang)
{
    // The changed key is looked at first because that failure sets no refusal: explainedRefusal()
    // would come back empty and the raw error would be shown.
    QString reason = server.keyChanged() ? authScreenText(u"serviceRestartedDifferently"_s, lang)
                                         : explainedRefusal(server, lang);
    if (reason.isEmpty())
        reason = TextFill::braces(authScreenText(u"serviceStartError"_s, lang),
                                  {{u"reason"_s, server.errorString()}});
    return TextFill::braces(authScreenText(u"serviceNotRestarted"_s, lang), {{u"reason"_s, reason}});
}

// Needs no server, since the count is the whole reason: with 3, the inner text gets "3" for n, and
// the result becomes the reason of the outer sentence.
QString endedRepeatedly(int times, const QString& lang)
{
    const QString reason = TextFill::braces(authScreenText(u"serviceEndsRepeatedly"_s, lang),
                                            {{u"n"_s, QString::number(times)}});
    return TextFill::braces(authScreenText(u"serviceNotRestarted"_s, lang), {{u"reason"_s, reason}});
}

} // namespace BackendProblem
