#pragma once

#include <QString>

// The small rules of the project brief sheet.
namespace BriefRules {

// Enough text to draft from: at least 10 user-perceived characters once
// spaces (of every kind) and tabs are taken off both ends; line breaks stay.
bool hasEnoughText(const QString& transcript);

// "EUR " + the rate truncated to whole euros + "/h".
QString rateTag(double hourlyRate);
// The minutes truncated to whole minutes + "m".
QString minutesTag(double minutes);

// What counts as made: a new project, a new task or logged time. A match
// with an existing project alone does not.
bool createdSomething(int projectsCreated, int tasksCreated, double minutesLogged);

} // namespace BriefRules
