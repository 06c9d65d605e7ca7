#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// One entry of a "select" list: all columns, one column, or a related row
// embedded through a foreign key ("invoice:invoices(status)").
struct SelectItem
{
    enum class Kind { allColumns, column, embed };
    Kind kind = Kind::column;
    QString name;  // the column, or the related table
    QString alias; // the key in the answer; empty: the name
    QString hint;  // for an embed, the foreign key column named after "!"
    QList<SelectItem> children;

    QString key() const { return alias.isEmpty() ? name : alias; }
};

// A filter: one condition on a column, or a group whose members must all
// ("and") or any one ("or") hold.
struct Filter
{
    enum class Kind { condition, all, any };
    Kind kind = Kind::all;
    bool negated = false;
    QString column;
    QString op;       // eq, neq, gt, gte, lt, lte, like, ilike, is, in
    QString operand;  // for all operators but in
    QStringList list; // for in
    QList<Filter> members;
};

struct OrderTerm
{
    QString column;
    bool descending = false;
    std::optional<bool> nullsFirst; // none: as Postgres does (nulls count as largest)
};

using QueryItems = QList<std::pair<QString, QString>>;

// A request's query in PostgREST's grammar.
struct RowQuery
{
    QList<SelectItem> select; // "*" when the request names none
    Filter where;             // all the filters, Kind::all
    QList<OrderTerm> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    std::optional<QStringList> columns; // the columns an insert takes from its objects

    bool hasFilters() const { return !where.members.isEmpty(); }
};

// Parses query items; throws PgError (PGRST100) on text that does not follow the grammar.
namespace QueryGrammar {

RowQuery parse(const QueryItems& items);
QList<SelectItem> parseSelect(const QString& text);
// The value of a column filter ("eq.5", "not.is.null", "in.(a,b)").
Filter parseCondition(const QString& column, const QString& value);
// The value of "or" or "and": a parenthesised list of conditions and groups.
Filter parseGroup(Filter::Kind kind, bool negated, const QString& value);
QList<OrderTerm> parseOrder(const QString& text);
// The value of "columns": column names separated by commas.
QStringList parseColumns(const QString& text);

} // namespace QueryGrammar
