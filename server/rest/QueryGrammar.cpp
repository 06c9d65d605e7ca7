#include "QueryGrammar.h"

#include "PgError.h"

#include <QRegularExpression>

namespace {

bool isNameCharacter(QChar c, bool first)
{
    return c == QLatin1Char('_') || (c.isLetter() && c.unicode() < 128) ||
           (!first && c.isDigit() && c.unicode() < 128);
}

// Bounds on what one select may ask the database for: each embedded row is a
// sub-select of every row it stands in, and the nesting is parsed by recursion.
constexpr int deepestEmbed = 8;
constexpr int mostEmbeds = 32;

// Recursive descent over a "select" value.
class SelectParser
{
public:
    explicit SelectParser(const QString& text) : m_text(text) {}

    QList<SelectItem> parse()
    {
        QList<SelectItem> items = list();
        if (m_position < m_text.size()) {
            fail();
        }
        return items;
    }

private:
    QList<SelectItem> list()
    {
        QList<SelectItem> items;
        do {
            items.append(item());
        } while (take(QLatin1Char(',')));
        return items;
    }

    SelectItem item()
    {
        SelectItem result;
        skipSpace();
        if (take(QLatin1Char('*'))) {
            result.kind = SelectItem::Kind::allColumns;
            skipSpace();
            return result;
        }
        result.name = name();
        if (m_text.mid(m_position, 2) == QStringLiteral("::")) {
            fail(QStringLiteral("casts are not supported"));
        }
        if (take(QLatin1Char(':'))) {
            result.alias = result.name;
            skipSpace();
            result.name = name();
        }
        if (m_text.mid(m_position, 2) == QStringLiteral("->")) {
            fail(QStringLiteral("JSON paths are not supported"));
        }
        if (take(QLatin1Char('!'))) {
            result.hint = name();
        }
        skipSpace();
        if (take(QLatin1Char('('))) {
            result.kind = SelectItem::Kind::embed;
            if (++m_embeds > mostEmbeds) {
                fail(QStringLiteral("a select embeds at most %1 related resources").arg(mostEmbeds));
            }
            if (++m_depth > deepestEmbed) {
                fail(QStringLiteral("embedded resources nest at most %1 levels deep").arg(deepestEmbed));
            }
            result.children = list();
            --m_depth;
            if (!take(QLatin1Char(')'))) {
                fail();
            }
            skipSpace();
        } else if (!result.hint.isEmpty()) {
            fail();
        }
        return result;
    }

    QString name()
    {
        skipSpace();
        const qsizetype start = m_position;
        while (m_position < m_text.size() && isNameCharacter(m_text.at(m_position), m_position == start)) {
            ++m_position;
        }
        if (m_position == start) {
            fail();
        }
        return m_text.mid(start, m_position - start);
    }

    bool take(QChar c)
    {
        if (m_position < m_text.size() && m_text.at(m_position) == c) {
            ++m_position;
            return true;
        }
        return false;
    }

    void skipSpace()
    {
        while (m_position < m_text.size() && m_text.at(m_position).isSpace()) {
            ++m_position;
        }
    }

    [[noreturn]] void fail(const QString& reason = {})
    {
        const QString found = m_position < m_text.size() ? QStringLiteral("\"%1\"").arg(m_text.at(m_position))
                                                         : QStringLiteral("the end");
        throw PgError::badRequest(
            QStringLiteral("failed to parse select parameter (%1)").arg(m_text),
            reason.isEmpty() ? QStringLiteral("unexpected %1 at position %2").arg(found).arg(m_position)
                             : reason);
    }

    const QString& m_text;
    qsizetype m_position = 0;
    int m_depth = 0;
    int m_embeds = 0;
};

[[noreturn]] void failFilter(const QString& text, const QString& reason)
{
    throw PgError::badRequest(QStringLiteral("failed to parse filter (%1)").arg(text), reason);
}

// Splits at the commas that stand outside parentheses and double quotes.
QStringList splitTopLevel(const QString& text, const QString& whole)
{
    QStringList parts;
    int depth = 0;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\')) {
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth < 0) {
                failFilter(whole, QStringLiteral("unbalanced parentheses"));
            }
        } else if (c == QLatin1Char(',') && depth == 0) {
            parts.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    if (quoted || depth != 0) {
        failFilter(whole, QStringLiteral("unbalanced parentheses or quotes"));
    }
    parts.append(text.mid(start));
    return parts;
}

// A value in double quotes loses them, and backslash escapes are resolved.
QString unquote(const QString& text)
{
    if (text.size() < 2 || !text.startsWith(QLatin1Char('"')) || !text.endsWith(QLatin1Char('"'))) {
        return text;
    }
    QString result;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 2 < text.size()) {
            ++i;
        }
        result.append(text.at(i));
    }
    return result;
}

QString insideParentheses(const QString& text, const QString& whole)
{
    if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')'))) {
        failFilter(whole, QStringLiteral("expected a list in parentheses"));
    }
    return text.mid(1, text.size() - 2);
}

QStringList parseList(const QString& operand, const QString& whole)
{
    const QString inner = insideParentheses(operand, whole);
    QStringList values;
    if (inner.isEmpty()) {
        return values;
    }
    for (const QString& part : splitTopLevel(inner, whole)) {
        values.append(unquote(part));
    }
    return values;
}

Filter conditionOf(const QString& column, const QString& value, bool inGroup)
{
    // Made only for a refusal: it was a copy of the whole filter on every read.
    const auto whole = [&] { return column + QLatin1Char('=') + value; };
    Filter filter;
    filter.kind = Filter::Kind::condition;
    filter.column = column;
    QString rest = value;
    if (rest.startsWith(QStringLiteral("not."))) {
        filter.negated = true;
        rest = rest.mid(4);
    }
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot <= 0) {
        failFilter(whole(), QStringLiteral("expected an operator and a value, as in eq.5"));
    }
    filter.op = rest.left(dot);
    const QString operand = rest.mid(dot + 1);
    static const QStringList comparisons{
        QStringLiteral("eq"), QStringLiteral("neq"), QStringLiteral("gt"),   QStringLiteral("gte"),
        QStringLiteral("lt"), QStringLiteral("lte"), QStringLiteral("like"), QStringLiteral("ilike"),
    };
    if (comparisons.contains(filter.op)) {
        filter.operand = inGroup ? unquote(operand) : operand;
    } else if (filter.op == QStringLiteral("is")) {
        static const QStringList allowed{QStringLiteral("null"), QStringLiteral("not_null"),
                                         QStringLiteral("true"), QStringLiteral("false"),
                                         QStringLiteral("unknown")};
        filter.operand = operand.toLower();
        if (!allowed.contains(filter.operand)) {
            failFilter(whole(), QStringLiteral("is takes null, not_null, true, false or unknown"));
        }
    } else if (filter.op == QStringLiteral("in")) {
        filter.list = parseList(operand, whole());
    } else {
        failFilter(whole(), QStringLiteral("unknown or unsupported operator \"%1\"").arg(filter.op));
    }
    if (column.isEmpty()) {
        failFilter(whole(), QStringLiteral("missing column name"));
    }
    return filter;
}

// Bounds that keep a filter within what the database evaluates.
constexpr int deepestGroup = 10;
constexpr int mostConditions = 200;

int conditionCount(const Filter& filter)
{
    int count = filter.kind == Filter::Kind::condition ? 1 : 0;
    for (const Filter& member : filter.members) {
        count += conditionCount(member);
    }
    return count;
}

Filter groupOf(Filter::Kind kind, bool negated, const QString& value, const QString& whole, int depth = 1)
{
    if (depth > deepestGroup) {
        failFilter(whole, QStringLiteral("logic groups nest at most %1 levels deep").arg(deepestGroup));
    }
    Filter group;
    group.kind = kind;
    group.negated = negated;
    const QString inner = insideParentheses(value, whole);
    if (inner.isEmpty()) {
        failFilter(whole, QStringLiteral("a logic group needs at least one condition"));
    }
    for (const QString& part : splitTopLevel(inner, whole)) {
        bool memberNegated = false;
        QString rest = part;
        if (rest.startsWith(QStringLiteral("not."))) {
            memberNegated = true;
            rest = rest.mid(4);
        }
        if (rest.startsWith(QStringLiteral("and("))) {
            group.members.append(groupOf(Filter::Kind::all, memberNegated, rest.mid(3), whole, depth + 1));
        } else if (rest.startsWith(QStringLiteral("or("))) {
            group.members.append(groupOf(Filter::Kind::any, memberNegated, rest.mid(2), whole, depth + 1));
        } else {
            const qsizetype dot = part.indexOf(QLatin1Char('.'));
            if (dot <= 0) {
                failFilter(whole, QStringLiteral("expected column.operator.value in \"%1\"").arg(part));
            }
            group.members.append(conditionOf(part.left(dot), part.mid(dot + 1), true));
        }
    }
    return group;
}

qint64 countOf(const QString& name, const QString& value)
{
    bool ok = false;
    const qint64 count = value.toLongLong(&ok);
    if (!ok || count < 0 || value.startsWith(QLatin1Char('+'))) {
        throw PgError::badRequest(QStringLiteral("\"%1\" must be a whole number of at least 0").arg(name),
                                  QStringLiteral("got \"%1\"").arg(value));
    }
    return count;
}

} // namespace

namespace QueryGrammar {

QList<SelectItem> parseSelect(const QString& text)
{
    return SelectParser(text).parse();
}

Filter parseCondition(const QString& column, const QString& value)
{
    return conditionOf(column, value, false);
}

Filter parseGroup(Filter::Kind kind, bool negated, const QString& value)
{
    const QString name =
        QLatin1String(negated ? "not." : "") + QLatin1String(kind == Filter::Kind::any ? "or" : "and");
    return groupOf(kind, negated, value, name + QLatin1Char('=') + value);
}

QList<OrderTerm> parseOrder(const QString& text)
{
    QList<OrderTerm> terms;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QStringList words = part.trimmed().split(QLatin1Char('.'));
        OrderTerm term;
        term.column = words.first();
        bool directionSeen = false;
        for (qsizetype i = 1; i < words.size(); ++i) {
            const QString& word = words.at(i);
            if (!directionSeen && !term.nullsFirst &&
                (word == QStringLiteral("asc") || word == QStringLiteral("desc"))) {
                term.descending = word == QStringLiteral("desc");
                directionSeen = true;
            } else if (!term.nullsFirst &&
                       (word == QStringLiteral("nullsfirst") || word == QStringLiteral("nullslast"))) {
                term.nullsFirst = word == QStringLiteral("nullsfirst");
            } else {
                throw PgError::badRequest(QStringLiteral("failed to parse order (%1)").arg(text),
                                          QStringLiteral("unexpected \"%1\"").arg(word));
            }
        }
        bool plain = !term.column.isEmpty();
        for (qsizetype i = 0; plain && i < term.column.size(); ++i) {
            plain = isNameCharacter(term.column.at(i), i == 0);
        }
        if (!plain) {
            throw PgError::badRequest(QStringLiteral("failed to parse order (%1)").arg(text),
                                      QStringLiteral("expected a column name, got \"%1\"").arg(term.column));
        }
        terms.append(term);
    }
    return terms;
}

QStringList parseColumns(const QString& text)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QStringList columns;
    for (const QString& part : text.split(QLatin1Char(','))) {
        QString name = part.trimmed();
        if (name.size() > 1 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'))) {
            name = name.mid(1, name.size() - 2);
        }
        if (!plainName.match(name).hasMatch()) {
            throw PgError::badRequest(QStringLiteral("\"columns\" must be a list of column names"),
                                      QStringLiteral("Unexpected \"%1\"").arg(part));
        }
        if (!columns.contains(name)) {
            columns.append(name);
        }
    }
    return columns;
}

RowQuery parse(const QueryItems& items)
{
    RowQuery query;
    query.select.append(SelectItem{SelectItem::Kind::allColumns, {}, {}, {}, {}});
    for (const auto& [name, value] : items) {
        if (name == QStringLiteral("select")) {
            query.select = parseSelect(value);
        } else if (name == QStringLiteral("order")) {
            query.order = parseOrder(value);
        } else if (name == QStringLiteral("limit")) {
            query.limit = countOf(name, value);
        } else if (name == QStringLiteral("offset")) {
            query.offset = countOf(name, value);
        } else if (name == QStringLiteral("or") || name == QStringLiteral("and") ||
                   name == QStringLiteral("not.or") || name == QStringLiteral("not.and")) {
            query.where.members.append(
                parseGroup(name.endsWith(QStringLiteral("or")) ? Filter::Kind::any : Filter::Kind::all,
                           name.startsWith(QStringLiteral("not.")), value));
        } else if (name == QStringLiteral("columns")) {
            query.columns = parseColumns(value);
        } else if (name == QStringLiteral("on_conflict")) {
            throw PgError::badRequest(
                QStringLiteral("the query parameter \"%1\" is not supported").arg(name));
        } else if (name.contains(QLatin1Char('.'))) {
            throw PgError::badRequest(
                QStringLiteral("filters, orders and limits on embedded resources are not supported (%1)")
                    .arg(name));
        } else {
            query.where.members.append(parseCondition(name, value));
        }
    }
    if (conditionCount(query.where) > mostConditions) {
        throw PgError::badRequest(
            QStringLiteral("too many filter conditions"),
            QStringLiteral("a request holds at most %1 conditions").arg(mostConditions));
    }
    return query;
}

} // namespace QueryGrammar
