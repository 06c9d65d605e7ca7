#include "LikeFunction.h"

#include "LikePattern.h"
#include "core/Database.h"

#include <QString>

#include <sqlite3.h>

namespace {

const LikePattern& likePatternFor(const QString& pattern, bool ignoreCase)
{
    // Reads run on several connections at once, each on a thread of its own.
    constexpr qsizetype likeCacheBytes = 4 * 1024 * 1024;
    thread_local LikePatternCache cache(likeCacheBytes);
    return cache.pattern(pattern, ignoreCase);
}

QString likeFunctionTextOf(sqlite3_value* value)
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QString::fromUtf8(data, sqlite3_value_bytes(value));
}

void like(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // A match reads the text once for each 64 places of the pattern's longest
    // piece: one of a long text is checked against the statements' time limit
    // first, as SQLite checks only between the steps of a statement.
    constexpr qint64 longMatch = 1 << 16;
    const qint64 textBytes = sqlite3_value_bytes(arguments[0]);
    const qint64 patternBytes = sqlite3_value_bytes(arguments[1]);
    if (textBytes * (1 + patternBytes / 64) > longMatch &&
        static_cast<Database*>(sqlite3_user_data(context))->pastTimeLimit()) {
        sqlite3_result_error_code(context, SQLITE_INTERRUPT);
        return;
    }
    const bool ignoreCase = sqlite3_value_int(arguments[2]) != 0;
    const LikePattern& pattern = likePatternFor(likeFunctionTextOf(arguments[1]), ignoreCase);
    sqlite3_result_int(context, pattern.matches(likeFunctionTextOf(arguments[0])) ? 1 : 0);
}

} // namespace

namespace LikeFunction {

void install(Database& db)
{
    const int rc = sqlite3_create_function_v2(db.handle(), "rest_like", 3,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, &db,
                                              like, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throw DatabaseError(rc, QStringLiteral("cannot register rest_like"));
    }
}

} // namespace LikeFunction
