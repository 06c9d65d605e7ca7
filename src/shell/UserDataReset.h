#pragma once

class AppStore;

// Empties the store of the signed-in user's data (profile, projects, tasks,
// time entries, trips, selection and error text) so that nothing of one
// account stays on screen once another is signed in or nobody is.
void clearUserData(AppStore& store);
