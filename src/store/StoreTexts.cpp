#include "store/StoreTexts.h"

#include "accounts/ErrorText.h"

using namespace Qt::StringLiterals;

namespace StoreTexts {

QString failure(const QString& prefix, const std::exception_ptr& error)
{
    return prefix + errorText(error);
}

QString notSignedIn()
{
    return u"Not signed in"_s;
}

QString refreshFailed()
{
    return u"Refresh failed: "_s;
}

QString loadTeamsFailed()
{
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

QString onboardingSaveFailed()
{
    return u"Onboarding save failed: "_s;
}

QString onboardingAnswersUnreadable()
{
    return u"Onboarding save failed: your saved answers could not be read. Try again in a moment."_s;
}

} // namespace StoreTexts
