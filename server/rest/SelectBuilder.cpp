#include "SelectBuilder.h"

#include "LikePattern.h"
#include "PgError.h"
#include "RowJson.h"
#include "RowRules.h"
#include "RowWriter.h"
#include "SqlParams.h"

#include <QStringList>

namespace {

// SQLite's functions take at most 127 arguments.
constexpr qsizetype largestObject = 63;

QString columnReference(const QString& alias, const ColumnInfo& column)
{
    return alias + QLatin1Char('.') + RowJson::quoted(column.name);
}

QString sqlOperator(const QString& op)
{
    if (op == QStringLiteral("eq")) {
        return QStringLiteral("=");
    }
    if (op == QStringLiteral("neq")) {
        return QStringLiteral("<>");
    }
    if (op == QStringLiteral("gt")) {
        return QStringLiteral(">");
    }
    if (op == QStringLiteral("gte")) {
        return QStringLiteral(">=");
    }
    if (op == QStringLiteral("lt")) {
        return QStringLiteral("<");
    }
    return QStringLiteral("<=");
}

} // namespace

const ColumnInfo& SelectBuilder::column(const TableInfo& table, const QString& name) const
{
    const ColumnInfo* info = table.column(name);
    if (!info) {
        throw PgError::unknownColumn(table.name, name);
    }
    return *info;
}

QString SelectBuilder::object(const TableInfo& table, const QString& alias, const QList<SelectItem>& items)
{
    QStringList pairs;
    qsizetype pairCount = 0;
    for (const SelectItem& item : items) {
        pairCount += item.kind == SelectItem::Kind::allColumns ? table.columns.size() : 1;
        switch (item.kind) {
        case SelectItem::Kind::allColumns:
            if (!table.columns.isEmpty()) {
                pairs.append(table.allColumnPairs(alias));
            }
            break;
        case SelectItem::Kind::column: {
            const ColumnInfo& info = column(table, item.name);
            const QString key =
                item.alias.isEmpty() ? QStringLiteral("'%1'").arg(info.name) : m_params.add(item.alias);
            pairs.append(key + QStringLiteral(", ") + RowJson::value(info, alias));
            break;
        }
        case SelectItem::Kind::embed:
            pairs.append(embed(table, alias, item));
            break;
        }
    }
    if (pairCount > largestObject) {
        throw PgError::badRequest(
            QStringLiteral("too many columns selected (at most %1)").arg(largestObject));
    }
    return QStringLiteral("json_object(%1)").arg(pairs.join(QStringLiteral(", ")));
}

std::optional<QString> SelectBuilder::columns(const TableInfo& table, const QString& alias,
                                              const QList<SelectItem>& items, RowWriter& writer) const
{
    QStringList values;
    const auto add = [&](const ColumnInfo& info, const QString& key) {
        const QString reference = columnReference(alias, info);
        switch (info.type) {
        case ColumnType::boolean:
            values.append(
                QStringLiteral("CASE WHEN %1 IS NULL THEN NULL WHEN %1 THEN 1 ELSE 0 END").arg(reference));
            writer.addMember(key, RowWriter::Kind::boolean);
            break;
        case ColumnType::json:
            values.append(QStringLiteral("json(%1)").arg(reference));
            writer.addMember(key, RowWriter::Kind::json);
            break;
        default:
            values.append(reference);
            writer.addMember(key, RowWriter::Kind::plain);
            break;
        }
    };
    for (const SelectItem& item : items) {
        switch (item.kind) {
        case SelectItem::Kind::allColumns:
            for (const ColumnInfo& info : table.columns) {
                add(info, info.name);
            }
            break;
        case SelectItem::Kind::column:
            add(column(table, item.name), item.key());
            break;
        case SelectItem::Kind::embed:
            return std::nullopt;
        }
    }
    if (values.isEmpty()) {
        return std::nullopt;
    }
    if (writer.size() > largestObject) {
        throw PgError::badRequest(
            QStringLiteral("too many columns selected (at most %1)").arg(largestObject));
    }
    return values.join(QStringLiteral(", "));
}

QString SelectBuilder::embed(const TableInfo& parent, const QString& parentAlias, const SelectItem& item)
{
    const TableInfo* related = m_catalog.table(item.name);
    QList<ForeignKey> matches;
    for (const ForeignKey& key : parent.foreignKeys) {
        if (related && key.table == related->name && (item.hint.isEmpty() || key.column == item.hint)) {
            matches.append(key);
        }
    }
    if (matches.isEmpty()) {
        throw PgError(
            400, QStringLiteral("PGRST200"),
            QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache")
                .arg(parent.name, item.name),
            QStringLiteral("Only related rows that a foreign key of '%1' points to can be embedded.")
                .arg(parent.name));
    }
    if (matches.size() > 1) {
        throw PgError(300, QStringLiteral("PGRST201"),
                      QStringLiteral("Could not embed because more than one relationship was found for '%1' "
                                     "and '%2'")
                          .arg(parent.name, item.name),
                      {},
                      QStringLiteral("Name the foreign key column, as in %1!%2(...)")
                          .arg(item.name, matches.first().column));
    }
    const ForeignKey& key = matches.first();
    const QString alias = QStringLiteral("t%1").arg(++m_aliases);
    const QString outputKey =
        item.alias.isEmpty() ? QStringLiteral("'%1'").arg(related->name) : m_params.add(item.alias);
    const RowRules::Policy* rules = RowRules::policy(related->name);
    return QStringLiteral("%1, json((SELECT %2 FROM %3 AS %4 WHERE %5 = %6 AND (%7)))")
        .arg(outputKey, object(*related, alias, item.children), RowRules::source(*rules, *related), alias,
             columnReference(alias, column(*related, key.referencedColumn)),
             columnReference(parentAlias, column(parent, key.column)), rules->read(alias));
}

QString SelectBuilder::ruledCondition(const TableInfo& table, const QString& alias, const Filter& filter,
                                      const QString& rule)
{
    const qsizetype firstValue = m_params.values().size();
    bindFilterValues(table, filter);
    return ruledConditionOn(table, alias, filter, firstValue, rule);
}

bool SelectBuilder::isPlainComparison(const TableInfo& table, const Filter& filter)
{
    static const QStringList plainOperators{
        QStringLiteral("eq"), QStringLiteral("neq"), QStringLiteral("gt"), QStringLiteral("gte"),
        QStringLiteral("lt"), QStringLiteral("lte"), QStringLiteral("in"), QStringLiteral("is")};
    if (filter.kind != Filter::Kind::condition || !plainOperators.contains(filter.op)) {
        return false;
    }
    // A json column is compared in its compact form, made anew for each row.
    const ColumnInfo* info = table.column(filter.column);
    return info && info->type != ColumnType::json;
}

QString SelectBuilder::ruledConditionOn(const TableInfo& table, const QString& alias, const Filter& filter,
                                        qsizetype firstValue, const QString& rule) const
{
    // SQLite evaluates the terms of a WHERE in an order of its own, terms
    // with correlated subqueries (as most rules have) last; only the branches
    // of a CASE are taken in the order written.
    QStringList plain;
    QStringList ruled;
    qsizetype next = firstValue;
    if (filter.kind == Filter::Kind::all && !filter.negated) {
        for (const Filter& member : filter.members) {
            (isPlainComparison(table, member) ? plain : ruled)
                .append(conditionText(table, alias, member, next));
        }
    } else {
        ruled.append(conditionText(table, alias, filter, next));
    }
    plain.append(QLatin1Char('(') + rule + QLatin1Char(')'));
    if (!ruled.isEmpty()) {
        plain.append(QStringLiteral("CASE WHEN %1 THEN %2 ELSE 0 END")
                         .arg(plain.constLast(), ruled.join(QStringLiteral(" AND "))));
    }
    return plain.join(QStringLiteral(" AND "));
}

void SelectBuilder::bindFilterValues(const TableInfo& table, const Filter& filter)
{
    if (filter.kind != Filter::Kind::condition) {
        for (const Filter& member : filter.members) {
            bindFilterValues(table, member);
        }
        return;
    }
    const ColumnInfo& info = column(table, filter.column);
    if (filter.op == QStringLiteral("is")) {
        const bool nullCheck =
            filter.operand == QStringLiteral("null") || filter.operand == QStringLiteral("not_null");
        if (!nullCheck && info.type != ColumnType::boolean) {
            throw PgError::database(QStringLiteral("42804"),
                                    QStringLiteral("argument of IS %1 must be type boolean, not type %2")
                                        .arg(filter.operand.toUpper(), info.typeName));
        }
        return;
    }
    if (filter.op == QStringLiteral("like") || filter.op == QStringLiteral("ilike")) {
        if (info.type != ColumnType::text) {
            throw PgError::database(
                QStringLiteral("42883"),
                QStringLiteral("operator does not exist: %1 ~~ unknown").arg(info.typeName));
        }
        QString pattern = filter.operand;
        pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
        if (LikePattern::endsInEscape(pattern)) {
            throw PgError::database(QStringLiteral("22025"),
                                    QStringLiteral("LIKE pattern must not end with escape character"));
        }
        m_params.append(pattern);
        return;
    }
    if (filter.op == QStringLiteral("in")) {
        for (const QString& value : filter.list) {
            m_params.append(ColumnValue::fromText(info, value));
        }
        return;
    }
    m_params.append(ColumnValue::fromText(info, filter.operand));
}

QString SelectBuilder::conditionText(const TableInfo& table, const QString& alias, const Filter& filter,
                                     qsizetype& next) const
{
    QString sql;
    if (filter.kind == Filter::Kind::condition) {
        sql = comparisonText(table, alias, filter, next);
    } else if (filter.members.isEmpty()) {
        sql = QStringLiteral("1");
    } else {
        QStringList parts;
        for (const Filter& member : filter.members) {
            parts.append(conditionText(table, alias, member, next));
        }
        sql =
            QLatin1Char('(') +
            parts.join(filter.kind == Filter::Kind::all ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) +
            QLatin1Char(')');
    }
    return filter.negated ? QStringLiteral("NOT (%1)").arg(sql) : sql;
}

QString SelectBuilder::comparisonText(const TableInfo& table, const QString& alias, const Filter& filter,
                                      qsizetype& next) const
{
    const ColumnInfo& info = column(table, filter.column);
    const QString reference = columnReference(alias, info);
    if (filter.op == QStringLiteral("is")) {
        if (filter.operand == QStringLiteral("null") || filter.operand == QStringLiteral("unknown")) {
            return reference + QStringLiteral(" IS NULL");
        }
        if (filter.operand == QStringLiteral("not_null")) {
            return reference + QStringLiteral(" IS NOT NULL");
        }
        return reference +
               (filter.operand == QStringLiteral("true") ? QStringLiteral(" IS 1") : QStringLiteral(" IS 0"));
    }
    if (filter.op == QStringLiteral("like") || filter.op == QStringLiteral("ilike")) {
        return QStringLiteral("rest_like(%1, %2, %3)")
            .arg(reference, SqlParams::placeholder(next++),
                 filter.op == QStringLiteral("ilike") ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Values of json columns compare in their compact form.
    const bool json = info.type == ColumnType::json;
    const QString left = json ? QStringLiteral("json(%1)").arg(reference) : reference;
    if (filter.op == QStringLiteral("in")) {
        if (filter.list.isEmpty()) {
            return QStringLiteral("0");
        }
        QStringList placeholders;
        for (qsizetype i = 0; i < filter.list.size(); ++i) {
            placeholders.append(SqlParams::placeholder(next++));
        }
        return QStringLiteral("%1 IN (%2)").arg(left, placeholders.join(QStringLiteral(", ")));
    }
    return QStringLiteral("%1 %2 %3").arg(left, sqlOperator(filter.op), SqlParams::placeholder(next++));
}

QString SelectBuilder::orderBy(const TableInfo& table, const QString& alias,
                               const QList<OrderTerm>& terms) const
{
    QStringList parts;
    for (const OrderTerm& term : terms) {
        // Postgres sorts nulls as the largest values unless told otherwise,
        // SQLite as the smallest. The placement is spelled out only where it
        // matters, as SQLite serves no other placement from an index.
        const ColumnInfo& info = column(table, term.column);
        const bool nullsFirst = term.nullsFirst.value_or(term.descending);
        QString part = columnReference(alias, info) +
                       (term.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        if (!info.notNull && nullsFirst == term.descending) {
            part += nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        }
        parts.append(part);
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}
