#include "LikeFunction.h"

#include "core/Database.h"

#include <QCache>
#include <QRegularExpression>
#include <QString>

#include <sqlite3.h>

namespace {

QString regexFor(const QString& pattern)
{
    QString regex = QStringLiteral("\\A(?:");
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%')) {
            regex += QStringLiteral(".*");
        } else if (c == QLatin1Char('_')) {
            regex += QLatin1Char('.');
        } else if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            regex += QRegularExpression::escape(pattern.at(++i));
        } else {
            regex += QRegularExpression::escape(c);
        }
    }
    return regex + QStringLiteral(")\\z");
}

const QRegularExpression& compiled(const QString& pattern, bool ignoreCase)
{
    // Reads run on several connections at once, each on a thread of its own.
    thread_local QCache<QString, QRegularExpression> cache(256);
    const QString key = (ignoreCase ? QLatin1Char('i') : QLatin1Char('c')) + pattern;
    if (QRegularExpression* found = cache.object(key)) {
        return *found;
    }
    QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
    if (ignoreCase) {
        options |= QRegularExpression::CaseInsensitiveOption;
    }
    auto* expression = new QRegularExpression(regexFor(pattern), options);
    cache.insert(key, expression);
    return *expression;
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
    const bool ignoreCase = sqlite3_value_int(arguments[2]) != 0;
    const QRegularExpression& expression = compiled(likeFunctionTextOf(arguments[1]), ignoreCase);
    sqlite3_result_int(context, expression.match(likeFunctionTextOf(arguments[0])).hasMatch() ? 1 : 0);
}

} // namespace

namespace LikeFunction {

void install(Database& db)
{
    const int rc = sqlite3_create_function_v2(db.handle(), "rest_like", 3,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                              like, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throw DatabaseError(rc, QStringLiteral("cannot register rest_like"));
    }
}

} // namespace LikeFunction
