#pragma once

class Database;

// Registers rest_like(value, pattern, ignoreCase): Postgres' LIKE and ILIKE
// ("%" any text, "_" one character, "\" escapes), case-sensitive unless
// asked, with Unicode case folding for ILIKE. NULL when value is NULL.
namespace LikeFunction {

void install(Database& db);

} // namespace LikeFunction
