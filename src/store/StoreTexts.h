#pragma once

#include <QString>

#include <exception>

// The store's own English texts: the prefixes of the error banner that a
// failed operation writes, followed by the error's text, and the few
// messages the store writes whole.
namespace StoreTexts {

// `prefix` followed by the user-facing text of `error` (by default the
// exception being handled); for a refusal of the row rules, why in the
// interface's words.
QString failure(const QString& prefix, const std::exception_ptr& error = std::current_exception());
// The backend's row rules refused the request (42501).
bool refusedByRules(const std::exception_ptr& error);
// The same, for a text in the interface language: a time-out is said in it too.
QString failureSaid(const QString& prefix, const std::exception_ptr& error = std::current_exception());

// `prefix` followed by why a delete the server answered without deleting anything failed.
QString deleteRefused(const QString& prefix);
// `prefix` followed by why a delete failed: in the interface's words when the
// server kept hours that may not go with it (billed ones, or others'), else
// the error's text.
QString deleteFailed(const QString& prefix, const std::exception_ptr& error = std::current_exception());

// Why a write gave up: the row kept changing under it.
QString changedElsewhere();

// A write whose answer has not come yet and that is being sent again: `what`
// names it ("Create task").
QString stillSaving(const QString& what);
// A write that got no answer however long it was sent again: it may or may not be stored.
QString unanswered(const QString& what);
QString createTaskWrite();
QString logTimeWrite();
QString stopTimerWrite();

// --- Full reload and its loaders
QString notSignedIn();
// In the interface language, as the error text after it.
QString refreshFailed();
QString loadTeamsFailed();
QString loadInvoicesFailed();
QString loadInvoiceTemplatesFailed();
QString loadClientsFailed();
QString loadBilledEntriesFailed();
QString loadUnbilledTimeFailed();
QString loadEarlierTimeFailed();

// --- Tasks and the running timer
QString startTimerFailed();
QString stopTimerFailed();
QString updateTaskFailed();
QString updateCategoryFailed();
QString updateSubtasksFailed();
QString updateAssigneesFailed();
QString deleteTaskFailed();

// --- Time entries and logged time
QString loadTimeEntriesFailed();
QString updateEntryFailed();
QString deleteEntryFailed();
QString recomputeFailed();
QString logTimeFailed();
QString endNotAfterStart();
// Why `minutes` cannot be logged: not a number of minutes above 0 and at most `maximum`.
QString minutesOutOfRange(double minutes, double maximum);

// --- Trips
QString loadTripsFailed();
QString loadBilledTripsFailed();
QString loadTripFailed();
QString saveTripFailed();
QString deleteTripFailed();
// An update that changed no row: the trip is gone or belongs to someone else.
QString tripNotChanged();

// --- Projects and their prices
QString createProjectFailed();
QString createProjectNoRow();
QString createTaskFailed();
QString pickOrNameProject();
QString updateBillingFailed();
QString updateTaskPriceFailed();
QString assignToTeamFailed();
QString updateProjectFailed();
QString deleteProjectFailed();
QString exportProjectFailed();

// --- Applying an AI answer: the progress line
QString matchedProject(const QString& name);
QString creatingProject(qsizetype position, qsizetype count, const QString& name);
QString creatingProject(const QString& name);
QString addingTask(qsizetype position, qsizetype count, const QString& title);
QString addingTask(const QString& title);
QString loggingMinutes(const QString& wholeMinutes, const QString& title);

// --- Teams, clients and travel settings
QString createTeamFailed();
QString acceptInvitationFailed();
QString declineInvitationFailed();
QString createClientFailed();
QString saveTravelSettingsFailed();

// --- Invoices and their templates
QString onlyPdfTemplates();
QString uploadTemplateFailed();
QString deleteTemplateFailed();
QString saveTemplateFailed();
QString saveTemplateStyleFailed();
QString allocateNumberFailed();
// In the interface language.
QString peekNumberFailed();
QString updateInvoiceStatusFailed();
QString deleteInvoiceFailed();
QString loadInvoiceLinesFailed();
QString regeneratePdfFailed();
QString saveInvoiceFailed();
// Follow the message of a failed save when its invoice row could not be
// removed: it stays in the archive as unfinished. In the interface language.
QString saveRollbackFailed(const std::exception_ptr& error);
QString saveRollbackRefused();

// --- Onboarding
QString onboardingSaveFailed();
QString onboardingAnswersUnreadable();

// --- Applying an AI answer
// The time logged a moment ago could not be read, so nothing is written.
QString loggedTimeUnknown();
// Nothing of the answer was new.
QString nothingNew();
// " Already there: " and the phrases of what was there.
QString alreadyThere(const QStringList& phrases);
// Some writes failed: " Not everything could be saved; Create again finishes the rest."
QString notFinished();

} // namespace StoreTexts
