/*
 * Builds the message strings that store operations show. The fixed English prefixes end in a colon
 * and a space, because failure() and its variants append the reason directly. failureSaid and
 * deleteFailed first look for cases they can word better and otherwise fall back to failure(),
 * which asks refusedByRules before it uses the error's own text. Texts fetched with
 * Loc::currentCode() follow the interface language; the literals here do not.
 */
#include "store/StoreTexts.h"

#include "accounts/ErrorText.h"
#include "backend/Supabase.h"
#include "backend/SupabaseError.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TaskScreenTexts.h"
#include "text/TextFill.h"

using namespace Qt::StringLiterals;

namespace StoreTexts {

QString failure(const QString& prefix, const std::exception_ptr& error)
{
    // A write the row rules refused says so in the interface's words, not the database's.
    if (refusedByRules(error))
        return prefix + teamWorkText(u"refusedReason"_s, Loc::currentCode());
    return prefix + errorText(error);
}

bool refusedByRules(const std::exception_ptr& error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so null is answered here as not
    // refused.
    if (!error)
        return false;
    try {
        // Rethrown only to find out its type: anything but a SupabaseError ends in the empty
        // handler and answers false.
        std::rethrow_exception(error);
    } catch (const SupabaseError& failure) {
        return Supabase::errorCode(failure) == u"42501"_s;
    } catch (...) {
    }
    return false;
}

QString failureSaid(const QString& prefix, const std::exception_ptr& error)
{
    // A null error skips the rethrow and goes straight on to failure().
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const TransferError& failure) {
        // Any other transfer error leaves the handler without returning and is worded by failure()
        // below.
        if (failure.code() == QNetworkReply::TimeoutError)
            return prefix + Loc::text(u"net.timedOut"_s, Loc::currentCode());
    } catch (...) {
    }
    // The error is passed on explicitly: out here the handlers above have ended, and the default
    // argument would no longer read the exception they caught.
    return failure(prefix, error);
}

QString deleteRefused(const QString& prefix)
{
    // The reason starts in lower case because it continues the prefix, as in "Delete task failed:
    // you don't have permission to delete it."
    return prefix + u"you don't have permission to delete it."_s;
}

QString deleteFailed(const QString& prefix, const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SupabaseError& failure) {
        // Only an error of the HTTP status kind has its body searched; other kinds fall through to
        // failure().
        if (failure.kind() == SupabaseError::Kind::httpStatus) {
            // The marker is matched anywhere in the body, so it must stay the same as the name the
            // server sends. Billed hours are tested first and win if both markers appear.
            if (failure.body().contains(u"billed_hours_kept"_s))
                return prefix + taskScreenText(u"deleteKeptBilledHours"_s, Loc::currentCode());
            if (failure.body().contains(u"others_hours_kept"_s))
                return prefix + taskScreenText(u"deleteKeptOthersHours"_s, Loc::currentCode());
        }
    } catch (...) {
    }
    return failure(prefix, error);
}

QString changedElsewhere()
{
    // Starts in lower case, to stand after a prefix such as updateTaskFailed().
    return u"the task kept changing elsewhere. Try again."_s;
}

QString stillSaving(const QString& what)
{
    // With createTaskWrite() this reads "Create task: still saving. The server has not answered
    // yet." To take it out of the banner again, Guard::withdraw needs exactly the same text.
    return what + u": still saving. The server has not answered yet."_s;
}

QString unanswered(const QString& what)
{
    return what + u": the server did not answer, so it is not known whether it was saved. "
                  u"It shows here once the server answers."_s;
}

QString createTaskWrite()
{
    // A bare name without "failed" or a colon, because stillSaving and unanswered add their own
    // colon. The two names below follow the same form.
    return u"Create task"_s;
}

QString logTimeWrite()
{
    return u"Log time"_s;
}

QString stopTimerWrite()
{
    return u"Stop timer"_s;
}

QString notSignedIn()
{
    return u"Not signed in"_s;
}

QString refreshFailed()
{
    // Looked up on each call, so a changed language takes effect with the next failure.
    return Loc::text(u"sync.refreshFailed"_s, Loc::currentCode());
}

QString loadTeamsFailed()
{
    // A prefix also identifies its operation: StoreOperation's run() and deleteRow() hand it to
    // Guard::succeed, which clears that operation's earlier failure. Operations that must not
    // clear each other's messages therefore need different prefixes.
    return u"Load teams failed: "_s;
}

QString loadInvoicesFailed()
{
    return u"Load invoices failed: "_s;
}

QString loadInvoiceTemplatesFailed()
{
    return u"Load invoice templates failed: "_s;
}

QString loadClientsFailed()
{
    return u"Load clients failed: "_s;
}

QString loadBilledEntriesFailed()
{
    return u"Load billed entries failed: "_s;
}

QString loadUnbilledTimeFailed()
{
    return u"Load unbilled time failed: "_s;
}

QString loadEarlierTimeFailed()
{
    return u"Load earlier time failed: "_s;
}

QString startTimerFailed()
{
    return u"Start timer failed: "_s;
}

QString stopTimerFailed()
{
    return u"Stop timer failed: "_s;
}

QString updateTaskFailed()
{
    return u"Update task failed: "_s;
}

QString updateCategoryFailed()
{
    return u"Update category failed: "_s;
}

QString updateSubtasksFailed()
{
    return u"Update subtasks failed: "_s;
}

QString updateAssigneesFailed()
{
    return u"Update assignees failed: "_s;
}

QString deleteTaskFailed()
{
    return u"Delete task failed: "_s;
}

QString loadTimeEntriesFailed()
{
    return u"Load time entries failed: "_s;
}

QString updateEntryFailed()
{
    return u"Update entry failed: "_s;
}

QString deleteEntryFailed()
{
    return u"Delete entry failed: "_s;
}

QString recomputeFailed()
{
    return u"Recompute failed: "_s;
}

QString logTimeFailed()
{
    return u"Log time failed: "_s;
}

QString endNotAfterStart()
{
    return u"End time must be after start time."_s;
}

QString minutesOutOfRange(double minutes, double maximum)
{
    // The maximum is printed with 'f' and no decimals, so 1000000 stays "1000000" where the
    // default format gives "1e+06". The entered minutes keep the default format, so that a
    // fraction such as 0.5 remains visible.
    return u"%1 is not a number of minutes above 0 and at most %2."_s.arg(QString::number(minutes),
                                                                          QString::number(maximum, 'f', 0));
}

QString loadTripsFailed()
{
    return u"Load trips failed: "_s;
}

QString loadBilledTripsFailed()
{
    return u"Load billed trips failed: "_s;
}

QString loadTripFailed()
{
    return u"Load trip failed: "_s;
}

QString saveTripFailed()
{
    return u"Save trip failed: "_s;
}

QString deleteTripFailed()
{
    return u"Delete trip failed: "_s;
}

QString tripNotChanged()
{
    // Built on saveTripFailed(), so both messages keep the same beginning if the prefix is
    // reworded.
    return saveTripFailed() + u"the trip was not changed: it was deleted, or it is not yours to change."_s;
}

QString createProjectFailed()
{
    return u"Create project failed: "_s;
}

QString createProjectNoRow()
{
    // Written whole, since there is no exception whose text could follow when the call succeeded
    // without a row.
    return u"Create project failed (no row returned)."_s;
}

QString createTaskFailed()
{
    return u"Create task failed: "_s;
}

QString pickOrNameProject()
{
    return u"Pick or name a project first."_s;
}

QString updateBillingFailed()
{
    return u"Update billing failed: "_s;
}

QString updateTaskPriceFailed()
{
    return u"Update task price failed: "_s;
}

QString assignToTeamFailed()
{
    return u"Assign-to-team failed: "_s;
}

QString updateProjectFailed()
{
    return u"Update project failed: "_s;
}

QString deleteProjectFailed()
{
    return u"Delete project failed: "_s;
}

QString exportProjectFailed()
{
    return u"Export failed: "_s;
}

QString matchedProject(const QString& name)
{
    return u"Matched existing project \""_s + name + u"\"."_s;
}

QString creatingProject(qsizetype position, qsizetype count, const QString& name)
{
    // The name is appended after the arg() calls, so a name that contains "%1" is not taken for a
    // placeholder. Position 2 of 5 gives "Creating project 2 of 5: " and the name.
    return u"Creating project %1 of %2: "_s.arg(position).arg(count) + name;
}

QString creatingProject(const QString& name)
{
    return u"Creating project: "_s + name;
}

QString addingTask(qsizetype position, qsizetype count, const QString& title)
{
    // The position is printed as given, so a zero-based index would read "Adding task 0 of 3". The
    // title is added last for the same reason as the project name above.
    return u"Adding task %1 of %2: "_s.arg(position).arg(count) + title;
}

QString addingTask(const QString& title)
{
    return u"Adding task: "_s + title;
}

QString loggingMinutes(const QString& wholeMinutes, const QString& title)
{
    // The minutes arrive as text, so rounding and formatting are up to the caller.
    return u"Logging "_s + wholeMinutes + u" min on "_s + title;
}

QString createTeamFailed()
{
    return u"Create team failed: "_s;
}

QString acceptInvitationFailed()
{
    return u"Accept invitation failed: "_s;
}

QString declineInvitationFailed()
{
    return u"Decline invitation failed: "_s;
}

QString createClientFailed()
{
    return u"Create client failed: "_s;
}

QString saveTravelSettingsFailed()
{
    return u"Save travel settings failed: "_s;
}

QString onlyPdfTemplates()
{
    return u"Only PDF invoices are supported. Pick a .pdf file."_s;
}

QString uploadTemplateFailed()
{
    return u"Upload invoice template failed: "_s;
}

QString deleteTemplateFailed()
{
    return u"Delete invoice template failed: "_s;
}

QString saveTemplateFailed()
{
    return u"Save invoice template failed: "_s;
}

QString saveTemplateStyleFailed()
{
    return u"Save template style failed: "_s;
}

QString allocateNumberFailed()
{
    return u"Allocate invoice number failed: "_s;
}

QString peekNumberFailed()
{
    return Loc::text(u"inv.err.peekNumber"_s, Loc::currentCode());
}

QString updateInvoiceStatusFailed()
{
    return u"Update invoice status failed: "_s;
}

QString deleteInvoiceFailed()
{
    return u"Delete invoice failed: "_s;
}

QString loadInvoiceLinesFailed()
{
    return u"Load invoice lines failed: "_s;
}

QString regeneratePdfFailed()
{
    return u"Regenerate PDF failed: "_s;
}

QString saveInvoiceFailed()
{
    return u"Save invoice failed: "_s;
}

QString saveRollbackFailed(const std::exception_ptr& error)
{
    // The reason is filled in by name rather than appended, so each language can place it where
    // its sentence needs it.
    return TextFill::braces(invoiceArchiveText(u"saveUnfinishedKeptBecause"_s, Loc::currentCode()),
                            {{u"error"_s, errorText(error)}});
}

QString saveRollbackRefused()
{
    // The variant for a refused removal, which has no exception to quote.
    return invoiceArchiveText(u"saveUnfinishedKept"_s, Loc::currentCode());
}

QString onboardingSaveFailed()
{
    return u"Onboarding save failed: "_s;
}

QString onboardingAnswersUnreadable()
{
    // Repeats the wording of onboardingSaveFailed() by hand, so a change to one has to be made in
    // the other to keep them alike.
    return u"Onboarding save failed: your saved answers could not be read. Try again in a moment."_s;
}

QString loggedTimeUnknown()
{
    return u"Nothing was created: the time logged a moment ago could not be checked, so it might be logged "
           u"twice. Try again."_s;
}

QString nothingNew()
{
    return u"Nothing new: everything in this draft is there already."_s;
}

QString alreadyThere(const QStringList& phrases)
{
    // The leading space lets this follow another sentence: phrases "a" and "b" give " Already
    // there: a, b." An empty list would leave " Already there: ." so call it with at least one
    // phrase.
    return u" Already there: "_s + phrases.join(u", "_s) + u'.';
}

QString notFinished()
{
    // Starts with a space too, as it is added to a message that already has text.
    return u" Not everything could be saved; Create again finishes the rest."_s;
}

} // namespace StoreTexts
