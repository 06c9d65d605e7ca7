#pragma once

class Database;

// Creates the tables of the authentication service: users with their
// identities, sessions with rotating refresh tokens, one-time mail tokens,
// browser sign-in flows and the mail outbox. Deleting a user removes
// everything of that user here except the mails already written.
void createAuthSchema(Database& db);

// Schema version 2's part: used refresh tokens by the time they were used,
// which their pruning reads.
void addUsedRefreshTokenIndex(Database& db);
