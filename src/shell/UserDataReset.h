#pragma once

class AppStore;

// Empties the store of the signed-in user's data (profile, projects, teams,
// invoices and their templates, clients, tasks, time entries, trips, the
// billed and unbilled sets, selection and error text) so that nothing of one
// account stays on screen once another is signed in or nobody is.
void clearUserData(AppStore& store);
